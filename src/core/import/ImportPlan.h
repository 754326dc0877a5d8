// SPDX-License-Identifier: MIT
#pragma once

#include "budget/cCategory.h"
#include "import/Statement.h"

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pursekin {

class AppContext;

/// What the tables already hold, as the matching rules need it: plain values, so the rules are tested without files.
struct ExistingRecords
{
    struct Transaction
    {
        Date date;
        Money amount; ///< as stored: an expense's amount spent, an income's amount received
        std::string description;
        std::int32_t catId = 0; ///< expenses only
        std::int32_t id = 0;
    };
    std::vector<Transaction> expenses;
    std::vector<Transaction> income;
    std::set<std::tuple<int, unsigned, std::int32_t>> budgetLines; ///< (year, month, category) with a line
    CategoryDescriptions categories;

    /// Builds the indexes below; call once after filling the lists.
    void index();
    bool monthHasBudget(Date day) const;
    bool isBudgeted(Date day, std::int32_t catId) const;
    /// Category numbers budgeted in the month of the day.
    std::vector<std::int32_t> budgetedCategories(Date day) const;

    /// Expenses by their compared description, newest first (date, then number).
    std::unordered_map<std::string, std::vector<const Transaction*>> expensesByDescription;
    /// Date, amount without sign and compared description of every expense and income.
    std::unordered_set<std::string> recordKeys;
};

/// The records of the application's four tables.
ExistingRecords existingRecordsOf(AppContext& app);

/// One row of the preview: the statement's transaction, what the user chose for it, and what the checks found.
struct ImportRow
{
    StatementRow source;    ///< its description may be corrected by the user
    std::int32_t catId = 0; ///< the expense's category; 0 while none is chosen
    bool ticked = false;
    // Found by evaluateImport:
    std::string problem;     ///< why the row cannot be imported as it stands (text, date, amount)
    std::string duplicateOf; ///< what the row repeats ("an expense already recorded", "line 4 of this file")
    bool monthHasBudget = false;
    bool categoryBudgeted = false;

    /// Debits are expenses, credits income.
    bool isExpense() const { return source.amount < Money{}; }
    /// The amount as its table stores it: an expense's amount spent is positive.
    Money recordAmount() const { return isExpense() ? -source.amount : source.amount; }
    /// Nothing stands in the way of importing the row.
    bool importable() const { return problem.empty() && (!isExpense() || (catId > 0 && categoryBudgeted)); }
    /// The row's flags as one text for the preview ("" when there is nothing to say).
    std::string flagText(const ExistingRecords& existing) const;
};

/// The preview of a whole statement: the rows that could be read, and the lines that could not.
struct ImportPlan
{
    std::vector<ImportRow> rows;
    std::vector<RowError> errors;

    std::size_t tickedCount() const;
};

/// Builds the preview: each expense's category guessed from the latest earlier expense with the same description
/// (case and spacing ignored) or else from a category the file names; duplicates of recorded transactions (same
/// date, amount and description, in either table) and of earlier rows of the file flagged; rows that cannot be
/// imported (text the table files cannot hold or longer than fifty characters, a date after today, a zero amount)
/// flagged. Every importable row that is no duplicate is ticked.
ImportPlan planImport(StatementRead read, const ExistingRecords& existing, Date today);

/// Runs the checks again after the user changed descriptions or categories, or added budget lines; choices and
/// ticks stay, except that a row that can no longer be imported is unticked.
void evaluateImport(ImportPlan& plan, const ExistingRecords& existing, Date today);

/// The latest expense before `day` with the same compared description, or nothing.
std::int32_t guessCategory(const ExistingRecords& existing, std::string_view description, Date day);

} // namespace pursekin
