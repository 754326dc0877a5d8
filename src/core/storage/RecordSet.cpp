// SPDX-License-Identifier: MIT
#include "storage/RecordSet.h"

#include "common/Cp1252.h"
#include "common/Text.h"
#include "storage/Criteria.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace pursekin {

namespace {

constexpr std::uint32_t NoPosition = std::numeric_limits<std::uint32_t>::max();

enum class WholeRead
{
    Ok,
    NotWhole,
    OutOfRange
};

// Optional sign and decimal digits only: "1,234" or "12.0" in a whole-number field is a data fault, not a number.
WholeRead readWhole(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size()) {
        return WholeRead::NotWhole;
    }
    __int128 mag = 0;
    bool tooBig = false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return WholeRead::NotWhole;
        }
        if (!tooBig) {
            mag = mag * 10 + (s[i] - '0');
            tooBig = mag > (static_cast<__int128>(1) << 64);
        }
    }
    const __int128 v = negative ? -mag : mag;
    if (tooBig || v < lo || v > hi) {
        return WholeRead::OutOfRange;
    }
    out = static_cast<std::int64_t>(v);
    return WholeRead::Ok;
}

// What a column holds for one record: null, or a number in the column's 64-bit form (money in ten-thousandths,
// dates as day serials, booleans as 0/1), or a text.
struct Cell
{
    bool null = true;
    std::int64_t number = 0;
    std::string text;
};

std::pair<std::int64_t, std::int64_t> wholeRange(FieldType type)
{
    if (type == FieldType::Integer) {
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    }
    return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
}

const char* rangeName(FieldType type)
{
    return type == FieldType::Integer ? "it is outside the range of a 32-bit whole number"
                                      : "it is outside the range of a 64-bit whole number";
}

// Each returns why the value does not fit, or nothing when `out` holds it.
std::optional<std::string> cellFromText(std::string_view raw, const FieldInfo& field, Cell& out)
{
    if (field.type == FieldType::Text) {
        if (field.definedSize > 0 && utf8Length(raw) > static_cast<std::size_t>(field.definedSize)) {
            return "it is longer than the " + std::to_string(field.definedSize) + " characters the field holds";
        }
        out.null = false;
        out.text.assign(raw);
        return std::nullopt;
    }
    const std::string_view s = trimBlanks(raw, Blanks::SpacesAndTabs);
    if (s.empty()) {
        out.null = true;
        out.number = 0;
        return std::nullopt;
    }
    out.null = false;
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::BigInt: {
        const auto [lo, hi] = wholeRange(field.type);
        switch (readWhole(s, lo, hi, out.number)) {
        case WholeRead::Ok:
            return std::nullopt;
        case WholeRead::NotWhole:
            return "it is not a whole number";
        case WholeRead::OutOfRange:
            return rangeName(field.type);
        }
        break;
    }
    case FieldType::Currency:
        if (const auto m = Money::parse(s)) {
            out.number = m->raw();
            return std::nullopt;
        }
        return "it is not an amount of money";
    case FieldType::Date:
        if (const auto d = Date::parse(s)) {
            out.number = d->serial();
            return std::nullopt;
        }
        return "it is not a date written month/day/year";
    case FieldType::Boolean: {
        if (equalNoCase(s, "true") || equalNoCase(s, "false")) {
            out.number = equalNoCase(s, "true") ? 1 : 0;
            return std::nullopt;
        }
        std::int64_t whole = 0;
        if (readWhole(s, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), whole) ==
            WholeRead::Ok) {
            out.number = whole != 0 ? 1 : 0;
            return std::nullopt;
        }
        if (const auto m = Money::parse(s)) {
            out.number = m->raw() != 0 ? 1 : 0;
            return std::nullopt;
        }
        return "it is neither True, False nor a number";
    }
    case FieldType::Text:
        break;
    }
    return "the field's type is unknown";
}

