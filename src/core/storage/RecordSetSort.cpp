// SPDX-License-Identifier: MIT
// The sort order: made once when set, key by key, each key's values copied side by side before sorting.
#include "storage/RecordSetImpl.h"

namespace pursekin {

void RecordView::Impl::sortOrder()
{
    positionsValid = false;
    if (sortKeys.empty()) {
        order.clear();
        order.reserve(static_cast<std::size_t>(live));
        for (std::uint32_t r = 0; r < rowCount; ++r) {
            if (!deleted[r]) {
                order.push_back(r);
            }
        }
        return;
    }
    sortRun(0, order.size(), 0);
}

int RecordView::Impl::compareKey(const ResolvedKey& key, std::uint32_t a, std::uint32_t b) const
{
    const Column& c = columns[static_cast<std::size_t>(key.field)];
    int cmp;
    const bool na = c.nulls[a] != 0, nb = c.nulls[b] != 0;
    if (na || nb) {
        cmp = na == nb ? 0 : (na ? -1 : 1);
    } else if (c.isText) {
        cmp = compareNoCase(c.texts[a], c.texts[b]);
    } else {
        cmp = c.numbers[a] < c.numbers[b] ? -1 : (c.numbers[a] > c.numbers[b] ? 1 : 0);
    }
    return key.descending ? -cmp : cmp;
}

// Sorts order[from, to) by keys k onwards, equal records keeping their relative order: stably by key k alone,
// then each run of equal key-k values by the keys after it. Each level sorts copies of its key's values laid
// side by side, so comparisons stay in cache instead of reaching into columns all over the table.
void RecordView::Impl::sortRun(std::size_t from, std::size_t to, std::size_t k)
{
    if (to - from < 2 || k >= sortKeys.size()) {
        return;
    }
    const ResolvedKey& key = sortKeys[k];
    if (columns[static_cast<std::size_t>(key.field)].isText) {
        sortTexts(from, to, key);
    } else {
        sortNumbers(from, to, key);
    }
    if (k + 1 == sortKeys.size()) {
        return;
    }
    for (std::size_t a = from; a < to;) {
        std::size_t b = a + 1;
        while (b < to && compareKey(key, order[a], order[b]) == 0) {
            ++b;
        }
        sortRun(a, b, k + 1);
        a = b;
    }
}

void RecordView::Impl::sortNumbers(std::size_t from, std::size_t to, const ResolvedKey& key)
{
    const Column& c = columns[static_cast<std::size_t>(key.field)];
    // A table saved in ID order is sorted by ID again at every save: an order that already holds needs no work
    // (a stable sort would leave it exactly as it is).
    const auto inPlace = [&](std::uint32_t a, std::uint32_t b) {
        return !c.nulls[a] && !c.nulls[b] &&
               (key.descending ? c.numbers[a] >= c.numbers[b] : c.numbers[a] <= c.numbers[b]);
    };
    std::size_t held = from + 1;
    while (held < to && inPlace(order[held - 1], order[held])) {
        ++held;
    }
    if (held >= to) {
        return;
    }
    std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
    std::size_t values = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::uint32_t r = order[i];
        if (!c.nulls[r]) {
            lo = std::min(lo, c.numbers[r]);
            hi = std::max(hi, c.numbers[r]);
            ++values;
        }
    }
    const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    if (values >= 256 && span < 2 * values) {
        // Dates, categories, months: few distinct values, so counting them orders the rows in two passes.
        // Nulls go first, or last when descending.
        const auto slot = [&](std::uint32_t r) {
            const auto v = static_cast<std::size_t>(c.numbers[r] - lo);
            return key.descending ? static_cast<std::size_t>(span) - v : v;
        };
        const std::size_t nulls = (to - from) - values;
        std::vector<std::size_t> start(static_cast<std::size_t>(span) + 2, 0);
        for (std::size_t i = from; i < to; ++i) {
            if (!c.nulls[order[i]]) {
                ++start[slot(order[i]) + 1];
            }
        }
        start[0] = key.descending ? 0 : nulls;
        for (std::size_t v = 1; v < start.size(); ++v) {
            start[v] += start[v - 1];
        }
        std::size_t nextNull = key.descending ? values : 0;
        std::vector<std::uint32_t> sorted(to - from);
        for (std::size_t i = from; i < to; ++i) {
            const std::uint32_t r = order[i];
            sorted[c.nulls[r] ? nextNull++ : start[slot(r)]++] = r;
        }
        std::copy(sorted.begin(), sorted.end(), order.begin() + static_cast<std::ptrdiff_t>(from));
        return;
    }
    struct Entry
    {
        std::int64_t number;
        std::uint32_t row;
        bool null;
    };
    std::vector<Entry> entries;
    entries.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        const std::uint32_t r = order[i];
        entries.push_back({c.numbers[r], r, c.nulls[r] != 0});
    }
    const bool desc = key.descending;
    std::stable_sort(entries.begin(), entries.end(), [desc](const Entry& a, const Entry& b) {
        if (a.null || b.null) {
            return desc ? (b.null && !a.null) : (a.null && !b.null);
        }
        return desc ? a.number > b.number : a.number < b.number;
    });
    for (std::size_t i = from; i < to; ++i) {
        order[i] = entries[i - from].row;
    }
}

// Texts are folded to lower case once, into one buffer, so that each comparison is a memcmp of nearby bytes.
void RecordView::Impl::sortTexts(std::size_t from, std::size_t to, const ResolvedKey& key)
{
    const Column& c = columns[static_cast<std::size_t>(key.field)];
    struct Entry
    {
        std::size_t offset;
        std::uint32_t length;
        std::uint32_t row;
        bool null;
    };
    std::vector<Entry> entries;
    entries.reserve(to - from);
    std::string folded;
    for (std::size_t i = from; i < to; ++i) {
        const std::uint32_t r = order[i];
        const std::string& t = c.texts[r];
        entries.push_back({folded.size(), static_cast<std::uint32_t>(t.size()), r, c.nulls[r] != 0});
        appendFoldedCase(folded, t);
    }
    const std::string_view all = folded;
    const bool desc = key.descending;
    std::stable_sort(entries.begin(), entries.end(), [all, desc](const Entry& a, const Entry& b) {
        int cmp;
        if (a.null || b.null) {
            cmp = a.null == b.null ? 0 : (a.null ? -1 : 1);
        } else {
            cmp = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length));
        }
        return desc ? cmp > 0 : cmp < 0;
    });
    for (std::size_t i = from; i < to; ++i) {
        order[i] = entries[i - from].row;
    }
}

void RecordView::SetSort(std::string_view keys)
{
    d->requireOpen();
    std::vector<Impl::ResolvedKey> resolved;
    for (const SortKey& key : parseSortKeys(keys)) {
        const int index = d->fieldIndex(key.field);
        if (index < 0) {
            throw CriteriaError("The sort order \"" + std::string(keys) + "\" names the field \"" + key.field +
                                "\", which the record set does not have.");
        }
        resolved.push_back({index, key.descending});
    }
    d->sortKeys = std::move(resolved);
    d->sortText = std::string(keys);
    d->sortOrder();
    d->applyFilter();
    d->moveTo(0);
}

const std::string& RecordView::Sort() const
{
    return d->sortText;
}

} // namespace pursekin
