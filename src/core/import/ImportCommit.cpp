// SPDX-License-Identifier: MIT
#include "import/ImportCommit.h"

#include "backup/Backup.h"
#include "budget/AppContext.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "common/Text.h"

#include <stdexcept>

namespace pursekin {

namespace {

bool addExpense(cExpense& expenses, const ImportRow& row, std::string& error)
{
    // The row is added first and then filled; any failure shows afterwards as a non-empty error
    // description.
    expenses.AddNew();
    expenses.setTrxDate(row.source.date);
    // The category id is narrowed to 16 bits for the expense table.
    expenses.setCatID(static_cast<std::int16_t>(row.catId));
    expenses.setTrxAmt(row.recordAmount());
    expenses.setTrxDesc(row.source.description);
    if (!expenses.ErrorDescription().empty()) {
        error = expenses.ErrorDescription();
        return false;
    }
    return true;
}

// Income has no category: only the date, the amount and the description are set.
bool addIncome(cIncome& income, const ImportRow& row, std::string& error)
{
    income.AddNew();
    income.setIncDate(row.source.date);
    income.setIncAmt(row.recordAmount());
    income.setIncDesc(row.source.description);
    if (!income.ErrDesc().empty()) {
        error = income.ErrDesc();
        return false;
    }
    return true;
}

} // namespace

ImportOutcome commitImport(AppContext& app, const ImportPlan& plan, const RememberedLayout* layout)
{
    ImportOutcome outcome;
    std::string refused;
    // Every ticked row that cannot be imported is gathered before anything is changed, so the
    // message names each such line at once.
    for (const ImportRow& row : plan.rows) {
        if (row.ticked && !row.importable()) {
            refused += (refused.empty() ? "" : ", ") + std::to_string(row.source.line);
        }
    }
    // A refusal here makes no backup and touches no table.
    if (!refused.empty()) {
        outcome.message = "Nothing was imported. These ticked lines cannot be imported as they stand (see their "
                          "flags): " +
                          refused + ".";
        return outcome;
    }
    // A bad import noticed a month later is put right from this backup.
    backupBefore(app, BackupReason::Import);
    cExpense& expenses = *app.gExpense;
    cIncome& income = *app.gIncome;
    // The rows and the remembered mapping go into one gathered step; the label lambda runs with
    // the counts the loop left.
    const Done imported = app.changes->gatherStep(
        [&]() -> Done {
            for (const ImportRow& row : plan.rows) {
                if (!row.ticked) {
                    continue;
                }
                std::string error;
                // The first row that fails ends the loop with a refusal that names its line; rows
                // already added are not kept.
                if (!(row.isExpense() ? addExpense(expenses, row, error) : addIncome(income, row, error))) {
                    return pursekin::refused("line " + std::to_string(row.source.line) + ": " + error);
                }
                ++(row.isExpense() ? outcome.expensesAdded : outcome.incomeAdded);
            }
            // The mapping is remembered only when every row was added, inside the same step, so it
            // is undone with them.
            return layout ? rememberMapping(app, layout->key, layout->mapping) : Done();
        },
        [&] { return addedTransactionsLabel("Import", outcome.expensesAdded, outcome.incomeAdded); });
    if (imported) {
        outcome.done = true;
        return outcome;
    }
    std::string failure = imported.message();
    // Counts are reset because none of the rows added before the failure stays.
    outcome.expensesAdded = outcome.incomeAdded = 0;
    // The table's own words end in what the import says anyway.
    for (const std::string_view tail : {std::string_view(" Nothing was changed: the table is as its file holds it."),
                                        std::string_view(" Nothing was changed.")}) {
        // Both tails are tried in turn, so a message ending in the longer one loses only that one.
        if (failure.size() >= tail.size() && failure.compare(failure.size() - tail.size(), tail.size(), tail) == 0) {
            failure.erase(failure.size() - tail.size());
        }
    }
    // Trailing dots and blanks go, so that the message ends with a single ". " before its own last
    // sentence.
    while (!failure.empty() && (failure.back() == '.' || failure.back() == ' ')) {
        failure.pop_back();
    }
    outcome.message = "Nothing was imported: " + failure + ". The expenses and income are as they were before.";
    return outcome;
}

} // namespace pursekin
