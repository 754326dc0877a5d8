// SPDX-License-Identifier: MIT
#pragma once

#include "change/ChangeSet.h"
#include "change/ChangeSubscription.h"
#include "common/Date.h"
#include "common/Money.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pursekin {

class AppContext;

/// `text` as the search compares it: ASCII and Latin letters in lower case with their accents taken off ("Café
/// Müller" → "cafe muller", "Straße" → "strasse"), combining accents dropped; every other character as it is.
std::string foldForSearch(std::string_view text);

enum class FindKind : std::uint8_t
{
    Both,
    Expenses,
    Income
};

/// The quick choices of a date range, each from the day the clock gives.
enum class QuickRange : std::uint8_t
{
    AnyDate,
    ThisMonth,
    LastMonth,
    ThisYear,
    LastYear
};

struct DateRange
{
    std::optional<Date> from; ///< included
    std::optional<Date> to;   ///< included
};
DateRange quickRange(QuickRange choice, Date today);

/// What the user asks for. Every part given must hold for a record to be found.
struct FindQuery
{
    /// Words separated by blanks; each must occur in the description, case and accents ignored.
    std::string text;
    FindKind kind = FindKind::Both;
    /// Only expenses of this category (so no income).
    std::optional<std::int32_t> category;
    DateRange dates;
    std::optional<Money> amountFrom; ///< included
    std::optional<Money> amountTo;   ///< included
};

/// Reads the amount filter as typed: the first text alone is an exact amount ("12.5" is 12.50), the second alone an
/// upper bound, both a range. False when a text given does not read as an amount.
bool readAmountFilter(std::string_view from, std::string_view to, FindQuery& query);

/// What a search found, newest first (date, then income before expenses, then the higher number), with its totals.
/// A hit names an entry of the index, valid until the index next changes (the next search or sync).
struct FindResults
{
    std::vector<std::uint32_t> hits;
    MoneyTotal expenses;
    MoneyTotal income;
};

enum class FindColumn : std::uint8_t
{
    Date,
    Kind,
    Category,
    Description,
    Amount
};

/// Every expense and income with its description folded for search, laid out so that one search scans the folded
/// texts of all records as one block of memory. It is built once from the tables and then kept current from the
/// records each committed change announces (the change path's lastChanges), so a search never walks the tables; a
/// table that was read again from its files (changed by another program, a table object replaced) is indexed again
/// at the next search.
class FindIndex
{
public:
    explicit FindIndex(AppContext& app);
    FindIndex(const FindIndex&) = delete;
    FindIndex& operator=(const FindIndex&) = delete;

    /// Brings the index up to date: the announced changes since the last sync, or the whole of a table read again.
    void sync();
    FindResults search(const FindQuery& query);

    // The entry a hit names.
    TableKind table(std::uint32_t hit) const
    {
        return kinds_[hit] == IncomeCode ? TableKind::Income : TableKind::Expense;
    }
    std::int32_t id(std::uint32_t hit) const { return ids_[hit]; }
    Date date(std::uint32_t hit) const { return Date::fromSerial(dates_[hit]); }
    /// 0 for income.
    std::int32_t category(std::uint32_t hit) const { return cats_[hit]; }
    Money amount(std::uint32_t hit) const { return Money::fromRaw(amounts_[hit]); }
    std::string_view description(std::uint32_t hit) const
    {
        return std::string_view(texts_).substr(textStart_[hit], textLength_[hit]);
    }

    /// Sorts hits by a column, equal ones keeping their order. `categoryName` gives a category's description.
    template <class CategoryName>
    void sort(std::vector<std::uint32_t>& hits, FindColumn column, bool ascending, CategoryName&& categoryName) const;

    /// Live entries (expenses and income).
    std::size_t size() const { return live_; }
    /// How many times the index was built from the tables (for tests: a change must never need one).
    int builds() const { return builds_; }

private:
    static constexpr std::uint8_t ExpenseCode = 0;
    static constexpr std::uint8_t IncomeCode = 1;
    static constexpr std::uint8_t DeadCode = 0xFF;

