// SPDX-License-Identifier: MIT
#pragma once

#include "budget/EntryRules.h"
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

/// "Always put descriptions containing … into …": the user's own rule, which the category guess tries before the
/// last expense with the same description.
struct CategoryRule
{
    std::string contains; ///< compared as descriptions are: case and spacing ignored
    std::int32_t catId = 0;

    bool operator==(const CategoryRule&) const = default;
};

/// The category of the first rule whose text the description contains, or 0.
std::int32_t ruleCategory(const std::vector<CategoryRule>& rules, std::string_view description);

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
    BudgetLineSet budgetLines; ///< (year, month, category) with a line
    CategoryDescriptions categories;
    /// The characters an expense's and an income's description holds, as the tables' format files define them.
    std::size_t expenseDescriptionSize = ShippedDescriptionSize;
    std::size_t incomeDescriptionSize = ShippedDescriptionSize;
    std::vector<CategoryRule> rules; ///< the user's category rules, in the order they are tried

    /// Builds the indexes below; call once after filling the lists.
    void index();
    bool monthHasBudget(Date day) const;
    bool isBudgeted(Date day, std::int32_t catId) const;
    /// Category numbers budgeted in the month of the day.
    std::vector<std::int32_t> budgetedCategories(Date day) const;
    /// What the description of a statement's row may hold: a debit becomes an expense, a credit an income.
    std::size_t descriptionSize(Money signedAmount) const;

    /// Expenses by their compared description, newest first (date, then number).
    std::unordered_map<std::string, std::vector<const Transaction*>> expensesByDescription;
    struct Recorded
    {
        const Transaction* transaction = nullptr;
        bool expense = false;
    };
    /// Every expense and income by its date, signed amount (an expense's negative) and compared description; the
    /// same key twice is two transactions alike.
    std::unordered_map<std::string, std::vector<Recorded>> byKey;
    /// Every expense and income by its signed amount, oldest first, for probable duplicates.
    std::unordered_map<std::int64_t, std::vector<Recorded>> byAmount;
};

/// The records of the application's four tables, and the category rules of the settings file.
ExistingRecords existingRecordsOf(AppContext& app);

/// One row of the preview: the statement's transaction, what the user chose for it, and what the checks found.
struct ImportRow
{
    StatementRow source;    ///< its description may be corrected by the user
    std::int32_t catId = 0; ///< the expense's category; 0 while none is chosen
    bool ticked = false;
    // Found by evaluateImport:
    std::string problem;            ///< why the row cannot be imported as it stands (text, date, amount)
    std::string duplicateOf;        ///< what the row repeats ("a recorded transaction", "line 4 of this file")
    bool probableDuplicate = false; ///< duplicateOf names a recorded transaction that the row probably repeats
    std::string fullDescription;    ///< the file's description when it was shortened to fit, else empty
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

/// Builds the preview: each expense's category guessed from the user's rules, else from the latest earlier expense
/// with the same description (case and spacing ignored), else from a category the file names; a description longer than
/// its table holds shortened at a word (the file's text kept in `fullDescription`); duplicates flagged; rows that
/// cannot be imported (text the table files cannot hold, a date after today, a zero amount) flagged. Every importable
/// row that is no duplicate is ticked.
///
/// Duplicates are counted, one recorded transaction for one row: of rows alike (same date, signed amount and
/// description), as many as the tables hold alike are duplicates of recorded transactions (in either table), and the
/// rest are new, since a statement lists every transaction once and a second purchase alike is a purchase. A row whose
/// bank id (OFX FITID) an earlier row of the file has repeats that row. A probable duplicate is a row with a recorded
/// transaction left over of the same signed amount, a date at most three days apart and the same description by its
/// letters, or by its words: two thirds of the words of the shorter text, compared as the file wrote it before it was
/// shortened, are in the other (an overlapping statement words a payee its own way, and the table keeps the text
/// shortened); the row is flagged with the transaction it matches.
ImportPlan planImport(StatementRead read, const ExistingRecords& existing, Date today);

/// Runs the checks again after the user changed descriptions or categories, or added budget lines; choices and
/// ticks stay, except that a row that can no longer be imported is unticked. A description the user made longer
/// than its table holds is a problem here, not shortened.
void evaluateImport(ImportPlan& plan, const ExistingRecords& existing, Date today);

/// Makes the line that could not be read at `error` a row of the preview with what the user gave for it: its
/// category guessed and a long description shortened as for any row, the checks run again over every row, and the
/// row ticked when it can be imported and is no duplicate. The line leaves `errors`; the row is added at the end of
/// `rows`.
ImportRow& reviveLine(ImportPlan& plan, std::size_t error, StatementRow row, const ExistingRecords& existing,
                      Date today);

/// The latest expense before `day` with the same compared description, or nothing.
std::int32_t guessCategory(const ExistingRecords& existing, std::string_view description, Date day);

} // namespace pursekin
