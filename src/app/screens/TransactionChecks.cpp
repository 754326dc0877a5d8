// SPDX-License-Identifier: MIT
#include "screens/TransactionChecks.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "common/Calendar.h"
#include "common/Cp1252.h"
#include "shell/Ui.h"

namespace pursekin {

namespace {

bool agree(AppContext& app, const std::string& text, const char* title)
{
    // Only a Yes answer counts as agreement; any other answer is a refusal.
    return app.prompt.show(text, title, PromptButtons::YesNo, PromptIcon::Question) == PromptAnswer::Yes;
}

} // namespace

std::optional<Date> dateOf(const QString& text)
{
    return Date::parse(us(text));
}

std::optional<Money> amountOf(const QString& text)
{
    // Only the amount is trimmed. `dateOf` hands the typed text over unchanged.
    return Money::parse(us(text.trimmed()));
}

bool passes(AppContext& app, const Checked& checked)
{
    if (!checked) {
        app.prompt.show(checked.message(), "Validation Error", PromptButtons::Ok, PromptIcon::Warning);
    }
    // The refusal is shown once, as a warning, before `ok()` reports it to the caller.
    return checked.ok();
}

TransactionEntry entryOf(const QString& date, const std::string& description, const QString& amount)
{
    // A date or amount that fails to parse arrives as nullopt. The entry rules, not this function,
    // decide that this is a refusal.
    return {dateOf(date), amountOf(amount), description};
}

std::optional<CheckedExpense> checkExpenseEntry(AppContext& app, const QString& date, const QString& category,
                                                const QString& description, const QString& amount)
{
    // The converted description lives in this local so the entry built from it stays valid through
    // the check that reads it.
    const std::string text = us(description);
    const std::optional<TransactionValues> fields = passes(
        app, checkExpense(entryOf(date, text, amount), us(category), textFieldSize(app.gExpense->table(), "TrxDesc")));
    if (!fields) {
        return std::nullopt;
    }
    CheckedExpense checked{*fields, std::nullopt};
    const Date day = fields->date;
    const BudgetLineSet lines = budgetLinesOf(*app.gBudget);
    // Refused here means the category has no line in the date's month. A month with other lines
    // may gain one if the user agrees, while a month with no lines refuses the expense.
    if (!passes(app, checkCategoryBudgeted(lines, day, app.gCategory->FindCatID(us(category)), us(category)))) {
        const auto month = static_cast<std::int16_t>(day.month());
        const auto year = static_cast<std::int16_t>(day.year());
        // A month without any budget is left to its copy-forward: one line there would stop the copy for good.
        if (!monthHasBudget(lines, day) ||
            !agree(app,
                   "Add " + upperCaseText(us(category)) + " to the budget for " + MonthName(month) + " " +
                       std::to_string(year) + " and save the expense?",
                   "Add to Budget")) {
            return std::nullopt;
        }
        // The line is only noted here. `saveCheckedExpense` adds it with the save, so a later
        // refusal, such as No to the future date, leaves the budget untouched.
        checked.lineToAdd = BudgetMonth(month, year);
    }
    // The future-date question comes last, after any budget question.
    if (!confirmFutureDate(app, day)) {
        return std::nullopt;
    }
    return checked;
}

std::optional<TransactionValues> checkIncomeEntry(AppContext& app, const QString& date, const QString& description,
                                                  const QString& amount)
{
    const std::string text = us(description);
    std::optional<TransactionValues> fields =
        passes(app, checkIncome(entryOf(date, text, amount), textFieldSize(app.gIncome->table(), "IncDesc")));
    // When the fields are refused the future-date question is never asked.
    if (!fields || !confirmFutureDate(app, fields->date)) {
        return std::nullopt;
    }
    return fields;
}

Done saveCheckedExpense(AppContext& app, cExpense& expense, const std::optional<BudgetMonth>& lineToAdd)
{
    // Without a pending budget line the expense is saved plainly, outside any change scope.
    if (!lineToAdd) {
        if (expense.Save()) {
            return {};
        }
        return refused(expense.ErrorDescription());
    }
    // The category, the budget line and the expense are grouped under one scope. Each refusal
    // below returns before `commit`, leaving the scope uncommitted.
    ChangePath::Scope change(*app.changes);
    cBudget& budget = *app.gBudget;
    cCategory& categories = *app.gCategory;
    std::int16_t catId = categories.FindCatID(expense.CatDesc());
    // A catId of 0 means no category has that name, so one is added. A 0 from `AddCategory` as
    // well is a failure.
    if (catId == 0 && (catId = categories.AddCategory(expense.CatDesc())) == 0) {
        return refused(categories.ErrDesc());
    }
    // `first` is the month and `second` the year, as the pair was built in `checkExpenseEntry`.
    if (!budget.AddEmptyLine(lineToAdd->first, lineToAdd->second, catId)) {
        return refused(budget.ErrDesc());
    }
    if (!expense.Save()) {
        return refused(expense.ErrorDescription());
    }
    return change.commit({});
}

bool confirmFutureDate(AppContext& app, Date date)
{
    // Today itself passes without a question; only a date after today asks.
    return date <= app.today() ||
           agree(app,
                 "Your are trying to post a transaction for a future date, are you sure you would like to do this?",
                 "Verify");
}

bool confirmMonthChange(AppContext& app, const QString& noun, Date stored, Date edited)
{
    // Only month numbers are compared. March 2024 edited to March 2025 passes silently, while
    // March edited to April of the same year asks.
    if (stored.month() == edited.month()) {
        return true;
    }
    return agree(app, us("Are you sure that you want to change the month that this " + noun + " is associated with?"),
                 "Verify Change");
}

} // namespace pursekin
