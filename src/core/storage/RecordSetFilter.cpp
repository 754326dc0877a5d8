// SPDX-License-Identifier: MIT
// Criteria: compiled against the fields once, then tested row by row, a whole run of rows per clause.
#include "storage/RecordSetImpl.h"

namespace pursekin {

using recordset::Cell;

std::string quoteCriteriaValue(std::string_view text)
{
    std::string out;
    // The reserve covers the text plus its two outer quotes; each inner quote adds one more byte.
    // E.g. it's becomes 'it''s'.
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

RecordView::Impl::Filter RecordView::Impl::compile(std::string_view text) const
{
    // Field names are resolved and literals converted once here, so row tests compare only
    // integers or folded text. Nothing is stored until the whole text compiles.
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
            // The literal is case-folded once, and rows are compared to it with the no-case
            // helpers.
            c.folded = foldCase(pc.literal);
        } else {
            Cell cell;
            // A copy of the field with definedSize 0 lets the literal convert without the field's
            // size limit.
            const FieldInfo unlimited{info.name, info.type, 0};
            if (const auto why = recordset::cellFromLiteral(pc.literal, unlimited, cell)) {
                throw CriteriaError("The filter \"" + std::string(text) + "\" compares " + info.name + " with \"" +
                                    pc.literal + "\", but " + *why + ".");
            }
            // An empty literal is refused outright, since a null matches no clause and the filter
            // would be meaningless.
            if (cell.null) {
                throw CriteriaError("The filter \"" + std::string(text) + "\" compares " + info.name +
                                    " with an empty value.");
            }
            // Every non-text type is held as a 64-bit integer, so one integer comparison serves
            // all of them.
            c.number = cell.number;
        }
        f.clauses.push_back(std::move(c));
    }
    const CriteriaNode& root = f.nodes[static_cast<std::size_t>(f.root)];
    // A top-level And splits into conjuncts that scan applies one after another, each narrowing
    // the rows; anything else is a single conjunct. E.g. "A=1 and (B=2 or C=3)" gives two
    // conjuncts.
    if (root.kind == CriteriaNode::Kind::And) {
        f.conjuncts = root.children;
    } else {
        f.conjuncts = {f.root};
    }
    return f;
}

bool RecordView::Impl::clauseHolds(const Clause& c, std::uint32_t row) const
{
    const Column& col = columns[static_cast<std::size_t>(c.field)];
    // A null cell fails every operator, including <>.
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

bool RecordView::Impl::nodeHolds(int nodeIndex, std::uint32_t row) const
{
    const CriteriaNode& n = filter.nodes[static_cast<std::size_t>(nodeIndex)];
    switch (n.kind) {
    case CriteriaNode::Kind::Clause:
        return clauseHolds(filter.clauses[static_cast<std::size_t>(n.clause)], row);
    case CriteriaNode::Kind::And:
        // all_of and any_of stop at the first deciding child.
        return std::all_of(n.children.begin(), n.children.end(), [&](int ch) { return nodeHolds(ch, row); });
    case CriteriaNode::Kind::Or:
        return std::any_of(n.children.begin(), n.children.end(), [&](int ch) { return nodeHolds(ch, row); });
    }
    return false;
}

template <class Cmp>
std::size_t RecordView::Impl::keepNumbers(const Column& col, const std::uint32_t* src, std::size_t n,
                                          std::uint32_t* dst, Cmp cmp) const
{
    const std::int64_t* values = col.numbers.data();
    const std::uint8_t* nulls = col.nulls.data();
    // The bitwise & evaluates both tests without a branch, which keeps the loop tight.
    return keepIf(src, n, dst, [&](std::uint32_t r) { return (nulls[r] == 0) & cmp(values[r]); });
}

// One conjunct over a run of rows; a lone clause on a number column gets a loop of its own, since that is
// where whole-table scans spend their time.
std::size_t RecordView::Impl::keepConjunct(int nodeIndex, const std::uint32_t* src, std::size_t n,
                                           std::uint32_t* dst) const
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

std::vector<std::uint32_t> RecordView::Impl::scan() const
{
    // out is sized for every row up front. The first pass reads from order, and later passes read
    // and write out itself, relying on keepIf writing each kept key no later than where it was
    // read. Survivors keep the current sort order.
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

std::vector<std::uint32_t> RecordView::Impl::select()
{
    // A result from selectByIndex is used as is; otherwise every row in order is tested.
    if (auto viaIndex = selectByIndex()) {
        return std::move(*viaIndex);
    }
    return scan();
}

void RecordView::Impl::applyFilter()
{
    // Unfiltered, viewRows is left alone; ClearFilter empties it.
    if (filtered) {
        viewRows = select();
    }
}

void RecordView::SetFilter(std::string_view criteria)
{
    d->requireOpen();
    // A text of only spaces and tabs clears the filter rather than failing to parse.
    if (trimBlanks(criteria, Blanks::SpacesAndTabs).empty()) {
        ClearFilter();
        return;
    }
    // Compiling before any assignment means a CriteriaError leaves the previous filter, its text
    // and its rows in force.
    Impl::Filter compiled = d->compile(criteria);
    d->filter = std::move(compiled);
    d->filterText = std::string(criteria);
    d->filtered = true;
    d->applyFilter();
    d->moveTo(0);
}

void RecordView::ClearFilter()
{
    // No requireOpen check here, so clearing also works on a record set that is not open.
    d->filtered = false;
    d->filter = {};
    d->filterText.clear();
    d->viewRows = {};
    d->moveTo(0);
}

const std::string& RecordView::Filter() const
{
    return d->filterText;
}

} // namespace pursekin