std::optional<std::string> cellFromValue(const Value& value, const FieldInfo& field, Cell& out)
{
    const auto& v = value.variant();
    if (std::holds_alternative<std::monostate>(v)) {
        out.null = true;
        out.number = 0;
        out.text.clear();
        return std::nullopt;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        return cellFromText(*s, field, out);
    }
    if (field.type == FieldType::Text) {
        return cellFromText(value.toText(), field, out);
    }
    out.null = false;
    const bool whole = field.type == FieldType::Integer || field.type == FieldType::BigInt;
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        if (whole) {
            const auto [lo, hi] = wholeRange(field.type);
            if (*i < lo || *i > hi) {
                return rangeName(field.type);
            }
            out.number = *i;
            return std::nullopt;
        }
        if (field.type == FieldType::Currency) {
            std::int64_t raw = 0;
            if (__builtin_mul_overflow(*i, Money::Scale, &raw)) {
                return "it is outside the range of money";
            }
            out.number = raw;
            return std::nullopt;
        }
        if (field.type == FieldType::Boolean) {
            out.number = *i != 0 ? 1 : 0;
            return std::nullopt;
        }
        return "a number is not a date";
    }
    if (const auto* m = std::get_if<Money>(&v)) {
        if (whole) {
            if (m->raw() % Money::Scale != 0) {
                return "it is not a whole number";
            }
            const std::int64_t units = m->raw() / Money::Scale;
            const auto [lo, hi] = wholeRange(field.type);
            if (units < lo || units > hi) {
                return rangeName(field.type);
            }
            out.number = units;
            return std::nullopt;
        }
        if (field.type == FieldType::Currency) {
            out.number = m->raw();
            return std::nullopt;
        }
        if (field.type == FieldType::Boolean) {
            out.number = m->raw() != 0 ? 1 : 0;
            return std::nullopt;
        }
        return "an amount of money is not a date";
    }
    if (const auto* d = std::get_if<Date>(&v)) {
        if (field.type == FieldType::Date) {
            out.number = d->serial();
            return std::nullopt;
        }
        return "a date is not a number";
    }
    const bool b = std::get<bool>(v);
    if (whole || field.type == FieldType::Boolean) {
        out.number = b ? 1 : 0;
        return std::nullopt;
    }
    return field.type == FieldType::Currency ? "True or False is not an amount of money"
                                             : "True or False is not a date";
}

[[noreturn]] void refuse(const FieldInfo& field, std::string_view text, const std::string& why)
{
    throw RecordSetError("The field \"" + field.name + "\" cannot take \"" + std::string(text) + "\": " + why + ".");
}

} // namespace

bool isKnownFieldType(int code)
{
    switch (code) {
    case 3:
    case 6:
    case 7:
    case 11:
    case 20:
    case 200:
        return true;
    default:
        return false;
    }
}

std::string Value::toText() const
{
    struct Visitor
    {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(Money v) const { return v.toText(); }
        std::string operator()(Date v) const { return v.toText(); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, v_);
}

std::string quoteCriteriaValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (const char c : text) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    out += '\'';
    return out;
}

struct RecordSet::Impl
{
    struct Column
    {
        FieldInfo info;
        bool isText = false;
        std::vector<std::int64_t> numbers; // non-text fields
        std::vector<std::string> texts;    // text fields
        std::vector<std::uint8_t> nulls;

        // Rows with a value, ordered by value: lets an equality or range clause find its candidates by binary
        // search. Null rows are left out (a null matches no clause), so AddNew leaves the index intact; deleted rows
        // stay in it and are skipped when read. A Set moves its row within the index, so that editing a record
        // does not cost the next filter a sort of the whole column; a run of many Sets drops it instead.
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

    std::vector<Column> columns;
    bool open = false;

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

