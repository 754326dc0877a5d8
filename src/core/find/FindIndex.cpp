// SPDX-License-Identifier: MIT
#include "find/FindIndex.h"

#include "budget/AppContext.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "common/Calendar.h"
#include "common/Text.h"
#include "storage/cTextTable.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string.h> // memmem
#include <tuple>

namespace pursekin {

namespace {

/// The base letters of U+00C0 to U+017F, lower case, accents off; "" keeps the character as it is (× and ÷).
constexpr std::array<const char*, 0x180 - 0xC0> LatinBase = {
    // U+00C0
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "ae",
    "c",
    "e",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "i",
    // U+00D0
    "d",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    "",
    "o",
    "u",
    "u",
    "u",
    "u",
    "y",
    "th",
    "ss",
    // U+00E0
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "ae",
    "c",
    "e",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "i",
    // U+00F0
    "d",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    "",
    "o",
    "u",
    "u",
    "u",
    "u",
    "y",
    "th",
    "y",
    // U+0100
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "d",
    "d",
    // U+0110
    "d",
    "d",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "g",
    "g",
    "g",
    "g",
    // U+0120
    "g",
    "g",
    "g",
    "g",
    "h",
    "h",
    "h",
    "h",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    // U+0130
    "i",
    "i",
    "ij",
    "ij",
    "j",
    "j",
    "k",
    "k",
    "k",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    // U+0140
    "l",
    "l",
    "l",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "o",
    "o",
    "o",
    "o",
    // U+0150
    "o",
    "o",
    "oe",
    "oe",
    "r",
    "r",
    "r",
    "r",
    "r",
    "r",
    "s",
    "s",
    "s",
    "s",
    "s",
    "s",
    // U+0160
    "s",
    "s",
    "t",
    "t",
    "t",
    "t",
    "t",
    "t",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    // U+0170
    "u",
    "u",
    "u",
    "u",
    "w",
    "w",
    "y",
    "y",
    "y",
    "z",
    "z",
    "z",
    "z",
    "z",
    "z",
    "s",
};

// The same four characters that Blanks::Whitespace counts as blank.
bool isBlankForWords(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits on runs of blanks, so "  rent\tmay " gives {"rent", "may"}. Empty or all-blank text gives
// no words, and repeated words are kept.
std::vector<std::string> wordsOf(std::string_view folded)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && isBlankForWords(folded[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < folded.size() && !isBlankForWords(folded[i])) {
            ++i;
        }
        if (i > start) {
            words.emplace_back(folded.substr(start, i - start));
        }
    }
    return words;
}

// Each reader takes its own alternative out of the value's variant and falls back to Date{}, 0 or
// an empty string for any other alternative. intOf also cuts the 64-bit integer down to 32 bits.
Date dateOf(const Value& v)
{
    const Date* d = std::get_if<Date>(&v.variant());
    return d ? *d : Date{};
}

std::int64_t moneyOf(const Value& v)
{
    const Money* m = std::get_if<Money>(&v.variant());
    return m ? m->raw() : 0;
}

std::int32_t intOf(const Value& v)
{
    const std::int64_t* i = std::get_if<std::int64_t>(&v.variant());
    return i ? static_cast<std::int32_t>(*i) : 0;
}

std::string textOf(const Value& v)
{
    const std::string* s = std::get_if<std::string>(&v.variant());
    return s ? *s : std::string();
}

const cTextTable* tableOf(AppContext& app, TableKind kind)
{
    return app.changes->table(kind);
}

// Gives 0 when the table is missing. The value is compared with the identity saved at the last
// rebuild to decide whether the index must be read again.
std::uint64_t identityOf(AppContext& app, TableKind kind)
{
    const cTextTable* table = tableOf(app, kind);
    return table ? table->rs().Identity() : 0;
}

} // namespace

// Descriptions and query words are folded by this same function, which is what lets a plain
// substring match ignore case and accents. ASCII letters are lowered and each two-byte UTF-8
// sequence is decoded. Combining accents U+0300 to U+036F are dropped, and U+00C0 to U+017F are
// replaced through LatinBase unless the entry is empty. Every other sequence and byte is copied
// unchanged.
std::string foldForSearch(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += lowerAscii(static_cast<char>(c));
            ++i;
            continue;
        }
        // Two-byte sequences hold every accented Latin letter folded here and the combining accents.
        if ((c & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // Worked example: bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9, which is LatinBase index
            // 0x29. A combining mark written as CC 81 gives 0x301 and is dropped.
            const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (code >= 0x300 && code <= 0x36F) {
                i += 2;
                continue;
            }
            if (code >= 0xC0 && code < 0x180 && *LatinBase[code - 0xC0] != '\0') {
                out += LatinBase[code - 0xC0];
                i += 2;
                continue;
            }
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        // A lead byte of a longer sequence, a stray continuation byte, or a sequence cut off at
        // the end is copied one byte at a time.
        out += static_cast<char>(c);
        ++i;
    }
    return out;
}

DateRange quickRange(QuickRange choice, Date today)
{
    const int y = today.year();
    const int m = static_cast<int>(today.month());
    // ThisYear and LastYear pass month 0 to the same helpers, and LastMonth in January steps back
    // to December of the year before. AnyDate returns a default range with no bounds set.
    const auto month = [](int mm, int yy) { return DateRange{PeriodStartDate(mm, yy), PeriodEndDate(mm, yy)}; };
    switch (choice) {
    case QuickRange::AnyDate:
        return {};
    case QuickRange::ThisMonth:
        return month(m, y);
    case QuickRange::LastMonth:
        return m == 1 ? month(12, y - 1) : month(m - 1, y);
    case QuickRange::ThisYear:
        return month(0, y);
    case QuickRange::LastYear:
        return month(0, y - 1);
    }
    return {};
}

// Both bounds are cleared first, and blank fields give no filter. A From alone sets both bounds to
// that value, which matches an exact amount, while a To alone sets only the upper bound. Any parse
// failure returns false with both bounds left empty, so a half-read filter never applies.
bool readAmountFilter(std::string_view from, std::string_view to, FindQuery& query)
{
    from = trimBlanks(from, Blanks::SpacesAndTabs);
    to = trimBlanks(to, Blanks::SpacesAndTabs);
    query.amountFrom.reset();
    query.amountTo.reset();
    if (!from.empty()) {
        const std::optional<Money> value = Money::parse(from);
        if (!value) {
            return false;
        }
        query.amountFrom = value;
        if (to.empty()) {
            query.amountTo = value;
        }
    }
    if (!to.empty()) {
        const std::optional<Money> value = Money::parse(to);
        if (!value) {
            query.amountFrom.reset();
            return false;
        }
        query.amountTo = value;
    }
    return true;
}

FindIndex::FindIndex(AppContext& app) : app_(app)
{
    if (app_.changes) {
        // The callback only queues expense and income changes. They are applied at the next sync,
        // which search runs, not at the moment they arrive.
        changes_ = ChangeSubscription(*app_.changes, [this] {
            for (const RecordChange& change : app_.changes->lastChanges()) {
                if (change.table == TableKind::Expense || change.table == TableKind::Income) {
                    pending_.push_back(change);
                }
            }
        });
    }
}

bool FindIndex::tablesMoved() const
{
    return identityOf(app_, TableKind::Expense) != expenseIdentity_ ||
           identityOf(app_, TableKind::Income) != incomeIdentity_;
}

void FindIndex::sync()
{
    // A first build, or a table whose identity changed, is read in full, which also drops the
    // queue. Otherwise the queue is replayed in arrival order. Each change removes the record's
    // old slot before appending a new one, so the last change to a record wins.
    if (needsBuild_ || tablesMoved()) {
        rebuild();
        return;
    }
    for (const RecordChange& change : pending_) {
        applyChange(change);
    }
    pending_.clear();
    compactIfWasteful();
}

// pending_, the saved identities and builds_ are left as they are.
void FindIndex::clear()
{
    kinds_.clear();
    ids_.clear();
    dates_.clear();
    cats_.clear();
    amounts_.clear();
    foldStart_.clear();
    foldLength_.clear();
    textStart_.clear();
    textLength_.clear();
    folded_.clear();
    texts_.clear();
    slotOf_.clear();
    live_ = 0;
    sortedEnd_ = 0;
}

namespace {

/// Oldest first, the reverse of the order results are shown in.
template <class Entry> void sortOldestFirst(std::vector<Entry>& entries)
{
    // Sorted by date, then kind code, then ID, so entries with equal dates still have one fixed
    // order. newer uses the same key reversed.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::tie(a.date, a.kind, a.id) < std::tie(b.date, b.kind, b.id);
    });
}

} // namespace

