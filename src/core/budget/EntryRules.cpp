// SPDX-License-Identifier: MIT
#include "budget/EntryRules.h"

#include "budget/cBudget.h"
#include "common/Calendar.h"
#include "common/Cp1252.h"
#include "common/Text.h"
#include "storage/cTextTable.h"

#include <climits>
#include <limits>
#include <string>

namespace pursekin {

// The three texts are the empty, too-long and unstorable wording, in the order checkText uses
// them. The unstorable text is empty here, so the storage problem is shown on its own.
const TextWording ExpenseRecordWording{"Please enter a description to continue.",
                                       "Description must be more then 0 characters and less then 50 characters.", ""};
const TextWording IncomeRecordWording{"Description must be more then 0 characters and less then 50 characters.",
                                      "Description must be more then 0 characters and less then 50 characters.", ""};
const TextWording CategoryRecordWording{"Category description must be entered and fewer then fifty characters.",
                                        "Category description must be entered and fewer then fifty characters.", ""};

namespace {

// The entry screens' wording: "expense" on the expense screen, "Income" on the income screen.
struct ScreenWording
{
    std::string amount;
    std::string empty;
    std::string tooLong;
    std::string unstorable;
};

// For noun "expense" this builds texts such as "The expense description must have a value". The
// unstorable text ends with ". " so the storage problem can follow it.
ScreenWording screenWording(std::string_view noun)
{
    const std::string the = "The " + std::string(noun);
    return {the + " amount must be numeric", the + " description must have a value",
            the + " description may not be longer then fifty characters", the + " description cannot be saved. "};
}

// Checks run in this order: date, amount, description. The first failure is the only message
// returned. On success, only the date and amount are carried forward.
Result<TransactionValues> checkTransaction(const TransactionEntry& entry, std::string_view noun,
                                           std::size_t descriptionSize)
{
    if (!entry.date) {
        return refused("Date is not in the correct format");
    }
    const ScreenWording words = screenWording(noun);
    if (!entry.amount) {
        return refused(words.amount);
    }
    if (Checked text = checkText(entry.description, descriptionSize, {words.empty, words.tooLong, words.unstorable});
        !text) {
        return refused(text.message());
    }
    return TransactionValues{*entry.date, *entry.amount};
}

bool keptDate(Date date)
{
    // Both bounds are inclusive.
    return date >= PeriodStartDate(-1, 0) && date <= PeriodEndDate(-1, 0);
}

// Lines sort by year, then month, then category ID, and INT32_MIN sorts before any category. For
// lines (2024,3,5) and (2024,4,2) and a day in April 2024, this lands on (2024,4,2), or on the end
// iterator or a later month when April has none.
BudgetLineSet::const_iterator firstOfMonth(const BudgetLineSet& lines, Date day)
{
    return lines.lower_bound({day.year(), day.month(), INT32_MIN});
}

bool inMonth(const BudgetLineSet& lines, BudgetLineSet::const_iterator it, Date day)
{
    // Guards against the end iterator before comparing the year and month.
    return it != lines.end() && std::get<0>(*it) == day.year() && std::get<1>(*it) == day.month();
}

} // namespace

BudgetLineSet budgetLinesOf(cBudget& budget)
{
    // Clearing the filter on the budget table's shared record view is needed so that every line is
    // read. It also leaves that view unfiltered for its other users.
    BudgetLineSet lines;
    RecordView& rs = budget.table().rs();
    rs.ClearFilter();
    const int month = rs.FieldIndex("Month");
    const int year = rs.FieldIndex("Year");
    const int cat = rs.FieldIndex("CatID");
    // A missing Month, Year or CatID column yields an empty set. Every month then counts as
    // unbudgeted.
    if (month < 0 || year < 0 || cat < 0) {
        return lines;
    }
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Value m = rs.Get(month);
        const Value y = rs.Get(year);
        const Value c = rs.Get(cat);
        const auto* mm = std::get_if<std::int64_t>(&m.variant());
        const auto* yy = std::get_if<std::int64_t>(&y.variant());
        const auto* cc = std::get_if<std::int64_t>(&c.variant());
        // Rows where any of the three values is not an integer (a null, for example) are skipped.
        // Repeated lines collapse into one set entry.
        if (mm && yy && cc) {
            lines.insert({static_cast<int>(*yy), static_cast<unsigned>(*mm), static_cast<std::int32_t>(*cc)});
        }
    }
    // Returns the cursor to the first record whenever the table has any records.
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
    }
    return lines;
}

bool monthHasBudget(const BudgetLineSet& lines, Date day)
{
    return inMonth(lines, firstOfMonth(lines, day), day);
}

bool isBudgeted(const BudgetLineSet& lines, Date day, std::int32_t catId)
{
    return lines.contains({day.year(), day.month(), catId});
}

std::vector<std::int32_t> budgetedCategories(const BudgetLineSet& lines, Date day)
{
    std::vector<std::int32_t> ids;
    // IDs come out in ascending category order because the set is ordered.
    for (auto it = firstOfMonth(lines, day); inMonth(lines, it, day); ++it) {
        ids.push_back(std::get<2>(*it));
    }
    return ids;
}

std::size_t textFieldSize(const cTextTable& table, std::string_view field)
{
    const int at = table.rs().FieldIndex(field);
    const int size = at < 0 ? 0 : table.rs().Field(at).definedSize;
    // A field that is absent or has no positive defined size gets no length limit.
    return size > 0 ? static_cast<std::size_t>(size) : std::numeric_limits<std::size_t>::max();
}

