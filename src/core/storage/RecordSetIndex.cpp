// SPDX-License-Identifier: MIT
// The column indexes (their rules are written in RecordSetImpl.h): built for a filter, kept through edits,
// and used to find a filter's rows without reading the whole table.
#include "storage/RecordSetImpl.h"

namespace pursekin {

using recordset::NoPosition;

void RecordView::Impl::dropIndex(Column& c)
{
    if (c.indexValid) {
        c.indexValid = false;
        c.indexKeys.clear();
        c.indexRows.clear();
    }
    c.indexEdits = 0;
}

void RecordView::Impl::moveInIndex(Column& c, std::uint32_t row, bool hadValue, std::int64_t oldKey, bool hasValue,
                                   std::int64_t newKey)
{
    if (++c.indexEdits > IndexEditsBeforeRebuild) {
        dropIndex(c);
        return;
    }
    auto& keys = c.indexKeys;
    auto& rows = c.indexRows;
    if (hadValue) {
        const auto [lo, hi] = std::equal_range(keys.begin(), keys.end(), oldKey);
        const auto first = rows.begin() + (lo - keys.begin());
        const auto last = rows.begin() + (hi - keys.begin());
        const auto at = std::find(first, last, row);
        if (at == last) {
            dropIndex(c); // the row is missing from its place: never answer from such an index
            return;
        }
        const auto from = at - rows.begin();
        if (hasValue) {
            // An edit mostly moves a value a little way (a day, a cent): shift only what lies between.
            const auto to = std::upper_bound(keys.begin(), keys.end(), newKey) - keys.begin();
            if (to > from) {
                std::rotate(keys.begin() + from, keys.begin() + from + 1, keys.begin() + to);
                std::rotate(rows.begin() + from, rows.begin() + from + 1, rows.begin() + to);
                keys[static_cast<std::size_t>(to - 1)] = newKey;
            } else {
                std::rotate(keys.begin() + to, keys.begin() + from, keys.begin() + from + 1);
                std::rotate(rows.begin() + to, rows.begin() + from, rows.begin() + from + 1);
                keys[static_cast<std::size_t>(to)] = newKey;
            }
            return;
        }
        keys.erase(keys.begin() + from);
        rows.erase(at);
    }
    if (hasValue) {
        const auto at = std::upper_bound(keys.begin(), keys.end(), newKey);
        rows.insert(rows.begin() + (at - keys.begin()), row);
        keys.insert(at, newKey);
    }
}

void RecordView::Impl::buildIndex(Column& c) const
{
    std::size_t count = 0;
    std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
    for (std::uint32_t r = 0; r < rowCount; ++r) {
        if (!c.nulls[r] && !deleted[r]) {
            ++count;
            lo = std::min(lo, c.numbers[r]);
            hi = std::max(hi, c.numbers[r]);
        }
    }
    c.indexKeys.resize(count);
    c.indexRows.resize(count);
    c.indexValid = true;
    c.indexEdits = 0;
    if (count == 0) {
        return;
    }
    // Dates, IDs, categories, months and years span few values for their number of rows: counting them sorts
    // in two passes, several times quicker than comparing. Amounts spread too widely and are compared.
    const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    if (span < std::max<std::uint64_t>(2 * count, 1u << 16)) {
        std::vector<std::uint32_t> start(static_cast<std::size_t>(span) + 2, 0);
        for (std::uint32_t r = 0; r < rowCount; ++r) {
            if (!c.nulls[r] && !deleted[r]) {
                ++start[static_cast<std::size_t>(c.numbers[r] - lo) + 1];
            }
        }
        for (std::size_t k = 1; k < start.size(); ++k) {
            start[k] += start[k - 1];
        }
        for (std::uint32_t r = 0; r < rowCount; ++r) {
            if (!c.nulls[r] && !deleted[r]) {
                const std::uint32_t at = start[static_cast<std::size_t>(c.numbers[r] - lo)]++;
                c.indexKeys[at] = c.numbers[r];
                c.indexRows[at] = r;
            }
        }
        return;
    }
    std::vector<std::pair<std::int64_t, std::uint32_t>> pairs;
    pairs.reserve(count);
    for (std::uint32_t r = 0; r < rowCount; ++r) {
        if (!c.nulls[r] && !deleted[r]) {
            pairs.emplace_back(c.numbers[r], r);
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        c.indexKeys[i] = pairs[i].first;
        c.indexRows[i] = pairs[i].second;
    }
}

void RecordView::Impl::ensurePositions()
{
    if (positionsValid) {
        return;
    }
    positionInOrder.assign(rowCount, NoPosition);
    for (std::size_t i = 0; i < order.size(); ++i) {
        positionInOrder[order[i]] = static_cast<std::uint32_t>(i);
    }
    positionsValid = true;
}

// The value ranges that the conjunction's number clauses demand, one per field; <> narrows nothing.
std::vector<RecordView::Impl::Range> RecordView::Impl::conjunctRanges() const
{
    std::vector<Range> ranges;
    constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    for (const int conjunct : filter.conjuncts) {
        const CriteriaNode& node = filter.nodes[static_cast<std::size_t>(conjunct)];
        if (node.kind != CriteriaNode::Kind::Clause) {
            continue;
        }
        const Clause& c = filter.clauses[static_cast<std::size_t>(node.clause)];
        if (c.isText || c.op == CompareOp::Ne) {
            continue;
        }
        auto it = std::find_if(ranges.begin(), ranges.end(), [&](const Range& r) { return r.field == c.field; });
        if (it == ranges.end()) {
            ranges.push_back(Range{c.field, Min, Max});
            it = ranges.end() - 1;
        }
        std::int64_t lo = Min, hi = Max;
        switch (c.op) {
        case CompareOp::Eq:
            lo = hi = c.number;
            break;
        case CompareOp::Lt:
            if (c.number == Min) {
                lo = Max; // nothing is below the least value: an empty range
                hi = Min;
            } else {
                hi = c.number - 1;
            }
            break;
        case CompareOp::Le:
            hi = c.number;
            break;
        case CompareOp::Gt:
            if (c.number == Max) {
                lo = Max;
                hi = Min;
            } else {
                lo = c.number + 1;
            }
            break;
        case CompareOp::Ge:
            lo = c.number;
            break;
        case CompareOp::Ne:
            break;
        }
        it->lo = std::max(it->lo, lo);
        it->hi = std::min(it->hi, hi);
    }
    return ranges;
}

// Finds the filter's rows through the narrowest column index, then puts them in sort order. Gives nothing
// when the table is small or no index narrows enough, and the caller scans instead; both ways give the same
// rows in the same order.
std::optional<std::vector<std::uint32_t>> RecordView::Impl::selectByIndex()
{
    if (live < IndexMinRows) {
        return std::nullopt;
    }
    const std::vector<Range> ranges = conjunctRanges();
    if (ranges.empty()) {
        return std::nullopt;
    }
    const Column* best = nullptr;
    std::size_t bestFrom = 0, bestTo = 0;
    const auto consider = [&](const Range& range) {
        const Column& c = columns[static_cast<std::size_t>(range.field)];
        std::size_t from = 0, to = 0;
        if (range.lo <= range.hi) {
            from = static_cast<std::size_t>(std::lower_bound(c.indexKeys.begin(), c.indexKeys.end(), range.lo) -
                                            c.indexKeys.begin());
            to = static_cast<std::size_t>(std::upper_bound(c.indexKeys.begin(), c.indexKeys.end(), range.hi) -
                                          c.indexKeys.begin());
        }
        if (best == nullptr || to - from < bestTo - bestFrom) {
            best = &c;
            bestFrom = from;
            bestTo = to;
        }
    };
    for (const Range& range : ranges) {
        if (columns[static_cast<std::size_t>(range.field)].indexValid) {
            consider(range);
        }
    }
    // When an index at hand already narrows to a sliver of the table, building another one (a sort of the
    // whole column) would cost more than it could save.
    if (best == nullptr || static_cast<long long>(bestTo - bestFrom) > live / 64) {
        for (const Range& range : ranges) {
            Column& c = columns[static_cast<std::size_t>(range.field)];
            if (!c.indexValid) {
                buildIndex(c);
                consider(range);
            }
        }
    }
    // Past a quarter of the table, putting the candidates back in order costs more than scanning in order.
    if (static_cast<long long>(bestTo - bestFrom) > live / 4) {
        return std::nullopt;
    }
    // Every candidate already satisfies the clauses on the index's own column; only the others need testing.
    std::vector<std::uint32_t> rows(best->indexRows.begin() + static_cast<std::ptrdiff_t>(bestFrom),
                                    best->indexRows.begin() + static_cast<std::ptrdiff_t>(bestTo));
    std::size_t n = keepIf(rows.data(), rows.size(), rows.data(), [&](std::uint32_t r) { return !deleted[r]; });
    for (const int conjunct : filter.conjuncts) {
        const CriteriaNode& node = filter.nodes[static_cast<std::size_t>(conjunct)];
        if (node.kind == CriteriaNode::Kind::Clause) {
            const Clause& c = filter.clauses[static_cast<std::size_t>(node.clause)];
            if (&columns[static_cast<std::size_t>(c.field)] == best && !c.isText && c.op != CompareOp::Ne) {
                continue;
            }
        }
        n = keepConjunct(conjunct, rows.data(), n, rows.data());
    }
    rows.resize(n);
    inOrder(rows);
    return rows;
}

// Puts rows back into the order of `order`: few by sorting their positions, many by marking them in a bitmap
// of positions and reading it back, which costs one bit per record of the table.
void RecordView::Impl::inOrder(std::vector<std::uint32_t>& rows)
{
    ensurePositions();
    if (rows.size() <= order.size() / 512) {
        for (std::uint32_t& r : rows) {
            r = positionInOrder[r];
        }
        std::sort(rows.begin(), rows.end());
        for (std::uint32_t& p : rows) {
            p = order[p];
        }
        return;
    }
    std::vector<std::uint64_t> marks((order.size() + 63) / 64);
    for (const std::uint32_t r : rows) {
        const std::uint32_t p = positionInOrder[r];
        marks[p >> 6] |= std::uint64_t{1} << (p & 63);
    }
    std::size_t k = 0;
    for (std::size_t w = 0; w < marks.size(); ++w) {
        for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1) {
            rows[k++] = order[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))];
        }
    }
}

} // namespace pursekin
