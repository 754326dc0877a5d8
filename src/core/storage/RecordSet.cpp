// SPDX-License-Identifier: MIT
// Fields, records and the position; the rest of the record set is in the files RecordSetImpl.h lists.
#include "storage/RecordSetImpl.h"

#include <algorithm>
#include <atomic>

namespace pursekin {

using recordset::NoPosition;

RecordSet::Ptr RecordSet::create()
{
    return std::make_shared<RecordSet>();
}

std::uint64_t RecordView::Impl::nextIdentity()
{
    static std::atomic<std::uint64_t> next{1};
    // Each call returns a different number, the first being 1. Relaxed ordering is enough because
    // only uniqueness matters, not ordering against other memory.
    return next.fetch_add(1, std::memory_order_relaxed);
}

RecordView::RecordView() : d(std::make_unique<Impl>()) {}
RecordView::~RecordView() = default;
RecordSet::RecordSet() = default;
RecordSet::~RecordSet() = default;

void RecordSet::AppendField(std::string name, FieldType type, int definedSize)
{
    // The checks run in this order: already open, empty name, unknown type code, duplicate name.
    // fieldIndex ignores case, so "Amt" after "amt" is a duplicate.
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
    // The text flag is cached so per-row loops choose between texts and numbers without comparing
    // types.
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

bool RecordView::IsOpen() const
{
    return d->open;
}
int RecordView::FieldCount() const
{
    return static_cast<int>(d->columns.size());
}
const FieldInfo& RecordView::Field(int index) const
{
    return d->column(index).info;
}
int RecordView::FieldIndex(std::string_view name) const
{
    return d->fieldIndex(name);
}

void RecordSet::Reserve(long long records)
{
    // A negative count becomes 0, and the upper bound is the most records AddNew allows. Only
    // capacity changes, so this also works before Open and never changes the record count.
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
    // Row keys are 32-bit, and rowCount stops at NoPosition - 1, so a key handed out never reaches
    // that value.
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
        // Every column gets an empty cell flagged null, so a new record reads as all null until
        // Set fills it.
        c.nulls.push_back(1);
    }
    d->deleted.push_back(0);
    ++d->edits;
    // A negative trackedFields means tracking is off. When tracking is on, a new record is marked
    // and counts as one change.
    if (d->trackedFields >= 0) {
        d->changed.push_back(1);
        ++d->changeCount;
    }
    ++d->live;
    d->order.push_back(row);
    if (d->positionsValid) {
        // positionInOrder maps a row key to its index in order. Appending one entry at the end
        // keeps it valid without rebuilding it.
        d->positionInOrder.push_back(static_cast<std::uint32_t>(d->order.size() - 1));
    }
    if (d->filtered) {
        // The new row joins the filtered view without being tested, so it is visible and current
        // even if it does not match.
        d->viewRows.push_back(row);
    }
    d->moveTo(d->view().size() - 1);
}

void RecordSet::Delete()
{
    const std::uint32_t row = d->currentRow();
    // Only the deleted flag is set and the column data stays, so other records keep their row
    // keys.
    d->deleted[row] = 1;
    --d->live;
    ++d->edits;
    if (d->trackedFields >= 0) {
        ++d->changeCount;
    }
    if (d->filtered) {
        d->viewRows.erase(d->viewRows.begin() + static_cast<std::ptrdiff_t>(d->pos));
        // Under a filter, pos indexes viewRows, so the row's place in order comes from
        // positionInOrder, or from a linear search once that map is stale.
        const auto at = d->positionsValid ? d->order.begin() + d->positionInOrder[row]
                                          : std::find(d->order.begin(), d->order.end(), row);
        d->order.erase(at);
    } else {
        d->order.erase(d->order.begin() + static_cast<std::ptrdiff_t>(d->pos));
    }
    // Erasing from order shifts every later entry down by one, so the key-to-position map no
    // longer holds.
    d->positionsValid = false;
    // pos now points at the record that followed. E.g. view [a,b,c] at pos 1: deleting b leaves
    // [a,c] with pos 1 on c, and the next MoveNext clears this flag and stays on c.
    d->currentDeleted = true;
}

void RecordView::MoveFirst()
{
    d->requireOpen();
    d->moveTo(0);
}

void RecordView::MoveNext()
{
    d->requireOpen();
    if (d->currentDeleted) {
        // The record after the deleted one already sits at the current position.
        d->currentDeleted = false;
        return;
    }
    d->moveTo(d->pos + 1);
}

void RecordView::MoveLast()
{
    d->requireOpen();
    const std::size_t n = d->view().size();
    // On an empty view this is 0, which equals the size, i.e. end of file.
    d->moveTo(n == 0 ? 0 : n - 1);
}

void RecordView::Move(long long n)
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
    // A target outside the view lands on end of file. E.g. right after deleting at pos 1, Move(1)
    // targets 1, the record that followed, and Move(-1) targets 0.
    d->moveTo(target < 0 || target >= size ? static_cast<std::size_t>(size) : static_cast<std::size_t>(target));
}

bool RecordView::Eof() const
{
    // Right after deleting the last visible record, pos equals the size, but Eof stays false until
    // a move clears the deleted flag.
    return !d->currentDeleted && d->pos >= d->view().size();
}

long long RecordView::RecordCount() const
{
    return static_cast<long long>(d->view().size());
}

long long RecordView::AbsolutePosition() const
{
    return static_cast<long long>(d->pos);
}

long long RecordView::LiveRowCount() const
{
    return d->live;
}

RecordView::Extremes RecordView::FieldExtremes(int field) const
{
    d->requireOpen();
    const Impl::Column& column = d->column(field);
    const std::vector<std::uint32_t>& view = d->view();
    Extremes found;
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    for (std::size_t i = 0; i < view.size(); ++i) {
        const std::uint32_t row = view[i];
        if (column.nulls[row] != 0) {
            if (found.firstNull < 0) {
                found.firstNull = static_cast<long long>(i);
            }
            continue;
        }
        // Text is measured by byte length. Strict comparisons keep the first position on ties: for
        // values 5, null, 2, 5 the lowest is at 2, the highest at 0 and the first null at 1.
        const auto value = column.isText ? static_cast<std::int64_t>(column.texts[row].size()) : column.numbers[row];
        if (found.lowest < 0 || value < lowest) {
            lowest = value;
            found.lowest = static_cast<long long>(i);
        }
        if (found.highest < 0 || value > highest) {
            highest = value;
            found.highest = static_cast<long long>(i);
        }
    }
    return found;
}

void RecordSet::TrackChanges(int fields)
{
    // Fields are clamped to the declared count. Every record present, deleted ones included, gets
    // an unmarked slot indexed by row key.
    d->trackedFields = std::clamp(fields, 0, static_cast<int>(d->columns.size()));
    d->changed.assign(d->rowCount, 0);
    d->changeCount = 0;
}

std::uint64_t RecordView::ChangeCount() const
{
    return d->changeCount;
}

std::span<const std::uint32_t> RecordView::VisibleRowKeys() const
{
    return d->view();
}

bool RecordView::IsMarked(std::uint32_t key) const
{
    // changed is only sized once tracking starts, so it is read only when trackedFields is not
    // negative.
    return d->trackedFields < 0 || d->changed[key] != 0;
}

std::uint32_t RecordView::CurrentRowKey() const
{
    return d->currentRow();
}

std::uint64_t RecordView::Identity() const
{
    return d->identity;
}

RecordView::Contents RecordView::ContentsStamp() const
{
    // edits grows on every add, delete or value change, so an equal stamp with the same identity
    // means untouched contents.
    return {d->identity, d->edits};
}

} // namespace pursekin
