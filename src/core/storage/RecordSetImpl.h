// SPDX-License-Identifier: MIT
#pragma once

// The inside of RecordSet, shared by the files that implement it and by nothing else:
//   RecordSet.cpp        fields, records, position
//   RecordSetValues.cpp  converting values to and from the column cells
//   RecordSetFilter.cpp  compiling criteria and testing rows against them
//   RecordSetIndex.cpp   the column indexes: building them, keeping them through edits, finding rows with them
//   RecordSetSort.cpp    the sort order
// Small steps that run once per record (reading the current row, storing a cell, moving) stay inline here, so
// that splitting the files costs no call in a loop.

#include "common/Date.h"
#include "common/Money.h"
#include "common/Text.h"
#include "storage/Criteria.h"
#include "storage/RecordSet.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

namespace recordset {

inline constexpr std::uint32_t NoPosition = std::numeric_limits<std::uint32_t>::max();

// What a column holds for one record: null, or a number in the column's 64-bit form (money in ten-thousandths,
// dates as day serials, booleans as 0/1), or a text.
struct Cell
{
    bool null = true;
    std::int64_t number = 0;
    std::string text;
};

// Reads a criteria literal as the field reads a text given to SetText: returns why it does not fit, or nothing
// when `out` holds it.
std::optional<std::string> cellFromLiteral(std::string_view literal, const FieldInfo& field, Cell& out);

} // namespace recordset

// What stays true between any two calls on a record set (each step that changes one of these keeps the rest):
//
// Records. Row numbers count every record ever added, deleted or not; a row's cells sit at that number in every
// column (`numbers` or `texts`, and `nulls`). `deleted` marks the rows removed, and `live` counts the others.
//
// Order and view. `order` holds every live row exactly once, in the sort order made by the last SetSort
// (insertion order without one), followed by the rows added since, in the order they were added. Without a filter
// the view is `order`; with one it is `viewRows`: the rows that matched when the filter was last applied (by
// SetFilter or SetSort), plus those added since, less those deleted since, in the order of `order`. `pos` indexes the
// view. While `positionsValid`, `positionInOrder[order[i]] == i` for every i (AddNew keeps that true; Delete and
// sorting clear it, and it is rebuilt when next needed).
//
// Column indexes. A column has an index only while `indexValid`. Only number columns (every type but text) ever
// have one, and only a filter on a table of at least IndexMinRows live records builds one. While valid:
//   - `indexKeys` is in ascending order, and `indexRows[i]` is a row whose value is `indexKeys[i]`; among equal
//     keys the rows are in no particular order, so whoever reads them puts them back in view order (inOrder).
//   - Every live row with a value appears exactly once, under its current value. Null rows never appear (a null
//     matches no clause), so AddNew, whose record starts null, leaves the index as it is.
//   - A row deleted after the index was built may still appear, under the value it had; readers skip deleted
//     rows. Deleted rows never change, so such an entry never moves.
//   - Every change of a number cell goes through Impl::store, which moves the row to its new key (moveInIndex) or
//     drops the index. Past IndexEditsBeforeRebuild moves, or when a row is not found under its old key, the index
//     is dropped rather than kept or trusted, and the next filter that wants it builds it afresh.
// A dropped index has empty `indexKeys` and `indexRows` and `indexEdits` 0. Whether an index exists never changes
// which rows a filter gives or their order: selectByIndex and scan agree row for row.
struct RecordView::Impl
{
    struct Column
    {
        FieldInfo info;
        bool isText = false;
        std::vector<std::int64_t> numbers; // non-text fields
        std::vector<std::string> texts;    // text fields
        std::vector<std::uint8_t> nulls;

        // Rows with a value, ordered by value, so that an equality or range clause finds its candidates by binary
        // search; a Set moves its row within it, so that editing a record does not cost the next filter a sort of
        // the whole column. See the rules above.
        std::vector<std::int64_t> indexKeys;
        std::vector<std::uint32_t> indexRows;
        bool indexValid = false;
        int indexEdits = 0; ///< rows moved since the index was built
    };

    struct Clause
    {
        int field = 0;
        CompareOp op = CompareOp::Eq;
        bool isText = false;
        std::int64_t number = 0;
        std::string folded; // text literal, lower case
    };

    struct Filter
    {
        std::vector<Clause> clauses;
        std::vector<CriteriaNode> nodes;
        int root = -1;
        std::vector<int> conjuncts; // nodes that every matching row satisfies
    };

    struct ResolvedKey
    {
        int field = 0;
        bool descending = false;
    };

    struct Range
    {
        int field = 0;
        std::int64_t lo = std::numeric_limits<std::int64_t>::min();
        std::int64_t hi = std::numeric_limits<std::int64_t>::max();
    };

    std::vector<Column> columns;
    bool open = false;
    const std::uint64_t identity = nextIdentity();
    static std::uint64_t nextIdentity();

    // Change marks (TrackChanges): -1 while not tracking; otherwise fields below it mark the rows they change.
    int trackedFields = -1;
    std::vector<std::uint8_t> changed; // per row, while tracking
    std::uint64_t changeCount = 0;
    std::uint64_t edits = 0; // every change of a value, addition and deletion, tracked or not

    std::uint32_t rowCount = 0;
    long long live = 0;
    std::vector<std::uint8_t> deleted;

    std::vector<std::uint32_t> order; // every live row, in the sort order
    bool filtered = false;
    std::vector<std::uint32_t> viewRows; // the rows that passed the filter, in order; unused without a filter
    Filter filter;
    std::string filterText;
    std::vector<ResolvedKey> sortKeys;
    std::string sortText;

    std::size_t pos = 0;
    bool currentDeleted = false;

