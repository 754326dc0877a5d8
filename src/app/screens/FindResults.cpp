// SPDX-License-Identifier: MIT
#include "screens/FindResults.h"

#include "screens/fFind.h"
#include "shell/Ui.h"

#include <QHeaderView>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace pursekin {

// The index is shared, so the hits stay readable for as long as the model lives.
FindModel::FindModel(fFind& owner, std::shared_ptr<FindIndex> index, QObject* parent)
    : QAbstractTableModel(parent), owner_(owner), index_(std::move(index))
{
}

// The reset brackets the swap and the sort, so views only ever read the hits in the order the grid
// shows. For example, after a sort by amount, new results are re-sorted by amount before any row
// is drawn.
void FindModel::setResults(FindResults results, CategoryDescriptions names)
{
    beginResetModel();
    results_ = std::move(results);
    names_ = std::move(names);
    // The search gives the newest first, which is the date's own descending order.
    if (column_ != ColDate || order_ != Qt::DescendingOrder) {
        sortHits();
    }
    endResetModel();
}

// Linear search matching both the id and the table, since the id alone does not pick a record.
int FindModel::rowOf(TableKind table, std::int32_t id) const
{
    for (std::size_t i = 0; i < results_.hits.size(); ++i) {
        if (index_->id(results_.hits[i]) == id && index_->table(results_.hits[i]) == table) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Only expenses carry a category; income gets an empty text.
QString FindModel::categoryName(std::uint32_t h) const
{
    return index_->table(h) == TableKind::Expense ? qs(describeCategory(names_, index_->category(h))) : QString();
}

// The same text serves display, the editor and setData's unchanged test.
QString FindModel::text(std::uint32_t h, int column) const
{
    switch (column) {
    case ColDate:
        return qs(index_->date(h).format());
    case ColKind:
        return index_->table(h) == TableKind::Expense ? "Expense" : "Income";
    case ColCategory:
        return categoryName(h);
    case ColDescription:
        return qs(index_->description(h));
    case ColAmount:
        return qs(index_->amount(h).format());
    default:
        return {};
    }
}

int FindModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(results_.hits.size());
}

int FindModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FindColumnCount;
}

QVariant FindModel::data(const QModelIndex& index, int role) const
{
    // A row past the count (a stale index) gets no data.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const std::uint32_t h = hit(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(h, index.column());
    case Qt::ToolTipRole:
        return index.column() == ColDescription ? QVariant(text(h, ColDescription)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == ColAmount ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                           : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant FindModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const captions[] = {"Date", "Kind", "Category", "Description", "Amount"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FindColumnCount) {
        return QString(captions[section]);
    }
    return {};
}

// Kind is never editable. Category is editable only on expense rows, matching categoryName's empty
// text for income.
Qt::ItemFlags FindModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const bool editable = index.isValid() && index.column() != ColKind &&
                          (index.column() != ColCategory || index_->table(hit(index.row())) == TableKind::Expense);
    return editable ? f | Qt::ItemIsEditable : f;
}

bool FindModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Text equal to what is shown is not saved, so re-entering the same amount queues nothing.
    if (role != Qt::EditRole || !index.isValid() || value.toString() == text(hit(index.row()), index.column())) {
        return false;
    }
    // Saved once the editor has closed: a question asked from in here would take the focus from an editor that is
    // still being committed. The grid shows the change when the change path announces it.
    QMetaObject::invokeMethod(
        &owner_,
        [owner = &owner_, h = hit(index.row()), column = index.column(), text = value.toString()] {
            owner->saveField(h, column, text);
        },
        Qt::QueuedConnection);
    // true here means only that a save is queued.
    return true;
}

// The column and order are kept so that setResults sorts later results the same way. Persistent
// indexes (the current row, the selection) are carried through their hit values. Each hit held
// before the sort is looked up afterwards, one linear search per index.
void FindModel::sort(int column, Qt::SortOrder order)
{
    column_ = column;
    order_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> held;
    for (const QModelIndex& i : before) {
        held.push_back(hit(i.row()));
    }
    sortHits();
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k) {
        const auto at = std::find(results_.hits.begin(), results_.hits.end(), held[static_cast<std::size_t>(k)]);
        after << createIndex(static_cast<int>(at - results_.hits.begin()), before[k].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FindModel::sortHits()
{
    // Categories sort by the same descriptions the grid shows.
    index_->sort(results_.hits, static_cast<FindColumn>(column_), order_ == Qt::AscendingOrder,
                 [this](std::int32_t cat) { return describeCategory(names_, cat); });
}

// The model's parent is the view, so it is deleted with it.
FindResultGrid::FindResultGrid(fFind& owner, std::shared_ptr<FindIndex> index, QWidget* parent)
    : QTableView(parent), model_(new FindModel(owner, std::move(index), this))
{
    setObjectName("grdFind");
    setAccessibleName("Results");
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    // One Tab stop, as the entry screens' grids: the arrow keys move within it.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(ColDescription, QHeaderView::Stretch);
    // The indicator is set before sorting is enabled: enabling sorting sorts by the indicator,
    // here date descending, the model's own default.
    horizontalHeader()->setSortIndicator(ColDate, Qt::DescendingOrder);
    setSortingEnabled(true);
}

// An index outside the list, such as -1, is ignored. sortByColumn moves the header's indicator and
// calls FindModel::sort.
void FindResultGrid::sortByChoice(int choice)
{
    if (choice >= 0 && choice < static_cast<int>(std::size(SortChoices))) {
        sortByColumn(SortChoices[choice].column, SortChoices[choice].order);
    }
}

// Every column has both directions among the choices, so -1 comes only for a column outside them.
int FindResultGrid::choiceOf(int column, Qt::SortOrder order)
{
    for (int i = 0; i < static_cast<int>(std::size(SortChoices)); ++i) {
        if (SortChoices[i].column == column && SortChoices[i].order == order) {
            return i;
        }
    }
    return -1;
}

} // namespace pursekin
