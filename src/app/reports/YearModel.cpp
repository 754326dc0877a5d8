// SPDX-License-Identifier: MIT
#include "reports/YearModel.h"

#include "common/Calendar.h"
#include "shell/Ui.h"

#include <QBrush>
#include <QColor>
#include <QStringList>

#include <algorithm>

namespace pursekin {

namespace {

/// What marks an overspent figure besides its colour, so that it shows in print and to a screen reader too.
const QString OverMark = QStringLiteral(" !");

// Every figure the table shows or speaks has two decimal places.
QString money(const MoneyTotal& total)
{
    return qs(total.format(2));
}

// An overspent cell's text carries OverMark after the amount, so it still reads as overspent where
// the red of ForegroundRole is lost.
QString remainingText(const CellFigures& cell)
{
    return money(cell.remaining()) + (cell.overspent() ? OverMark : QString());
}

// Columns 1 to 12 name months. 0 stands for the year column, which callers map from YearColumn
// before asking.
QString monthTitle(int month)
{
    return month == 0 ? QStringLiteral("Year") : qs(MonthName(month));
}

} // namespace

YearModel::YearModel(QObject* parent) : QAbstractTableModel(parent) {}

void YearModel::setFigures(YearFigures figures, Show show)
{
    // A full reset, since the row count and every cell may change: views drop their indexes and
    // read everything again.
    beginResetModel();
    figures_ = std::move(figures);
    show_ = show;
    endResetModel();
}

// Rows 0 to rows.size()-1 are categories. The row after them, and anything out of range, gives
// nullptr.
const CategoryYear* YearModel::rowAt(int row) const
{
    return row >= 0 && row < static_cast<int>(figures_.rows.size()) ? &figures_.rows[static_cast<std::size_t>(row)]
                                                                    : nullptr;
}

const CellFigures* YearModel::cellAt(int row, int column) const
{
    // Unlike rowAt, this lets row equal rows.size(), because that is the totals row, whose figures
    // come from figures_.total and figures_.totals. Column 0 holds names, so it has no figures.
    if (row < 0 || row > static_cast<int>(figures_.rows.size()) || column < 1 || column > YearColumn) {
        return nullptr;
    }
    const CategoryYear* category = rowAt(row);
    if (column == YearColumn) {
        return category ? &category->year : &figures_.total;
    }
    // Column 1 is months[0]. With 3 categories, row 3 column 1 reads figures_.totals[0].
    const auto m = static_cast<std::size_t>(column - 1);
    return category ? &category->months[m] : &figures_.totals[m];
}

QString YearModel::cellText(int row, int column) const
{
    if (column == 0) {
        const CategoryYear* category = rowAt(row);
        if (!category) {
            return QStringLiteral("Total");
        }
        // The suffix follows carriesNow, the same test describe uses to speak of the carry.
        return qs(category->name) + (category->carriesNow() ? QStringLiteral(" (carries)") : QString());
    }
    const CellFigures* cell = cellAt(row, column);
    if (!cell) {
        return {};
    }
    const CategoryYear* category = rowAt(row);
    // A category shows its carried and available lines only when it has a carry setting. The
    // totals row shows them when any category has one.
    const bool carries = category ? category->carry.has_value()
                                  : std::any_of(figures_.rows.begin(), figures_.rows.end(),
                                                [](const CategoryYear& r) { return r.carry.has_value(); });
    const QString budget = cell->budgeted ? money(cell->budget) : QStringLiteral("-");
    switch (show_) {
    case Show::Budgeted:
        return budget;
    case Show::Spent:
        return money(cell->spent);
    case Show::Remaining:
        return remainingText(*cell);
    case Show::All:
        break;
    }
    // Show::All stacks three lines, as in "B 100.00", "S 20.00", "R 80.00". With a carry, it
    // stacks five, with the carried and available amounts after the budget.
    QStringList lines = {"B " + budget};
    if (carries) {
        lines << "C " + money(cell->carried) << "A " + money(cell->available());
    }
    lines << "S " + money(cell->spent) << "R " + remainingText(*cell);
    return lines.join('\n');
}

QString YearModel::describe(int row, int column) const
{
    const CategoryYear* category = rowAt(row);
    const QString name = category ? qs(category->name) : QStringLiteral("Total");
    if (column == 0) {
        if (category && category->carriesNow()) {
            // since holds the year times twelve plus a zero-based month: 24241, which is 2020*12 +
            // 1, is said as MonthName(2) followed by 2020.
            const int since = category->carry->carriesSince();
            return name + ", carries over " +
                   (category->carry->overspendingNow() ? "unspent money and overspending" : "unspent money") +
                   " since " + qs(MonthName(since % 12 + 1)) + ' ' + QString::number(since / 12);
        }
        return name;
    }
    const CellFigures* cell = cellAt(row, column);
    if (!cell) {
        return {};
    }
    QString text = name + ", " + monthTitle(column == YearColumn ? 0 : column) + ' ' + QString::number(figures_.year) +
                   ": budgeted " + (cell->budgeted ? money(cell->budget) : QStringLiteral("nothing"));
    // Carried and available are spoken for a category with a carry setting, and for any cell,
    // totals included, whose carried amount is not zero.
    if ((category && category->carry) || !cell->carried.isZero()) {
        text += ", carried " + money(cell->carried) + ", available " + money(cell->available());
    }
    text += ", spent " + money(cell->spent) + ", remaining " + money(cell->remaining());
    if (cell->overspent()) {
        text += ", overspent";
    }
    return text;
}

int YearModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: one row per category, then the totals row last, with no children.
    return parent.isValid() ? 0 : static_cast<int>(figures_.rows.size()) + 1;
}

int YearModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : YearColumn + 1;
}

QVariant YearModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    const CellFigures* cell = cellAt(row, column);
    const bool totals = rowAt(row) == nullptr;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::EditRole:
        return cell && cell->budgeted ? money(cell->budget) : QString();
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return describe(row, column);
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignVCenter | (column == 0 ? Qt::AlignLeft : Qt::AlignRight));
    case Qt::ForegroundRole:
        // Red only where the remaining figure is on show (Remaining or All), since only that
        // figure is the overspent one.
        if (cell && cell->overspent() && show_ != Show::Budgeted && show_ != Show::Spent) {
            return QBrush(QColor(200, 0, 0));
        }
        return {};
    case Qt::FontRole: {
        QFont font = font_;
        // Bold marks the totals row, and overspent cells under the same display rule as the red.
        font.setBold(totals || (cell && cell->overspent() && show_ != Show::Budgeted && show_ != Show::Spent));
        return font;
    }
    case Qt::BackgroundRole:
        // Grey shades the totals row and the year column.
        return totals || column == YearColumn ? QBrush(QColor(238, 238, 238)) : QVariant();
    default:
        return {};
    }
}

bool YearModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags allows editing only in a category row, so rowAt below is never null here. Without an
    // editBudget handler, nothing is saved.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !editBudget) {
        return false;
    }
    if (value.toString() == data(index, Qt::EditRole).toString()) {
        return false; // an edit left as it was changes nothing and makes no step
    }
    // The column, 1 to 12, is passed as the month.
    return editBudget(rowAt(index.row())->catId, index.column(), value.toString());
}

Qt::ItemFlags YearModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only month cells of category rows are editable; the year column and the totals row stay
    // read-only.
    if (index.isValid() && rowAt(index.row()) && index.column() >= 1 && index.column() <= 12) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant YearModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only column headings are given, for display and for screen readers; rows have no headings.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    if (section == 0) {
        return QStringLiteral("Category");
    }
    return monthTitle(section == YearColumn ? 0 : section);
}

} // namespace pursekin