Checked checkText(std::string_view text, std::size_t size, const TextWording& wording)
{
    // The length is what utf8Length reports, and the size limit is compared against that count
    // rather than against the text's raw byte size.
    const std::size_t n = utf8Length(text);
    if (n == 0) {
        return refused(std::string(wording.empty));
    }
    if (n > size) {
        return refused(std::string(wording.tooLong));
    }
    // The table file has no room for line breaks, its field separator or characters outside its code page; the
    // user is told here rather than the record being refused later without a word of why.
    if (std::optional<std::string> problem = storableTextProblem(text)) {
        return refused(std::string(wording.unstorable) + *problem);
    }
    return {};
}

Result<TransactionValues> checkExpense(const TransactionEntry& entry, std::string_view category,
                                       std::size_t descriptionSize)
{
    // The category is checked only after the transaction passes, so a date, amount or description
    // message takes precedence. A category of blanks alone counts as missing.
    Result<TransactionValues> fields = checkTransaction(entry, "expense", descriptionSize);
    // Without a category there is nothing to look up: looking up an empty text would append a nameless category.
    if (fields && trimBlanks(category, Blanks::Whitespace).empty()) {
        return refused("Choose a category for the expense.");
    }
    return fields;
}

Result<TransactionValues> checkIncome(const TransactionEntry& entry, std::size_t descriptionSize)
{
    // "Income" is capitalised because it is the noun the income screen's messages show.
    return checkTransaction(entry, "Income", descriptionSize);
}

Checked checkCategoryBudgeted(const BudgetLineSet& lines, Date day, std::int32_t catId, std::string_view category)
{
    // A category ID of zero or less is refused even when a matching line exists.
    if (catId > 0 && isBudgeted(lines, day, catId)) {
        return {};
    }
    return refused(upperCaseText(category) +
                   " does not exist as a category in the month you indicated this transaction occured.");
}

Checked checkCategory(std::string_view description, std::size_t size)
{
    // Blanks alone would make a category no list can show.
    if (trimBlanks(description, Blanks::Whitespace).empty()) {
        return refused(std::string(CategoryRecordWording.empty));
    }
    // Passing the blank check does not trim the text, so its length is measured with any
    // surrounding blanks.
    return checkText(description, size, CategoryRecordWording);
}

// Checks only that the amount is numeric. A negative budget amount passes here, unlike in
// checkSetUpLine.
Result<Money> checkBudgetAmount(std::optional<Money> amount)
{
    if (!amount) {
        return refused("The Budget amount must be numeric");
    }
    return *amount;
}

Result<Money> checkSetUpLine(std::string_view category, bool amountGiven, std::optional<Money> amount)
{
    // Order: given, numeric, not negative. An amount of zero is accepted.
    if (!amountGiven) {
        return refused("You must enter the amount budgeted for " + std::string(category));
    }
    if (!amount) {
        return refused("Non-numeric amound entered for " + std::string(category));
    }
    if (*amount < Money()) {
        return refused("The budgeted amount must be zero or larger for " + std::string(category));
    }
    return *amount;
}

Checked checkRecurringEntry(const RecurringEntry& entry, std::size_t descriptionSize)
{
    const Result<TransactionValues> first =
        checkTransaction(entry.first, entry.expense ? "expense" : "Income", descriptionSize);
    if (!first) {
        return refused(first.message());
    }
    // A last date that was left out is fine. Only one that was typed but could not be parsed is
    // refused.
    if (entry.lastGiven && !entry.last) {
        return refused("The last date is not in the correct format");
    }
    // Unlike checkExpense, a category made only of blanks is not caught here.
    if (entry.expense && entry.category.empty()) {
        return refused("Please choose a category for the expense.");
    }
    return {};
}

Checked checkRecurringItem(bool expense, std::int32_t catId, std::string_view description, const Schedule& schedule,
                           std::size_t descriptionSize)
{
    // Checks run in this order: date range, schedule, category, description. Expense and income
    // descriptions share IncomeRecordWording.
    if (!keptDate(schedule.first) || (schedule.last && !keptDate(*schedule.last))) {
        return refused("Year must be between 1990 and 2700.");
    }
    if (!schedule.valid()) {
        return refused(schedule.last && *schedule.last < schedule.first
                           ? "The last date must not come before the first date."
                           : "Repeat every 1 to 999 days, weeks, months or years, on a day from 1 to 31, and a number "
                             "of times of 0 or more.");
    }
    if (expense && catId <= 0) {
        return refused("Please choose a category for the expense.");
    }
    return checkText(description, descriptionSize, IncomeRecordWording);
}

Checked checkImportRow(Date date, Money amount, std::string_view description, std::size_t descriptionSize, Date today)
{
    // The description is checked first, so a row with several faults reports only its description
    // problem.
    if (Checked text = checkText(description, descriptionSize,
                                 {"the description is empty", "the description is longer than fifty characters", ""});
        !text) {
        return text;
    }
    if (date > today) {
        return refused("the date " + date.format() + " is after today");
    }
    if (amount == Money{}) {
        return refused("the amount is 0.00");
    }
    // Year 1990 is refused here, even though keptDate's bounds govern the recurring checks.
    // Accepted years run from 1991 to 2700.
    if (date.year() <= 1990 || date.year() > 2700) {
        return refused("the date " + date.format() + " is outside the years 1991 to 2700");
    }
    return {};
}

} // namespace pursekin