    struct Entry
    {
        std::uint8_t kind;
        std::int32_t id;
        std::int32_t date;
        std::int32_t cat;
        std::int64_t amount;
        std::string text;
    };
    static std::uint64_t keyOf(std::uint8_t kind, std::int32_t id)
    {
        return (static_cast<std::uint64_t>(kind) << 32) | static_cast<std::uint32_t>(id);
    }
    void rebuild();
    void clear();
    void append(const Entry& entry);
    void remove(std::uint8_t kind, std::int32_t id);
    void applyChange(const RecordChange& change);
    bool tablesMoved() const;
    void compactIfWasteful();
    bool passes(std::uint32_t slot, const FindQuery& query) const;
    /// Newest first: date, then income before expenses, then the higher number.
    bool newer(std::uint32_t a, std::uint32_t b) const;

    AppContext& app_;
    ChangeSubscription changes_;
    std::vector<RecordChange> pending_;
    bool needsBuild_ = true;
    std::uint64_t expenseIdentity_ = 0;
    std::uint64_t incomeIdentity_ = 0;
    int builds_ = 0;

    // One entry per slot, by column; a changed record gets a new slot at the end and its old one dies.
    std::vector<std::uint8_t> kinds_;
    std::vector<std::int32_t> ids_;
    std::vector<std::int32_t> dates_;
    std::vector<std::int32_t> cats_;
    std::vector<std::int64_t> amounts_;
    std::vector<std::uint32_t> foldStart_; ///< rising with the slot, so a match's slot is found by bisection
    std::vector<std::uint32_t> foldLength_;
    std::vector<std::uint32_t> textStart_;
    std::vector<std::uint32_t> textLength_;
    std::string folded_; ///< every slot's folded description, each followed by '\n'
    std::string texts_;  ///< every slot's description as written
    std::unordered_map<std::uint64_t, std::uint32_t> slotOf_;
    std::size_t live_ = 0;
    /// Slots below this are in ascending newest-first order reversed (oldest first), as the build laid them out.
    std::uint32_t sortedEnd_ = 0;
};

template <class CategoryName>
void FindIndex::sort(std::vector<std::uint32_t>& hits, FindColumn column, bool ascending,
                     CategoryName&& categoryName) const
{
    const auto order = [ascending](auto a, auto b) { return ascending ? a < b : b < a; };
    switch (column) {
    case FindColumn::Date:
        std::stable_sort(hits.begin(), hits.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return order(dates_[a], dates_[b]); });
        break;
    case FindColumn::Kind:
        std::stable_sort(hits.begin(), hits.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return order(kinds_[a], kinds_[b]); });
        break;
    case FindColumn::Amount:
        std::stable_sort(hits.begin(), hits.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return order(amounts_[a], amounts_[b]); });
        break;
    case FindColumn::Category: {
        std::unordered_map<std::int32_t, std::string> names;
        for (const std::uint32_t h : hits) {
            if (kinds_[h] == ExpenseCode && !names.contains(cats_[h])) {
                names.emplace(cats_[h], foldForSearch(categoryName(cats_[h])));
            }
        }
        const auto name = [&](std::uint32_t h) -> std::string_view {
            return kinds_[h] == ExpenseCode ? std::string_view(names[cats_[h]]) : std::string_view();
        };
        std::stable_sort(hits.begin(), hits.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return order(name(a), name(b)); });
        break;
    }
    case FindColumn::Description:
        std::stable_sort(hits.begin(), hits.end(), [&](std::uint32_t a, std::uint32_t b) {
            return order(std::string_view(folded_).substr(foldStart_[a], foldLength_[a]),
                         std::string_view(folded_).substr(foldStart_[b], foldLength_[b]));
        });
        break;
    }
}

} // namespace pursekin
