// SPDX-License-Identifier: MIT
#include "import/ImportCommit.h"

#include "backup/Backup.h"
#include "budget/AppContext.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"

#include <stdexcept>

namespace pursekin {

TableChangeUndo::Tracked* TableChangeUndo::find(cTextTable& table)
{
    for (Tracked& t : tracked_) {
        if (t.table == &table) {
            return &t;
        }
    }
    return nullptr;
}

void TableChangeUndo::track(cTextTable& table, const std::filesystem::path& dataFile)
{
    if (find(table)) {
        return;
    }
    std::string error;
    Tracked t;
    t.table = &table;
    t.dataFile = dataFile;
    t.before = files_.exists(dataFile) ? files_.readAll(dataFile, error) : std::optional<std::string>(std::string());
    tracked_.push_back(std::move(t));
}

void TableChangeUndo::added(cTextTable& table, std::int32_t id)
{
    if (Tracked* t = find(table)) {
        t->ids.push_back(id);
    }
}

std::vector<std::string> TableChangeUndo::undo()
{
    std::vector<std::string> problems;
    for (Tracked& t : tracked_) {
        for (auto it = t.ids.rbegin(); it != t.ids.rend(); ++it) {
            // A table whose failed save already put its memory back no longer holds the record.
            if (t.table->Find(*it)) {
                t.table->Delete(*it);
            }
        }
        t.ids.clear();
        std::string error;
        const std::optional<std::string> now =
            files_.exists(t.dataFile) ? files_.readAll(t.dataFile, error) : std::optional<std::string>(std::string());
        if (t.before && now && *now == *t.before) {
            continue;
        }
        if (!t.table->Save()) {
            problems.push_back(t.dataFile.filename().string() + " could not be put back: " + t.table->errorText());
        }
    }
    tracked_.clear();
    return problems;
}

namespace {

bool addExpense(cExpense& expenses, const ImportRow& row, std::string& error)
{
    expenses.AddNew();
    expenses.setTrxDate(row.source.date);
    expenses.setCatID(static_cast<std::int16_t>(row.catId));
    expenses.setTrxAmt(row.recordAmount());
    expenses.setTrxDesc(row.source.description);
    if (!expenses.ErrorDescription().empty()) {
        error = expenses.ErrorDescription();
        return false;
    }
    return true;
}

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

std::string whyNotSaved(const std::string& refusal, const cTextTable& table)
{
    if (!refusal.empty()) {
        return refusal;
    }
    return table.errorText().empty() ? std::string("the table file could not be written") : table.errorText();
}

} // namespace

ImportOutcome commitImport(AppContext& app, const ImportPlan& plan)
{
    ImportOutcome outcome;
    std::string refused;
    for (const ImportRow& row : plan.rows) {
        if (row.ticked && !row.importable()) {
            refused += (refused.empty() ? "" : ", ") + std::to_string(row.source.line);
        }
    }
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
    TableChangeUndo undo(app.files);
    undo.track(expenses.table(), app.path("\\DataFiles\\expense.txt"));
    undo.track(income.table(), app.path("\\DataFiles\\income.txt"));
    std::string failure;
    try {
        for (const ImportRow& row : plan.rows) {
            if (!row.ticked) {
                continue;
            }
            std::string error;
            const bool added = row.isExpense() ? addExpense(expenses, row, error) : addIncome(income, row, error);
            undo.added(row.isExpense() ? expenses.table() : income.table(),
                       row.isExpense() ? expenses.ID() : income.ID());
            if (!added) {
                failure = "line " + std::to_string(row.source.line) + ": " + error;
                break;
            }
            ++(row.isExpense() ? outcome.expensesAdded : outcome.incomeAdded);
        }
        if (failure.empty() && outcome.expensesAdded > 0 && !expenses.Save()) {
            failure = "the expenses could not be saved: " + whyNotSaved(expenses.ErrorDescription(), expenses.table());
        }
        if (failure.empty() && outcome.incomeAdded > 0 && !income.Save()) {
            failure = "the income could not be saved: " + whyNotSaved(income.ErrDesc(), income.table());
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure.empty()) {
        outcome.done = true;
        return outcome;
    }
    outcome.expensesAdded = outcome.incomeAdded = 0;
    while (!failure.empty() && (failure.back() == '.' || failure.back() == ' ')) {
        failure.pop_back();
    }
    outcome.message = "Nothing was imported: " + failure + ". The expenses and income are as they were before.";
    const std::vector<std::string> left = undo.undo();
    if (!left.empty()) {
        outcome.message = "The import failed: " + failure + ". Taking it back failed too:";
        for (const std::string& text : left) {
            outcome.message += " " + text + ".";
        }
    }
    return outcome;
}

} // namespace pursekin