    // Row -> index in `order`: lets a filter that found its rows through an index put them back in sort order.
    std::vector<std::uint32_t> positionInOrder;
    bool positionsValid = false;

    // Tables below this size are scanned: building an index would cost more than it saves.
    static constexpr long long IndexMinRows = 2048;

    // Each move shifts the index behind it, so past a few moves (a loop renumbering or recategorising many
    // records) rebuilding it once, at the next filter that needs it, is the cheaper way.
    static constexpr int IndexEditsBeforeRebuild = 16;

    // --- records and position (inline: once per record) ------------------------------------------------------

    const std::vector<std::uint32_t>& view() const { return filtered ? viewRows : order; }

    void requireOpen() const
    {
        if (!open) {
            throw RecordSetError("The record set is not open.");
        }
    }

    std::uint32_t currentRow() const
    {
        requireOpen();
        if (currentDeleted) {
            throw RecordSetError("The current record has been deleted.");
        }
        const auto& v = view();
        if (pos >= v.size()) {
            throw RecordSetError("There is no current record (end of file).");
        }
        return v[pos];
    }

    int fieldIndex(std::string_view name) const
    {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (equalNoCase(columns[i].info.name, name)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    const Column& column(int index) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= columns.size()) {
            throw RecordSetError("The record set has no field number " + std::to_string(index) + ".");
        }
        return columns[static_cast<std::size_t>(index)];
    }

    int requireField(std::string_view name) const
    {
        const int i = fieldIndex(name);
        if (i < 0) {
            throw RecordSetError("The record set has no field \"" + std::string(name) + "\".");
        }
        return i;
    }

    Value valueAt(const Column& c, std::uint32_t row) const
    {
        if (c.nulls[row]) {
            return {};
        }
        switch (c.info.type) {
        case FieldType::Integer:
        case FieldType::BigInt:
            return Value(c.numbers[row]);
        case FieldType::Currency:
            return Value(Money::fromRaw(c.numbers[row]));
        case FieldType::Date:
            return Value(Date::fromSerial(static_cast<std::int32_t>(c.numbers[row])));
        case FieldType::Boolean:
            return Value(c.numbers[row] != 0);
        case FieldType::Text:
            return Value(c.texts[row]);
        }
        return {};
    }

    // The one way a cell changes, keeping the column's index true to it.
    void store(int index, std::uint32_t row, recordset::Cell& cell)
    {
        Column& c = columns[static_cast<std::size_t>(index)];
        if (c.isText) {
            c.nulls[row] = cell.null ? 1 : 0;
            c.texts[row] = cell.null ? std::string() : std::move(cell.text);
            markChanged(index, row);
            return;
        }
        const std::int64_t number = cell.null ? 0 : cell.number;
        // Tables write back the value they hold (Modified flags, unchanged fields of an edited record); that must
        // not cost the column its index.
        if ((c.nulls[row] != 0) == cell.null && c.numbers[row] == number) {
            return;
        }
        if (c.indexValid) {
            moveInIndex(c, row, c.nulls[row] == 0, c.numbers[row], !cell.null, number);
        }
        c.nulls[row] = cell.null ? 1 : 0;
        c.numbers[row] = number;
        markChanged(index, row);
    }

    void markChanged(int index, std::uint32_t row)
    {
        ++edits;
        if (index < trackedFields) {
            changed[row] = 1;
            ++changeCount;
        }
    }

    void moveTo(std::size_t p)
    {
        currentDeleted = false;
        pos = std::min(p, view().size());
    }

    // Copies the rows of src[0..n) that satisfy `pred` to dst, keeping their order; dst may be src.
    template <class Pred>
    static std::size_t keepIf(const std::uint32_t* src, std::size_t n, std::uint32_t* dst, Pred pred)
    {
        std::size_t k = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t r = src[i];
            dst[k] = r;
            k += pred(r) ? 1 : 0;
        }
        return k;
    }

    // --- filter (RecordSetFilter.cpp) -------------------------------------------------------------------------

    // Inline where a loop in the same file calls them once per row; each is defined in the one file that uses it.
    Filter compile(std::string_view text) const;
    inline bool clauseHolds(const Clause& c, std::uint32_t row) const;
    bool nodeHolds(int nodeIndex, std::uint32_t row) const;
    template <class Cmp>
    std::size_t keepNumbers(const Column& col, const std::uint32_t* src, std::size_t n, std::uint32_t* dst,
                            Cmp cmp) const;
    std::size_t keepConjunct(int nodeIndex, const std::uint32_t* src, std::size_t n, std::uint32_t* dst) const;
    std::vector<std::uint32_t> scan() const;
    std::vector<std::uint32_t> select();
    void applyFilter();

    // --- indexes (RecordSetIndex.cpp) -------------------------------------------------------------------------

    static void dropIndex(Column& c);
    static void moveInIndex(Column& c, std::uint32_t row, bool hadValue, std::int64_t oldKey, bool hasValue,
                            std::int64_t newKey);
    void buildIndex(Column& c) const;
    void ensurePositions();
    std::vector<Range> conjunctRanges() const;
    std::optional<std::vector<std::uint32_t>> selectByIndex();
    void inOrder(std::vector<std::uint32_t>& rows);

    // --- sort (RecordSetSort.cpp) -----------------------------------------------------------------------------

    void sortOrder();
    inline int compareKey(const ResolvedKey& key, std::uint32_t a, std::uint32_t b) const;
    void sortRun(std::size_t from, std::size_t to, std::size_t k);
    void sortNumbers(std::size_t from, std::size_t to, const ResolvedKey& key);
    void sortTexts(std::size_t from, std::size_t to, const ResolvedKey& key);
};

} // namespace pursekin