void FindIndex::rebuild()
{
    // Queued changes are already part of the tables about to be read.
    pending_.clear();
    std::vector<Entry> entries;
    for (const TableKind kind : {TableKind::Expense, TableKind::Income}) {
        const cTextTable* table = tableOf(app_, kind);
        if (!table) {
            continue;
        }
        RecordView& rs = table->rs();
        const bool expense = kind == TableKind::Expense;
        const int idField = rs.FieldIndex("ID");
        const int dateField = rs.FieldIndex(expense ? "TrxDate" : "IncDate");
        const int amountField = rs.FieldIndex(expense ? "TrxAmt" : "IncAmt");
        const int descField = rs.FieldIndex(expense ? "TrxDesc" : "IncDesc");
        const int catField = expense ? rs.FieldIndex("CatID") : -1;
        // A table that lacks any of these fields is skipped rather than read with a negative
        // index.
        if (idField < 0 || dateField < 0 || amountField < 0 || descField < 0 || (expense && catField < 0)) {
            continue;
        }
        entries.reserve(entries.size() + static_cast<std::size_t>(rs.LiveRowCount()));
        forEachRecord(*table, [&](RecordView& r) {
            entries.push_back(Entry{expense ? ExpenseCode : IncomeCode, intOf(r.Get(idField)),
                                    dateOf(r.Get(dateField)).serial(), expense ? intOf(r.Get(catField)) : 0,
                                    moneyOf(r.Get(amountField)), textOf(r.Get(descField))});
        });
    }
    // Sorting before append makes slots 0 to sortedEnd_ - 1 oldest first, which search reverses to
    // list them newest first.
    sortOldestFirst(entries);
    clear();
    for (const Entry& e : entries) {
        append(e);
    }
    sortedEnd_ = static_cast<std::uint32_t>(kinds_.size());
    expenseIdentity_ = identityOf(app_, TableKind::Expense);
    incomeIdentity_ = identityOf(app_, TableKind::Income);
    needsBuild_ = false;
    ++builds_;
}