    void store(int index, std::uint32_t row, Cell& cell)
    {
        Column& c = columns[static_cast<std::size_t>(index)];
        if (c.isText) {
            c.nulls[row] = cell.null ? 1 : 0;
            c.texts[row] = cell.null ? std::string() : std::move(cell.text);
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
    }

    static void dropIndex(Column& c)
    {
        if (c.indexValid) {
            c.indexValid = false;
            c.indexKeys.clear();
            c.indexRows.clear();
        }
        c.indexEdits = 0;
    }

    // Each move shifts the index behind it, so past a few moves (a loop renumbering or recategorising many
    // records) rebuilding it once, at the next filter that needs it, is the cheaper way.
    static constexpr int IndexEditsBeforeRebuild = 16;

    static void moveInIndex(Column& c, std::uint32_t row, bool hadValue, std::int64_t oldKey, bool hasValue,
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

    // --- filter ---------------------------------------------------------------------------------------------

    Filter compile(std::string_view text) const
    {
        ParsedCriteria parsed = parseCriteria(text);
        Filter f;
        f.nodes = std::move(parsed.nodes);
        f.root = parsed.root;
        for (const CriteriaClause& pc : parsed.clauses) {
            const int index = fieldIndex(pc.field);
            if (index < 0) {
                throw CriteriaError("The filter \"" + std::string(text) + "\" names the field \"" + pc.field +
                                    "\", which the record set does not have.");
            }
            const FieldInfo& info = columns[static_cast<std::size_t>(index)].info;
            Clause c;
            c.field = index;
            c.op = pc.op;
            c.isText = info.type == FieldType::Text;
            if (c.isText) {
                c.folded = foldCase(pc.literal);
            } else {
                Cell cell;
                const FieldInfo unlimited{info.name, info.type, 0};
                if (const auto why = cellFromText(pc.literal, unlimited, cell)) {
                    throw CriteriaError("The filter \"" + std::string(text) + "\" compares " + info.name + " with \"" +
                                        pc.literal + "\", but " + *why + ".");
                }
                if (cell.null) {
                    throw CriteriaError("The filter \"" + std::string(text) + "\" compares " + info.name +
                                        " with an empty value.");
                }
                c.number = cell.number;
            }
            f.clauses.push_back(std::move(c));
        }
        const CriteriaNode& root = f.nodes[static_cast<std::size_t>(f.root)];
        if (root.kind == CriteriaNode::Kind::And) {
            f.conjuncts = root.children;
        } else {
            f.conjuncts = {f.root};
        }
        return f;
    }

    bool clauseHolds(const Clause& c, std::uint32_t row) const
    {
        const Column& col = columns[static_cast<std::size_t>(c.field)];
        if (col.nulls[row]) {
            return false;
        }
        int cmp;
        if (c.isText) {
            if (c.op == CompareOp::Eq || c.op == CompareOp::Ne) {
                return equalNoCase(col.texts[row], c.folded) == (c.op == CompareOp::Eq);
            }
            cmp = compareNoCase(col.texts[row], c.folded);
        } else {
            const std::int64_t v = col.numbers[row];
            cmp = v < c.number ? -1 : (v > c.number ? 1 : 0);
        }
        switch (c.op) {
        case CompareOp::Eq:
            return cmp == 0;
        case CompareOp::Ne:
            return cmp != 0;
        case CompareOp::Lt:
            return cmp < 0;
        case CompareOp::Le:
            return cmp <= 0;
        case CompareOp::Gt:
            return cmp > 0;
        case CompareOp::Ge:
            return cmp >= 0;
        }
        return false;
    }

    bool nodeHolds(int nodeIndex, std::uint32_t row) const
    {
        const CriteriaNode& n = filter.nodes[static_cast<std::size_t>(nodeIndex)];
        switch (n.kind) {
        case CriteriaNode::Kind::Clause:
            return clauseHolds(filter.clauses[static_cast<std::size_t>(n.clause)], row);
        case CriteriaNode::Kind::And:
            return std::all_of(n.children.begin(), n.children.end(), [&](int ch) { return nodeHolds(ch, row); });
        case CriteriaNode::Kind::Or:
            return std::any_of(n.children.begin(), n.children.end(), [&](int ch) { return nodeHolds(ch, row); });
        }
        return false;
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

    template <class Cmp>
    std::size_t keepNumbers(const Column& col, const std::uint32_t* src, std::size_t n, std::uint32_t* dst,
                            Cmp cmp) const
    {
        const std::int64_t* values = col.numbers.data();
        const std::uint8_t* nulls = col.nulls.data();
        return keepIf(src, n, dst, [&](std::uint32_t r) { return (nulls[r] == 0) & cmp(values[r]); });
    }

    // One conjunct over a run of rows; a lone clause on a number column gets a loop of its own, since that is
    // where whole-table scans spend their time.
    std::size_t keepConjunct(int nodeIndex, const std::uint32_t* src, std::size_t n, std::uint32_t* dst) const
    {
        const CriteriaNode& node = filter.nodes[static_cast<std::size_t>(nodeIndex)];
        if (node.kind == CriteriaNode::Kind::Clause) {
            const Clause& c = filter.clauses[static_cast<std::size_t>(node.clause)];
            if (!c.isText) {
                const Column& col = columns[static_cast<std::size_t>(c.field)];
                const std::int64_t x = c.number;
                switch (c.op) {
                case CompareOp::Eq:
                    return keepNumbers(col, src, n, dst, [x](std::int64_t v) { return v == x; });
                case CompareOp::Ne:
                    return keepNumbers(col, src, n, dst, [x](std::int64_t v) { return v != x; });
                case CompareOp::Lt:
                    return keepNumbers(col, src, n, dst, [x](std::int64_t v) { return v < x; });
                case CompareOp::Le:
                    return keepNumbers(col, src, n, dst, [x](std::int64_t v) { return v <= x; });
                case CompareOp::Gt:
                    return keepNumbers(col, src, n, dst, [x](std::int64_t v) { return v > x; });
                case CompareOp::Ge:
                    return keepNumbers(col, src, n, dst, [x](std::int64_t v) { return v >= x; });
                }
            }
            return keepIf(src, n, dst, [&](std::uint32_t r) { return clauseHolds(c, r); });
        }
        return keepIf(src, n, dst, [&](std::uint32_t r) { return nodeHolds(nodeIndex, r); });
    }

    std::vector<std::uint32_t> scan() const
    {
        std::vector<std::uint32_t> out(order.size());
        std::size_t n = order.size();
        const std::uint32_t* src = order.data();
        for (const int conjunct : filter.conjuncts) {
            n = keepConjunct(conjunct, src, n, out.data());
            src = out.data();
        }
        out.resize(n);
        return out;
    }

    std::vector<std::uint32_t> select()
    {
        if (auto viaIndex = selectByIndex()) {
            return std::move(*viaIndex);
        }
        return scan();
    }

    void applyFilter()
    {
        if (filtered) {
            viewRows = select();
        }
    }

    // --- indexes ------------------------------------------------------------------------------------------

    void buildIndex(Column& c) const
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

    void ensurePositions()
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

    struct Range
    {
        int field = 0;
        std::int64_t lo = std::numeric_limits<std::int64_t>::min();
        std::int64_t hi = std::numeric_limits<std::int64_t>::max();
    };

    // The value ranges that the conjunction's number clauses demand, one per field; <> narrows nothing.
    std::vector<Range> conjunctRanges() const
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
    std::optional<std::vector<std::uint32_t>> selectByIndex()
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
    void inOrder(std::vector<std::uint32_t>& rows)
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

    // --- sort -------------------------------------------------------------------------------------------------

    void sortOrder()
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

    int compareKey(const ResolvedKey& key, std::uint32_t a, std::uint32_t b) const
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
    void sortRun(std::size_t from, std::size_t to, std::size_t k)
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

    void sortNumbers(std::size_t from, std::size_t to, const ResolvedKey& key)
    {
        const Column& c = columns[static_cast<std::size_t>(key.field)];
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
    void sortTexts(std::size_t from, std::size_t to, const ResolvedKey& key)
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

    // --- position -----------------------------------------------------------------------------------------

    void moveTo(std::size_t p)
    {
        currentDeleted = false;
        pos = std::min(p, view().size());
    }
};

RecordSet::Ptr RecordSet::create()
{
    return std::make_shared<RecordSet>();
}

RecordSet::RecordSet() : d(std::make_unique<Impl>()) {}
RecordSet::~RecordSet() = default;

void RecordSet::AppendField(std::string name, FieldType type, int definedSize)
{
    if (d->open) {
        throw RecordSetError("The field \"" + name + "\" cannot be added: the record set is already open.");
    }
    if (name.empty()) {
        throw RecordSetError("A field needs a name.");
    }
    if (!isKnownFieldType(static_cast<int>(type))) {
        throw RecordSetError("The field \"" + name + "\" has the unknown type code " +
                             std::to_string(static_cast<int>(type)) + ".");
    }
    if (d->fieldIndex(name) >= 0) {
        throw RecordSetError("The record set already has a field \"" + name + "\".");
    }
    Impl::Column c;
    c.info = FieldInfo{std::move(name), type, definedSize};
    c.isText = type == FieldType::Text;
    d->columns.push_back(std::move(c));
}

void RecordSet::Open()
{
    if (d->open) {
        throw RecordSetError("The record set is already open.");
    }
    d->open = true;
}

bool RecordSet::IsOpen() const
{
    return d->open;
}
int RecordSet::FieldCount() const
{
    return static_cast<int>(d->columns.size());
}
const FieldInfo& RecordSet::Field(int index) const
{
    return d->column(index).info;
}
int RecordSet::FieldIndex(std::string_view name) const
{
    return d->fieldIndex(name);
}

void RecordSet::Reserve(long long records)
{
    const auto n = static_cast<std::size_t>(std::clamp<long long>(records, 0, NoPosition - 1));
    for (Impl::Column& c : d->columns) {
        if (c.isText) {
            c.texts.reserve(n);
        } else {
            c.numbers.reserve(n);
        }
        c.nulls.reserve(n);
    }
    d->deleted.reserve(n);
    d->order.reserve(n);
}

void RecordSet::AddNew()
{
    d->requireOpen();
    if (d->rowCount == NoPosition - 1) {
        throw RecordSetError("The record set cannot hold more records.");
    }
    const std::uint32_t row = d->rowCount++;
    for (Impl::Column& c : d->columns) {
        if (c.isText) {
            c.texts.emplace_back();
        } else {
            c.numbers.push_back(0);
        }
        c.nulls.push_back(1);
    }
    d->deleted.push_back(0);
    ++d->live;
    d->order.push_back(row);
    if (d->positionsValid) {
        d->positionInOrder.push_back(static_cast<std::uint32_t>(d->order.size() - 1));
    }
    if (d->filtered) {
        d->viewRows.push_back(row);
    }
    d->moveTo(d->view().size() - 1);
}

void RecordSet::Delete()
{
    const std::uint32_t row = d->currentRow();
    d->deleted[row] = 1;
    --d->live;
    if (d->filtered) {
        d->viewRows.erase(d->viewRows.begin() + static_cast<std::ptrdiff_t>(d->pos));
        const auto at = d->positionsValid ? d->order.begin() + d->positionInOrder[row]
                                          : std::find(d->order.begin(), d->order.end(), row);
        d->order.erase(at);
    } else {
        d->order.erase(d->order.begin() + static_cast<std::ptrdiff_t>(d->pos));
    }
    d->positionsValid = false;
    d->currentDeleted = true;
}

Value RecordSet::Get(std::string_view field) const
{
    return Get(d->requireField(field));
}

Value RecordSet::Get(int index) const
{
    const Impl::Column& c = d->column(index);
    return d->valueAt(c, d->currentRow());
}

void RecordSet::Set(std::string_view field, const Value& value)
{
    Set(d->requireField(field), value);
}

void RecordSet::Set(int index, const Value& value)
{
    const Impl::Column& c = d->column(index);
    const std::uint32_t row = d->currentRow();
    Cell cell;
    if (const auto why = cellFromValue(value, c.info, cell)) {
        refuse(c.info, value.toText(), *why);
    }
    d->store(index, row, cell);
}

void RecordSet::SetText(int index, std::string_view text)
{
    const Impl::Column& c = d->column(index);
    const std::uint32_t row = d->currentRow();
    Cell cell;
    if (const auto why = cellFromText(text, c.info, cell)) {
        refuse(c.info, text, *why);
    }
    d->store(index, row, cell);
}

namespace {

// The longest text a number, amount, date or boolean takes.
constexpr std::size_t MaxCellText = std::max({std::size_t{24}, Money::MaxTextLength, Date::MaxTextLength});

// Writes the text form of a non-text cell at `first` (room for MaxCellText) and returns its end.
char* cellChars(FieldType type, std::int64_t number, char* first)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt:
        return std::to_chars(first, first + MaxCellText, number).ptr;
    case FieldType::Currency:
        return Money::fromRaw(number).toChars(first);
    case FieldType::Date:
        return Date::fromSerial(static_cast<std::int32_t>(number)).toChars(first);
    case FieldType::Boolean: {
        const std::string_view text = number != 0 ? "True" : "False";
        return std::copy(text.begin(), text.end(), first);
    }
    case FieldType::Text:
        break;
    }
    return first;
}

} // namespace

void RecordSet::AppendText(int index, std::string& out) const
{
    const Impl::Column& c = d->column(index);
    const std::uint32_t row = d->currentRow();
    if (c.nulls[row]) {
        return;
    }
    if (c.isText) {
        out += c.texts[row];
        return;
    }
    char text[MaxCellText];
    out.append(text, static_cast<std::size_t>(cellChars(c.info.type, c.numbers[row], text) - text));
}

void RecordSet::AppendRecordText(const std::vector<int>& fields, char separator, std::string& out) const
{
    const std::uint32_t row = d->currentRow();
    // Numbers gather in a local buffer and reach `out` in one append per run between texts.
    char buffer[512];
    char* p = buffer;
    bool first = true;
    for (const int index : fields) {
        const Impl::Column& c = d->column(index);
        if (static_cast<std::size_t>(buffer + sizeof buffer - p) < MaxCellText + 1) {
            out.append(buffer, static_cast<std::size_t>(p - buffer));
            p = buffer;
        }
        if (!first) {
            *p++ = separator;
        }
        first = false;
        if (c.nulls[row]) {
            continue;
        }
        if (c.isText) {
            out.append(buffer, static_cast<std::size_t>(p - buffer));
            p = buffer;
            out += c.texts[row];
        } else {
            p = cellChars(c.info.type, c.numbers[row], p);
        }
    }
    out.append(buffer, static_cast<std::size_t>(p - buffer));
}

namespace {

// Converts what a field holds to another type for the typed reads; a null arrives as a null cell.
Cell readAs(const Value& v, const FieldInfo& source, FieldType type)
{
    Cell cell;
    const FieldInfo target{source.name, type, 0};
    if (const auto why = cellFromValue(v, target, cell)) {
        refuse(source, v.toText(), *why);
    }
    return cell;
}

} // namespace

std::int64_t RecordSet::GetInt(std::string_view field) const
{
    const int i = d->requireField(field);
    return readAs(Get(i), d->column(i).info, FieldType::BigInt).number;
}

Money RecordSet::GetMoney(std::string_view field) const
{
    const int i = d->requireField(field);
    return Money::fromRaw(readAs(Get(i), d->column(i).info, FieldType::Currency).number);
}

Date RecordSet::GetDate(std::string_view field) const
{
    const int i = d->requireField(field);
    return Date::fromSerial(static_cast<std::int32_t>(readAs(Get(i), d->column(i).info, FieldType::Date).number));
}

bool RecordSet::GetBool(std::string_view field) const
{
    const int i = d->requireField(field);
    return readAs(Get(i), d->column(i).info, FieldType::Boolean).number != 0;
}

std::string RecordSet::GetText(std::string_view field) const
{
    return Get(field).toText();
}

bool RecordSet::IsNull(std::string_view field) const
{
    const int i = d->requireField(field);
    return d->column(i).nulls[d->currentRow()] != 0;
}

void RecordSet::SetFilter(std::string_view criteria)
{
    d->requireOpen();
    if (trimBlanks(criteria, Blanks::SpacesAndTabs).empty()) {
        ClearFilter();
        return;
    }
    Impl::Filter compiled = d->compile(criteria);
    d->filter = std::move(compiled);
    d->filterText = std::string(criteria);
    d->filtered = true;
    d->applyFilter();
    d->moveTo(0);
}

void RecordSet::ClearFilter()
{
    d->filtered = false;
    d->filter = {};
    d->filterText.clear();
    d->viewRows = {};
    d->moveTo(0);
}

const std::string& RecordSet::Filter() const
{
    return d->filterText;
}

void RecordSet::SetSort(std::string_view keys)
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

const std::string& RecordSet::Sort() const
{
    return d->sortText;
}

void RecordSet::MoveFirst()
{
    d->requireOpen();
    d->moveTo(0);
}

void RecordSet::MoveNext()
{
    d->requireOpen();
    if (d->currentDeleted) {
        // The record after the deleted one already sits at the current position.
        d->currentDeleted = false;
        return;
    }
    d->moveTo(d->pos + 1);
}

void RecordSet::MoveLast()
{
    d->requireOpen();
    const std::size_t n = d->view().size();
    d->moveTo(n == 0 ? 0 : n - 1);
}

void RecordSet::Move(long long n)
{
    d->requireOpen();
    if (n == 0) {
        return;
    }
    const long long size = static_cast<long long>(d->view().size());
    long long target = static_cast<long long>(d->pos) + n;
    if (d->currentDeleted && n > 0) {
        --target; // the deleted record sat just before the current position
    }
    d->moveTo(target < 0 || target >= size ? static_cast<std::size_t>(size) : static_cast<std::size_t>(target));
}

bool RecordSet::Eof() const
{
    return !d->currentDeleted && d->pos >= d->view().size();
}

long long RecordSet::RecordCount() const
{
    return static_cast<long long>(d->view().size());
}

long long RecordSet::AbsolutePosition() const
{
    return static_cast<long long>(d->pos);
}

long long RecordSet::LiveRowCount() const
{
    return d->live;
}

} // namespace pursekin
