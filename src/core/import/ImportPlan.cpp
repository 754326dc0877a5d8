// SPDX-License-Identifier: MIT
#include "import/ImportPlan.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "common/Cp1252.h"
#include "import/ImportSettings.h"
#include "import/ImportText.h"

#include <algorithm>

namespace pursekin {

namespace {

/// A cheque and its reversal, or an expense and its refund, are two transactions: the sign is part of the key.
std::string recordKey(Date date, Money signedAmount, std::string_view description)
{
    return std::to_string(date.serial()) + '|' + std::to_string(signedAmount.raw()) + '|' +
           normalizeDescription(description);
}

std::string lettersKey(Money signedAmount, std::string_view description)
{
    return std::to_string(signedAmount.raw()) + '|' + letterKey(description);
}

constexpr int ProbableDuplicateDays = 3;

} // namespace

void ExistingRecords::index()
{
    expensesByDescription.clear();
    recordKeys.clear();
    byLetters.clear();
    for (const Transaction& t : expenses) {
        expensesByDescription[normalizeDescription(t.description)].push_back(&t);
        recordKeys.insert(recordKey(t.date, -t.amount, t.description));
        byLetters[lettersKey(-t.amount, t.description)].push_back({&t, true});
    }
    for (const Transaction& t : income) {
        recordKeys.insert(recordKey(t.date, t.amount, t.description));
        byLetters[lettersKey(t.amount, t.description)].push_back({&t, false});
    }
    for (auto& [key, list] : expensesByDescription) {
        std::sort(list.begin(), list.end(), [](const Transaction* a, const Transaction* b) {
            return a->date != b->date ? a->date > b->date : a->id > b->id;
        });
    }
}

bool ExistingRecords::monthHasBudget(Date day) const
{
    return pursekin::monthHasBudget(budgetLines, day);
}

bool ExistingRecords::isBudgeted(Date day, std::int32_t catId) const
{
    return pursekin::isBudgeted(budgetLines, day, catId);
}

std::vector<std::int32_t> ExistingRecords::budgetedCategories(Date day) const
{
    return pursekin::budgetedCategories(budgetLines, day);
}

std::size_t ExistingRecords::descriptionSize(Money signedAmount) const
{
    return signedAmount < Money{} ? expenseDescriptionSize : incomeDescriptionSize;
}

ExistingRecords existingRecordsOf(AppContext& app)
{
    ExistingRecords existing;
    forEachRecord(app.gExpense->table(), [&](RecordView& rs) {
        existing.expenses.push_back({rs.GetDate("TrxDate"), rs.GetMoney("TrxAmt"), rs.GetText("TrxDesc"),
                                     static_cast<std::int32_t>(rs.GetInt("CatID")),
                                     static_cast<std::int32_t>(rs.GetInt("ID"))});
    });
    forEachRecord(app.gIncome->table(), [&](RecordView& rs) {
        existing.income.push_back({rs.GetDate("IncDate"), rs.GetMoney("IncAmt"), rs.GetText("IncDesc"), 0,
                                   static_cast<std::int32_t>(rs.GetInt("ID"))});
    });
    existing.budgetLines = budgetLinesOf(*app.gBudget);
    existing.expenseDescriptionSize = textFieldSize(app.gExpense->table(), "TrxDesc");
    existing.incomeDescriptionSize = textFieldSize(app.gIncome->table(), "IncDesc");
    existing.categories = app.gCategory->DescriptionsById();
    existing.rules = categoryRules(app);
    existing.index();
    return existing;
}

std::int32_t ruleCategory(const std::vector<CategoryRule>& rules, std::string_view description)
{
    const std::string text = normalizeDescription(description);
    for (const CategoryRule& rule : rules) {
        const std::string part = normalizeDescription(rule.contains);
        if (!part.empty() && text.find(part) != std::string::npos) {
            return rule.catId;
        }
    }
    return 0;
}

std::int32_t guessCategory(const ExistingRecords& existing, std::string_view description, Date day)
{
    const auto it = existing.expensesByDescription.find(normalizeDescription(description));
    if (it == existing.expensesByDescription.end()) {
        return 0;
    }
    for (const ExistingRecords::Transaction* t : it->second) {
        if (t->date < day) {
            return t->catId;
        }
    }
    return 0;
}

std::size_t ImportPlan::tickedCount() const
{
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const ImportRow& r) { return r.ticked; }));
}

std::string ImportRow::flagText(const ExistingRecords& existing) const
{
    std::string text = problem;
    const auto add = [&](const std::string& more) { text += (text.empty() ? "" : "; ") + more; };
    if (!duplicateOf.empty()) {
        add((probableDuplicate ? "probable duplicate of " : "duplicate of ") + duplicateOf);
    }
    if (problem.empty() && isExpense()) {
        if (!monthHasBudget) {
            add("the month has no budget");
        } else if (catId == 0) {
            add("choose a category");
        }
        if (catId != 0 && !categoryBudgeted) {
            add(describeCategory(existing.categories, catId) + " is not budgeted in this month");
        }
    }
    return text;
}