void FindIndex::append(const Entry& e)
{
    const auto slot = static_cast<std::uint32_t>(kinds_.size());
    kinds_.push_back(e.kind);
    ids_.push_back(e.id);
    dates_.push_back(e.date);
    cats_.push_back(e.cat);
    amounts_.push_back(e.amount);
    const std::string folded = foldForSearch(e.text);
    foldStart_.push_back(static_cast<std::uint32_t>(folded_.size()));
    foldLength_.push_back(static_cast<std::uint32_t>(folded.size()));
    folded_ += folded;
    // The separator gives each description at least one byte of folded_, so foldStart_ rises
    // strictly even for empty descriptions and search can binary-search it. No query word contains
    // '\n', since wordsOf splits on it.
    folded_ += '\n';
    textStart_.push_back(static_cast<std::uint32_t>(texts_.size()));
    textLength_.push_back(static_cast<std::uint32_t>(e.text.size()));
    // texts_ needs no separator, because each text is located by the start and length recorded
    // just above.
    texts_ += e.text;
    // A key seen again points at the new slot.
    slotOf_[keyOf(e.kind, e.id)] = slot;
    ++live_;
}

void FindIndex::remove(std::uint8_t kind, std::int32_t id)
{
    const auto it = slotOf_.find(keyOf(kind, id));
    if (it == slotOf_.end()) {
        return;
    }
    // The slot is marked dead rather than erased, so no other slot number or offset shifts. Its
    // text stays in folded_, and passes rejects the slot until compaction drops it. An unknown key
    // does nothing.
    kinds_[it->second] = DeadCode;
    slotOf_.erase(it);
    --live_;
}

void FindIndex::applyChange(const RecordChange& change)
{
    const bool expense = change.table == TableKind::Expense;
    const std::uint8_t kind = expense ? ExpenseCode : IncomeCode;
    // Every change first removes the record's old entry. A deletion (no after values) stops here,
    // while an insert or edit appends a fresh slot past sortedEnd_.
    remove(kind, change.id);
    if (!change.after) {
        return;
    }
    const RecordValues& v = *change.after;
    // The values arrive as text. An unparsable date becomes serial 0 and an unparsable amount
    // becomes 0, and strtol gives 0 for a CatID that is not a number.
    const std::optional<Date> date = Date::parse(fieldText(v, expense ? "TrxDate" : "IncDate"));
    const std::optional<Money> amount = Money::parse(fieldText(v, expense ? "TrxAmt" : "IncAmt"));
    std::int32_t cat = 0;
    if (expense) {
        const std::string_view text = fieldText(v, "CatID");
        cat = static_cast<std::int32_t>(std::strtol(std::string(text).c_str(), nullptr, 10));
    }
    append(Entry{kind, change.id, date ? date->serial() : 0, cat, amount ? amount->raw() : 0,
                 std::string(fieldText(v, expense ? "TrxDesc" : "IncDesc"))});
}

void FindIndex::compactIfWasteful()
{
    const std::size_t dead = kinds_.size() - live_;
    // Compaction runs only when at least 4096 slots are dead and the dead slots are at least as
    // many as the live ones. For example, 5000 dead beside 3000 live compacts, but 5000 beside
    // 10000 does not.
    if (dead < 4096 || dead < live_) {
        return;
    }
    std::vector<Entry> entries;
    entries.reserve(live_);
    for (std::uint32_t s = 0; s < kinds_.size(); ++s) {
        if (kinds_[s] != DeadCode) {
            // Entries are built from the index's own arrays, not the tables, and each holds its
            // own copy of the text before clear() empties the buffers.
            entries.push_back(Entry{kinds_[s], ids_[s], dates_[s], cats_[s], amounts_[s], std::string(description(s))});
        }
    }
    // Re-sorting also moves the appended, unsorted slots into the sorted region.
    sortOldestFirst(entries);
    clear();
    for (const Entry& e : entries) {
        append(e);
    }
    sortedEnd_ = static_cast<std::uint32_t>(kinds_.size());
}

