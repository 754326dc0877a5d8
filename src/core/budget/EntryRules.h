// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"
#include "common/Money.h"
#include "common/Result.h"
#include "common/Schedule.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

namespace pursekin {

// What the user may enter, one function per kind of record, each answering with the written text of the first
// rule broken. The screens, Find, the import and the recurring items all ask here, so a rule and its wording are
// written once; how a refusal is shown (title, icon, a question after it) stays with the caller.

class cBudget;
class cTextTable;

/// The budget's lines as (year, month, category number): what "budgeted in the month" is asked of.
using BudgetLineSet = std::set<std::tuple<int, unsigned, std::int32_t>>;

/// Every line of the budget table, from one walk of it.
BudgetLineSet budgetLinesOf(cBudget& budget);
bool monthHasBudget(const BudgetLineSet& lines, Date day);
bool isBudgeted(const BudgetLineSet& lines, Date day, std::int32_t catId);
/// Category numbers budgeted in the month of the day, ascending.
std::vector<std::int32_t> budgetedCategories(const BudgetLineSet& lines, Date day);

/// The size the shipped format files give a description: the shape of a table whose format file is missing or
/// damaged (which never saves), and of plain-value records built without a table.
inline constexpr int ShippedDescriptionSize = 50;

/// How many characters a text field of the table holds: its defined size in the table's format file, so that the
/// rules follow the file rather than a number of their own. No limit for a size of 0 or a field the table lacks.
std::size_t textFieldSize(const cTextTable& table, std::string_view field);

/// The texts of a description rule: none given, more than the field holds, and what comes before the reason when
/// the table file cannot hold a character (the reason alone when empty).
struct TextWording
{
    std::string_view empty;
    std::string_view tooLong;
    std::string_view unstorable;
};
/// 1 to `size` characters that a Windows-1252 table file can hold.
Checked checkText(std::string_view text, std::size_t size, const TextWording& wording);

/// What the user gave for an expense or an income; a date or an amount that did not read is nothing.
struct TransactionEntry
{
    std::optional<Date> date;
    std::optional<Money> amount;
    std::string_view description;
};
struct TransactionValues
{
    Date date;
    Money amount;
};

/// An expense, in the order the user is told: the date, the amount, a description (given, within `descriptionSize`,
/// storable), a category chosen. Whether the category is budgeted is checkCategoryBudgeted, asked once the
/// category's number is known.
Result<TransactionValues> checkExpense(const TransactionEntry& entry, std::string_view category,
                                       std::size_t descriptionSize);
/// An income: as an expense, without a category.
Result<TransactionValues> checkIncome(const TransactionEntry& entry, std::size_t descriptionSize);
/// An expense is charged only to a category the budget of its date's month holds ("FOOD does not exist as a
/// category in the month you indicated this transaction occured."). `catId` 0 names no category.
Checked checkCategoryBudgeted(const BudgetLineSet& lines, Date day, std::int32_t catId, std::string_view category);

/// A category's description: 1 to `size` characters, not only blanks, that the table file can hold.
Checked checkCategory(std::string_view description, std::size_t size);
/// The amount of a budget line as the budget screen and the year view take it: any number.
Result<Money> checkBudgetAmount(std::optional<Money> amount);
/// A line of the budget set-up list: an amount given, a number, not below zero (`amountGiven` false for blanks).
Result<Money> checkSetUpLine(std::string_view category, bool amountGiven, std::optional<Money> amount);

/// What the user gave for a recurring item; `last` is the last date as it read, asked only when `lastGiven`.
struct RecurringEntry
{
    bool expense = true;
    TransactionEntry first; ///< the first date, the amount and the description
    bool lastGiven = false;
    std::optional<Date> last;
    std::string_view category;
};
/// A recurring item as its screen takes it: the checks of an expense or an income (the first date as its date),
/// then the last date, then an expense's category.
Checked checkRecurringEntry(const RecurringEntry& entry, std::size_t descriptionSize);
/// What the recurring table keeps of an item: dates the program keeps, a schedule that falls, an expense's
/// category, a description (the table's own wording).
Checked checkRecurringItem(bool expense, std::int32_t catId, std::string_view description, const Schedule& schedule,
                           std::size_t descriptionSize);

/// A statement's row that is to become an expense (a debit) or an income: a description within `descriptionSize`
/// that the table file can hold, a date not after today and within the years kept, an amount that is not zero.
/// The texts are the preview's own.
Checked checkImportRow(Date date, Money amount, std::string_view description, std::size_t descriptionSize, Date today);

/// The descriptions' wording of the table classes, for a record set by a caller that did not check first.
extern const TextWording ExpenseRecordWording;
extern const TextWording IncomeRecordWording;
extern const TextWording CategoryRecordWording;

} // namespace pursekin
