// SPDX-License-Identifier: MIT
#include "screens/TransactionChecks.h"

#include "budget/AppContext.h"
#include "common/Cp1252.h"
#include "shell/Ui.h"

namespace pursekin {

namespace {

void refuse(AppContext& app, const QString& text)
{
    app.prompt.show(us(text), "Validation Error", PromptButtons::Ok, PromptIcon::Warning);
}

bool agree(AppContext& app, const char* text, const char* title)
{
    return app.prompt.show(text, title, PromptButtons::YesNo, PromptIcon::Question) == PromptAnswer::Yes;
}

} // namespace

std::optional<Date> dateOf(const QString& text)
{
    return Date::parse(us(text));
}

std::optional<Money> amountOf(const QString& text)
{
    return Money::parse(us(text.trimmed()));
}

std::optional<TransactionFields> checkTransactionFields(AppContext& app, const QString& noun, const QString& date,
                                                        const QString& description, const QString& amount)
{
    const std::optional<Date> day = dateOf(date);
    if (!day) {
        refuse(app, "Date is not in the correct format");
        return std::nullopt;
    }
    const std::optional<Money> money = amountOf(amount);
    if (!money) {
        refuse(app, "The " + noun + " amount must be numeric");
        return std::nullopt;
    }
    if (description.isEmpty()) {
        refuse(app, "The " + noun + " description must have a value");
        return std::nullopt;
    }
    const std::string text = us(description);
    if (utf8Length(text) > 50) {
        refuse(app, "The " + noun + " description may not be longer then fifty characters");
        return std::nullopt;
    }
    // The table file has no room for line breaks, its field separator or characters outside its code page; the
    // user is told here rather than the record being refused later without a word of why.
    if (const std::optional<std::string> problem = storableTextProblem(text)) {
        refuse(app, "The " + noun + " description cannot be saved. " + qs(*problem));
        return std::nullopt;
    }
    return TransactionFields{*day, *money};
}

bool confirmFutureDate(AppContext& app, Date date)
{
    return date <= app.today() ||
           agree(app,
                 "Your are trying to post a transaction for a future date, are you sure you would like to do this?",
                 "Verify");
}

bool confirmMonthChange(AppContext& app, const QString& noun, Date stored, Date edited)
{
    if (stored.month() == edited.month()) {
        return true;
    }
    const QString text = "Are you sure that you want to change the month that this " + noun + " is associated with?";
    return agree(app, us(text).c_str(), "Verify Change");
}

} // namespace pursekin