bool FindIndex::passes(std::uint32_t s, const FindQuery& q) const
{
    const std::uint8_t kind = kinds_[s];
    if (kind == DeadCode) {
        return false;
    }
    if ((q.kind == FindKind::Expenses && kind != ExpenseCode) || (q.kind == FindKind::Income && kind != IncomeCode)) {
        return false;
    }
    // A category filter excludes all income. Date and amount bounds are inclusive, compared as
    // date serials and raw amounts.
    if (q.category && (kind != ExpenseCode || cats_[s] != *q.category)) {
        return false;
    }
    if ((q.dates.from && dates_[s] < q.dates.from->serial()) || (q.dates.to && dates_[s] > q.dates.to->serial())) {
        return false;
    }
    return !(q.amountFrom && amounts_[s] < q.amountFrom->raw()) && !(q.amountTo && amounts_[s] > q.amountTo->raw());
}

bool FindIndex::newer(std::uint32_t a, std::uint32_t b) const
{
    // This is sortOldestFirst's key reversed. The sorted region read backwards and the recent
    // slots sorted with it therefore merge into one newest-first list.
    return std::tie(dates_[a], kinds_[a], ids_[a]) > std::tie(dates_[b], kinds_[b], ids_[b]);
}

FindResults FindIndex::search(const FindQuery& query)
{
    sync();
    FindResults results;
    std::vector<std::string> words = wordsOf(foldForSearch(query.text));
    // The longest word is the rarest as a rule: it alone is looked for in the whole block, the others only in the
    // descriptions it was found in.
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::vector<std::uint32_t> sorted;
    std::vector<std::uint32_t> recent;
    // take applies the filters, then looks for every word after the first inside this one
    // description. It also adds the amount to the expense or income total.
    const auto take = [&](std::uint32_t s) {
        if (!passes(s, query)) {
            return;
        }
        const std::string_view text = std::string_view(folded_).substr(foldStart_[s], foldLength_[s]);
        for (std::size_t w = 1; w < words.size(); ++w) {
            if (text.find(words[w]) == std::string_view::npos) {
                return;
            }
        }
        (s < sortedEnd_ ? sorted : recent).push_back(s);
        (kinds_[s] == ExpenseCode ? results.expenses : results.income) += Money::fromRaw(amounts_[s]);
    };
    const auto slots = static_cast<std::uint32_t>(kinds_.size());
    // With no words, each slot is judged by the filters alone.
    if (words.empty()) {
        for (std::uint32_t s = 0; s < slots; ++s) {
            take(s);
        }
    } else {
        const std::string& needle = words.front();
        const char* const base = folded_.data();
        const std::size_t size = folded_.size();
        std::size_t pos = 0;
        while (pos < size) {
            // memmem from <string.h> finds the longest word anywhere in the joined block.
            const void* found = memmem(base + pos, size - pos, needle.data(), needle.size());
            if (!found) {
                break;
            }
            const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - base);
            // upper_bound on the rising starts, minus one, gives the description that holds the
            // match. With starts 0, 5 and 12, a match at 7 lies in slot 1.
            const auto s = static_cast<std::uint32_t>(
                std::upper_bound(foldStart_.begin(), foldStart_.end(), static_cast<std::uint32_t>(at)) -
                foldStart_.begin() - 1);
            const std::size_t end = std::size_t{foldStart_[s]} + foldLength_[s];
            // A match that runs past the description's end crosses its separator and does not
            // count.
            if (at + needle.size() <= end) {
                take(s);
            }
            // The scan resumes after this description's separator, so a description is taken once
            // however often the word occurs in it.
            pos = std::max(end + 1, at + 1);
        }
    }
    // sorted holds slots oldest first and is reversed to newest first. recent is sorted by newer,
    // and the two are then merged newest first.
    std::reverse(sorted.begin(), sorted.end());
    std::sort(recent.begin(), recent.end(), [this](std::uint32_t a, std::uint32_t b) { return newer(a, b); });
    results.hits.resize(sorted.size() + recent.size());
    std::merge(sorted.begin(), sorted.end(), recent.begin(), recent.end(), results.hits.begin(),
               [this](std::uint32_t a, std::uint32_t b) { return newer(a, b); });
    return results;
}

} // namespace pursekin
