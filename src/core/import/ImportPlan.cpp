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
    // Fields are joined with '|', and the description is normalised so that case and spacing do
    // not part two keys.
    return std::to_string(date.serial()) + '|' + std::to_string(signedAmount.raw()) + '|' +
           normalizeDescription(description);
}

// A probable duplicate may be dated up to this many days before or after the row.
constexpr int ProbableDuplicateDays = 3;

} // namespace

void ExistingRecords::index()
{
    expensesByDescription.clear();
    byKey.clear();
    byAmount.clear();
    for (const Transaction& t : expenses) {
        expensesByDescription[normalizeDescription(t.description)].push_back(&t);
        // Expenses are keyed with their amount negated, to meet statement rows, where money out is
        // negative.
        byKey[recordKey(t.date, -t.amount, t.description)].push_back({&t, true});
        byAmount[(-t.amount).raw()].push_back({&t, true});
    }
    for (const Transaction& t : income) {
        byKey[recordKey(t.date, t.amount, t.description)].push_back({&t, false});
        byAmount[t.amount.raw()].push_back({&t, false});
    }
    // Newest first, and the higher id first on the same day, so guessCategory takes the first
    // earlier match.
    for (auto& [key, list] : expensesByDescription) {
        std::sort(list.begin(), list.end(), [](const Transaction* a, const Transaction* b) {
            return a->date != b->date ? a->date > b->date : a->id > b->id;
        });
    }
    // Oldest first for the binary search in probableMatch; the stable sort keeps expenses ahead of
    // income on the same day, as they were added first.
    for (auto& [amount, list] : byAmount) {
        std::stable_sort(list.begin(), list.end(), [](const Recorded& a, const Recorded& b) {
            return a.transaction->date < b.transaction->date;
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
    // A negative amount is an expense, so it has to fit the expense table's description field.
    return signedAmount < Money{} ? expenseDescriptionSize : incomeDescriptionSize;
}

ExistingRecords existingRecordsOf(AppContext& app)
{
    ExistingRecords existing;
    // Income has no category, so it is recorded with 0.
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
    // The index holds pointers into the vectors, so it comes last and the vectors must not grow
    // after it.
    existing.index();
    return existing;
}

std::int32_t ruleCategory(const std::vector<CategoryRule>& rules, std::string_view description)
{
    const std::string text = normalizeDescription(description);
    // The first rule, in the order given, whose normalised text occurs in the description wins; a
    // rule with empty text never matches.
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
    // Only an expense dated strictly before the day counts; one on the same day or later gives no
    // guess.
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
    // The row's problem comes first, then its duplicate note, and then budget notes only for a
    // problem-free expense; all are joined with "; ".
    std::string text = problem;
    const auto add = [&](const std::string& more) { text += (text.empty() ? "" : "; ") + more; };
    if (!duplicateOf.empty()) {
        add((probableDuplicate ? "probable duplicate of " : "duplicate of ") + duplicateOf);
    }
    if (problem.empty() && isExpense()) {
        // No budget for the month is reported instead of a missing category, but a category that
        // is not budgeted is reported either way.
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

/// The words of a description that say something: runs of letters in lower case, of three letters or more; digits
/// and punctuation part them ("PAS123" gives "pas").
std::vector<std::string> wordsOf(std::string_view text)
{
    // Lower case first, so that words compare without case; "PAS123 Shop-Mart" gives "pas", "shop"
    // and "mart".
    const std::string lower = lowerUtf8(text);
    std::vector<std::string> words;
    std::string word;
    const auto flush = [&] {
        // Words are counted in characters, not bytes, and each word is kept only once.
        if (utf8Length(word) >= 3 && std::find(words.begin(), words.end(), word) == words.end()) {
            words.push_back(word);
        }
        word.clear();
    };
    for (const char c : lower) {
        const auto u = static_cast<unsigned char>(c);
        // A no-break space (C2 A0) parts words too; other bytes of UTF-8 belong to letters.
        if ((c >= 'a' && c <= 'z') || (u >= 0x80 && u != 0xA0 && u != 0xC2)) {
            word += c;
        } else {
            flush();
        }
    }
    flush();
    return words;
}

/// Whether two descriptions name the same by their words: at least two thirds of the shorter's words are in the
/// other. The recorded text's last word may have been cut when it was shortened: it matches the start of a word.
bool sameWords(const std::vector<std::string>& row, const std::vector<std::string>& recorded,
               std::string_view recordedLast)
{
    // The shorter list is checked against the longer; on equal sizes the recorded text's words are
    // the ones checked.
    const bool recordedShorter = recorded.size() <= row.size();
    const std::vector<std::string>& fewer = recordedShorter ? recorded : row;
    const std::vector<std::string>& more = recordedShorter ? row : recorded;
    if (fewer.empty()) {
        return false;
    }
    std::size_t found = 0;
    for (const std::string& w : fewer) {
        found += std::any_of(more.begin(), more.end(), [&](const std::string& other) {
            // Only the recorded text's last word may be a cut one, and it matches when it starts
            // the other word: a recorded "sho" finds "shop".
            const bool cut = !recordedLast.empty() && (recordedShorter ? w == recordedLast : other == recordedLast);
            return other == w || (cut && (recordedShorter ? other.starts_with(w) : w.starts_with(other)));
        });
    }
    // Two thirds, in integers: with 3 words 2 found is enough (6 >= 6), with 4 words 2 are not (6
    // < 8).
    return found * 3 >= fewer.size() * 2;
}

/// The text the file gave for the row: before it was shortened, unless the user has since written another.
std::string_view comparedText(const ImportRow& row)
{
    const std::string& shown = row.source.description;
    // Once the user has edited the shown text, it no longer starts the full text, and the edited
    // text is compared instead.
    return !row.fullDescription.empty() && row.fullDescription.starts_with(shown) ? row.fullDescription : shown;
}

/// A recorded transaction not yet matched that the row probably repeats: an overlapping statement from another
/// source writes the same payee with other spacing, punctuation, reference numbers or words, and may date it a day
/// or two apart.
const ExistingRecords::Recorded* probableMatch(const ExistingRecords& existing, const ImportRow& row,
                                               const std::unordered_set<const ExistingRecords::Transaction*>& taken)
{
    const StatementRow& s = row.source;
    // Candidates share the row's exact signed amount; expenses are in byAmount with their amount
    // negated, as in byKey.
    const auto it = existing.byAmount.find(s.amount.raw());
    if (it == existing.byAmount.end()) {
        return nullptr;
    }
    std::string letters;
    std::vector<std::string> words;
    bool known = false; // the row's letters and words, found at its first candidate
    const auto& list = it->second;
    const Date from = s.date.addDays(-ProbableDuplicateDays);
    // The search starts at the first candidate dated from three days before the row, and the loop
    // ends after the third day past it.
    auto at = std::lower_bound(list.begin(), list.end(), from,
                               [](const ExistingRecords::Recorded& r, Date day) { return r.transaction->date < day; });
    for (; at != list.end() && at->transaction->date.serial() <= s.date.serial() + ProbableDuplicateDays; ++at) {
        // A transaction already standing for another row, exactly or probably, is not matched
        // twice.
        if (taken.contains(at->transaction)) {
            continue;
        }
        // The row's letters and words are worked out only once a candidate exists, and once for
        // all candidates.
        if (!known) {
            letters = letterKey(comparedText(row));
            words = wordsOf(comparedText(row));
            known = true;
        }
        const std::string& text = at->transaction->description;
        const std::vector<std::string> recordedWords = wordsOf(text);
        // Only a text as long as its table holds may have been cut inside its last word.
        const bool full = utf8Length(text) + 2 >= existing.descriptionSize(s.amount);
        const std::string_view last = full && !recordedWords.empty() ? recordedWords.back() : std::string_view();
        // An equal letter key needs the row to have letters at all; otherwise only the words
        // decide.
        if ((!letters.empty() && letterKey(text) == letters) || sameWords(words, recordedWords, last)) {
            return &*at;
        }
    }
    return nullptr;
}

/// Flags the rows that repeat a recorded transaction (one row for each one recorded alike) or an earlier row's bank
/// id; the recorded transactions they stand for go into `taken`.
void flagDuplicates(ImportPlan& plan, const ExistingRecords& existing,
                    std::unordered_set<const ExistingRecords::Transaction*>& taken)
{
    // Each bank id keeps the line of its first row; a later row with the same id is flagged
    // against it and not looked up among the records.
    std::unordered_map<std::string, int> lineOfBankId;
    std::unordered_map<std::string, std::size_t> usedOfKey;
    for (ImportRow& row : plan.rows) {
        const StatementRow& s = row.source;
        if (!s.bankId.empty()) {
            if (const auto [it, inserted] = lineOfBankId.try_emplace(s.bankId, s.line); !inserted) {
                row.duplicateOf = "line " + std::to_string(it->second) + " of this file";
                continue;
            }
        }
        const std::string key = recordKey(s.date, s.amount, s.description);
        const auto recorded = existing.byKey.find(key);
        if (recorded == existing.byKey.end()) {
            continue;
        }
        // Each recorded transaction stands for one row: with two alike recorded and three such
        // rows, the first two are flagged and the third is left for the probable check.
        std::size_t& used = usedOfKey[key];
        if (used < recorded->second.size()) {
            taken.insert(recorded->second[used++].transaction);
            row.duplicateOf = "a recorded transaction";
        }
    }
}

} // namespace

void evaluateImport(ImportPlan& plan, const ExistingRecords& existing, Date today)
{
    for (ImportRow& row : plan.rows) {
        const StatementRow& s = row.source;
        // Flags are worked out from scratch, so that edits of date, amount, description or
        // category since the last run take effect.
        row.problem.clear();
        row.duplicateOf.clear();
        row.probableDuplicate = false;
        if (const Checked checked =
                checkImportRow(s.date, s.amount, s.description, existing.descriptionSize(s.amount), today);
            !checked) {
            row.problem = checked.message();
        }
        row.monthHasBudget = existing.monthHasBudget(s.date);
        // A row without a category, catId 0, is never budgeted.
        row.categoryBudgeted = row.catId > 0 && existing.isBudgeted(s.date, row.catId);
    }
    // Exact duplicates first, so that a probable match never takes the transaction an exact one stands for.
    std::unordered_set<const ExistingRecords::Transaction*> taken;
    flagDuplicates(plan, existing, taken);
    for (ImportRow& row : plan.rows) {
        if (row.duplicateOf.empty()) {
            if (const ExistingRecords::Recorded* match = probableMatch(existing, row, taken)) {
                taken.insert(match->transaction);
                row.probableDuplicate = true;
                row.duplicateOf = std::string("the recorded ") + (match->expense ? "expense" : "income") + " \"" +
                                  match->transaction->description + "\" of " + match->transaction->date.format() +
                                  ", " + match->transaction->amount.format();
            }
        }
        // Rows that cannot be imported are unticked; a duplicate keeps whatever tick it has, so a
        // user's choice to import it survives a new evaluation.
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
    // Control characters are removed before the length test, so they neither count towards the
    // size nor reach the table.
    source.description = withoutControlCharacters(source.description);
    source.categoryHint = withoutControlCharacters(source.categoryHint);
    // A description longer than its table's field is cut at a word, and the full text is kept for
    // the duplicate checks.
    if (const std::size_t size = existing.descriptionSize(source.amount); utf8Length(source.description) > size) {
        row.fullDescription = source.description;
        source.description = shortenAtWord(source.description, size);
    }
    // Only expenses get a category: a rule first, then the last earlier expense with the same
    // description, then the statement's own category name.
    if (source.amount < Money{}) {
        row.catId = ruleCategory(existing.rules, source.description);
        // A rule that names a category which no longer exists falls through to the guesses.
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
        // emplace keeps the first id when two categories normalise to the same name.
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
        // Only the first plan ticks rows on its own: those that can be imported and duplicate
        // nothing.
        row.ticked = row.importable() && row.duplicateOf.empty();
    }
    return plan;
}

ImportRow& reviveLine(ImportPlan& plan, std::size_t error, StatementRow row, const ExistingRecords& existing,
                      Date today)
{
    // at throws for an error index out of range, before anything changes; the row takes the line
    // of the error it replaces.
    row.line = plan.errors.at(error).line;
    plan.errors.erase(plan.errors.begin() + static_cast<std::ptrdiff_t>(error));
    plan.rows.push_back(newRow(std::move(row), existing, categoriesByName(existing)));
    // The whole plan is evaluated again, since the new row can take, or be taken by, a duplicate
    // of other rows.
    evaluateImport(plan, existing, today);
    ImportRow& revived = plan.rows.back();
    revived.ticked = revived.importable() && revived.duplicateOf.empty();
    // The reference stays valid only until plan.rows next changes.
    return revived;
}

} // namespace pursekin
