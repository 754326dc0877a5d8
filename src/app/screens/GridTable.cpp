// SPDX-License-Identifier: MIT
#include "screens/GridTable.h"

#include "storage/RecordSet.h"

#include <QPainter>

#include <exception>

namespace pursekin {

// Edit and display reads meet in one entry; a role never set gives an invalid QVariant, which the
// view treats as "use the default".
QVariant GridCell::data(int role) const
{
    // Qt asks for the text under either name.
    const int wanted = role == Qt::EditRole ? Qt::DisplayRole : role;
    for (const auto& [kept, value] : roles_) {
        if (kept == wanted) {
            return value;
        }
    }
    return {};
}

// Each role is kept at most once: a second set of the same role, or of EditRole after DisplayRole,
// overwrites the value in place instead of adding a pair.
void GridCell::setData(int role, const QVariant& value)
{
    const int wanted = role == Qt::EditRole ? Qt::DisplayRole : role;
    for (auto& [kept, old] : roles_) {
        if (kept == wanted) {
            old = value;
            return;
        }
    }
    roles_.emplace_back(wanted, value);
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QStringList& captions)
{
    // A full reset is right here, unlike in show(), since the columns themselves change; the rows
    // and the record set go with them.
    beginResetModel();
    captions_ = captions;
    records_.reset();
    rows_ = 0;
    made_.clear();
    endResetModel();
}

void GridModel::show(std::shared_ptr<RecordSet> records)
{
    // Rows out, rows in: a reset would also make the view forget its columns' widths and which are hidden.
    if (rows_ > 0) {
        beginRemoveRows({}, 0, rows_ - 1);
        records_.reset();
        rows_ = 0;
        made_.clear();
        endRemoveRows();
    }
    records_ = std::move(records);
    made_.clear();
    // A null record set or an empty one inserts nothing, leaving rowCount at zero.
    const int count = records_ ? static_cast<int>(records_->RecordCount()) : 0;
    if (count > 0) {
        beginInsertRows({}, 0, count - 1);
        rows_ = count;
        endInsertRows();
    }
}

const GridCell& GridModel::cell(int row, int column) const
{
    static const GridCell none;
    // Out of range, including any row while no records are shown (rows_ is zero then), the shared
    // empty cell is returned, so callers never need to check.
    if (row < 0 || row >= rows_ || column < 0 || column >= captions_.size()) {
        return none;
    }
    if (const auto found = made_.find(row); found != made_.end()) {
        return found->second[static_cast<std::size_t>(column)];
    }
    // A few screens' worth: scrolling through a large month keeps no more than that.
    constexpr std::size_t MostRowsKept = 512;
    // The cache is dropped whole, not row by row: the 513th distinct row cleared means 512 rows go
    // and only that one is kept.
    if (made_.size() >= MostRowsKept) {
        made_.clear();
    }
    std::vector<GridCell> cells(static_cast<std::size_t>(captions_.size()));
    // Safe to dereference: rows_ is above zero only after show() was given records, and the range
    // check above has passed.
    RecordSet& records = *records_;
    // The screen walks its records too: whatever a paint reads leaves it where it was.
    const long long kept = records.AbsolutePosition();
    try {
        // Moving from the first record by the row number lands on that row in the set's present
        // order, whatever record it stood on before.
        records.MoveFirst();
        records.Move(row);
        if (format_ && !records.Eof()) {
            format_(records, cells);
        }
    } catch (const std::exception&) {
        // A cell that cannot be read shows empty; a paint is no place to ask the user anything.
        cells.assign(cells.size(), GridCell());
    }
    // The old position is restored the same way, and also after a failed format, so the screen's
    // own walk is never disturbed.
    records.MoveFirst();
    records.Move(kept);
    // Counts a failed row too, since its empty cells are made and kept just the same.
    formatted_ += static_cast<long long>(cells.size());
    // The returned reference points into the map's stored row and holds until the cache is next
    // cleared.
    return made_.emplace(row, std::move(cells)).first->second[static_cast<std::size_t>(column)];
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: no index has child rows.
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    return cell(index.row(), index.column()).data(role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the column captions are given; the vertical header shows no labels from the model.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < captions_.size()) {
        return captions_[section];
    }
    return {};
}

// The model is parented to the view, so it is deleted with it.
GridTable::GridTable(QWidget* parent) : QTableView(parent), model_(new GridModel(this))
{
    setModel(model_);
    // Tab leaves the grid; the arrow keys move between its rows.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
}

int GridTable::rowCount() const
{
    return model_->rowCount();
}

int GridTable::columnCount() const
{
    return model_->columnCount();
}

int GridTable::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int GridTable::currentColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void GridTable::setCurrentCell(int row, int column)
{
    setCurrentIndex(model_->index(row, column));
}

QString GridTable::cellText(int row, int column) const
{
    return model_->cell(row, column).text();
}

QVariant GridTable::cellData(int row, int column, int role) const
{
    return model_->cell(row, column).data(role);
}

int GridTable::firstVisibleColumn() const
{
    for (int column = 0; column < columnCount(); ++column) {
        if (!isColumnHidden(column)) {
            return column;
        }
    }
    return -1;
}

void GridTable::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const int row = currentRow();
    if (!hasFocus() || row < 0) {
        return;
    }
    // The frame spans every visible cell of the current row; hidden columns add nothing, and with
    // all hidden no frame is drawn.
    QRect frame;
    for (int column = 0; column < columnCount(); ++column) {
        if (!isColumnHidden(column)) {
            frame = frame.united(visualRect(model_->index(row, column)));
        }
    }
    if (frame.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.setBrush(Qt::NoBrush);
    // Inset by one pixel so the two-pixel pen stays inside the row's cells.
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
}

void GridTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The whole viewport is repainted so the frame leaves the old row as well as appearing on the
    // new one.
    viewport()->update();
}

void GridTable::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Focus in and out show and hide the frame, which paintEvent draws only while the grid has the
    // focus.
    viewport()->update();
}

void GridTable::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

} // namespace pursekin