namespace {

/// A recorded transaction that the row probably repeats: an overlapping statement from another source writes the
/// same payee with other spacing, punctuation or reference numbers, and may date it a day or two apart.
const ExistingRecords::Recorded* probableMatch(const ExistingRecords& existing, const StatementRow& s)
{
    const std::string letters = letterKey(s.description);
    if (letters.empty()) {
        return nullptr;
    }
    const auto it = existing.byLetters.find(lettersKey(s.amount, s.description));
    if (it == existing.byLetters.end()) {
        return nullptr;
    }
    for (const ExistingRecords::Recorded& r : it->second) {
        const auto apart = r.transaction->date.serial() - s.date.serial();
        if (apart <= ProbableDuplicateDays && apart >= -ProbableDuplicateDays) {
            return &r;
        }
    }
    return nullptr;
}

} // namespace

void evaluateImport(ImportPlan& plan, const ExistingRecords& existing, Date today)
{
    std::unordered_map<std::string, int> firstLine;
    firstLine.reserve(plan.rows.size());
    for (ImportRow& row : plan.rows) {
        const StatementRow& s = row.source;
        row.problem.clear();
        row.duplicateOf.clear();
        row.probableDuplicate = false;
        if (const Checked checked =
                checkImportRow(s.date, s.amount, s.description, existing.descriptionSize(s.amount), today);
            !checked) {
            row.problem = checked.message();
        }
        const std::string key = recordKey(s.date, s.amount, s.description);
        if (existing.recordKeys.contains(key)) {
            row.duplicateOf = "a recorded transaction";
        } else if (const auto [it, inserted] = firstLine.try_emplace(key, s.line); !inserted) {
            row.duplicateOf = "line " + std::to_string(it->second) + " of this file";
        } else if (const ExistingRecords::Recorded* match = probableMatch(existing, s)) {
            row.probableDuplicate = true;
            row.duplicateOf = std::string("the recorded ") + (match->expense ? "expense" : "income") + " \"" +
                              match->transaction->description + "\" of " + match->transaction->date.format() + ", " +
                              match->transaction->amount.format();
        }
        row.monthHasBudget = existing.monthHasBudget(s.date);
        row.categoryBudgeted = row.catId > 0 && existing.isBudgeted(s.date, row.catId);
        if (!row.importable()) {
            row.ticked = false;
        }
    }
}

namespace {

/// A preview row for a statement's transaction, with its category guessed and its description made to fit.
ImportRow newRow(StatementRow source, const ExistingRecords& existing,
                 const std::unordered_map<std::string, std::int32_t>& categoryByName)
{
    ImportRow row;
    source.description = withoutControlCharacters(source.description);
    source.categoryHint = withoutControlCharacters(source.categoryHint);
    if (const std::size_t size = existing.descriptionSize(source.amount); utf8Length(source.description) > size) {
        row.fullDescription = source.description;
        source.description = shortenAtWord(source.description, size);
    }
    if (source.amount < Money{}) {
        row.catId = ruleCategory(existing.rules, source.description);
        if (row.catId == 0 || !existing.categories.contains(row.catId)) {
            row.catId = guessCategory(existing, source.description, source.date);
        }
        if (row.catId == 0 && !source.categoryHint.empty()) {
            const auto it = categoryByName.find(normalizeDescription(source.categoryHint));
            row.catId = it == categoryByName.end() ? 0 : it->second;
        }
    }
    row.source = std::move(source);
    return row;
}

std::unordered_map<std::string, std::int32_t> categoriesByName(const ExistingRecords& existing)
{
    std::unordered_map<std::string, std::int32_t> byName;
    for (const auto& [id, name] : existing.categories) {
        byName.emplace(normalizeDescription(name), id);
    }
    return byName;
}

} // namespace

ImportPlan planImport(StatementRead read, const ExistingRecords& existing, Date today)
{
    ImportPlan plan;
    plan.errors = std::move(read.errors);
    plan.rows.reserve(read.rows.size());
    const auto categoryByName = categoriesByName(existing);
    for (StatementRow& source : read.rows) {
        plan.rows.push_back(newRow(std::move(source), existing, categoryByName));
    }
    evaluateImport(plan, existing, today);
    for (ImportRow& row : plan.rows) {
        row.ticked = row.importable() && row.duplicateOf.empty();
    }
    return plan;
}

ImportRow& reviveLine(ImportPlan& plan, std::size_t error, StatementRow row, const ExistingRecords& existing,
                      Date today)
{
    row.line = plan.errors.at(error).line;
    plan.errors.erase(plan.errors.begin() + static_cast<std::ptrdiff_t>(error));
    plan.rows.push_back(newRow(std::move(row), existing, categoriesByName(existing)));
    evaluateImport(plan, existing, today);
    ImportRow& revived = plan.rows.back();
    revived.ticked = revived.importable() && revived.duplicateOf.empty();
    return revived;
}

} // namespace pursekin
