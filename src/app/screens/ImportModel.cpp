// SPDX-License-Identifier: MIT
#include "screens/ImportModel.h"

#include "shell/Ui.h"

#include <QBrush>
#include <QComboBox>

#include <algorithm>

namespace pursekin {

ImportModel::ImportModel(ImportPlan& plan, ExistingRecords& existing, Date today, QObject* parent)
    : QAbstractTableModel(parent), plan_(plan), existing_(existing), today_(today)
{
}

int ImportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(plan_.rows.size() + plan_.errors.size());
}

int ImportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

ImportRow* ImportModel::planRow(int row)
{
    return row >= 0 && static_cast<std::size_t>(row) < plan_.rows.size() ? &plan_.rows[row] : nullptr;
}

QVariant ImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char* const names[] = {"Import", "Flags", "Line", "Date", "Description", "Amount", "Type", "Category"};
    return section >= 0 && section < ColumnCount ? QVariant(names[section]) : QVariant();
}

QVariant ImportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const auto r = static_cast<std::size_t>(index.row());
    if (r >= plan_.rows.size()) {
        const RowError& e = plan_.errors[r - plan_.rows.size()];
        if (role == Qt::ForegroundRole) {
            return QBrush(QColor(0x59, 0x59, 0x59)); // grey that still reads on white (7:1)
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        switch (index.column()) {
        case Line:
            return e.line;
        case Description:
            return qs(e.text);
        case Flags:
            return qs(e.reason);
        default:
            return {};
        }
    }
    const ImportRow& row = plan_.rows[r];
    if (role == Qt::CheckStateRole && index.column() == Tick) {
        return row.ticked ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::TextAlignmentRole && index.column() == Amount) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == Qt::ForegroundRole && index.column() == Flags) {
        // Dark enough to read on white (about 6:1 and 7:1): olive and pure red were below 4.5:1.
        return QBrush(row.problem.empty() ? QColor(0x8a, 0x5a, 0x00) : QColor(0xb0, 0x00, 0x00));
    }
    if (role == Qt::EditRole && index.column() == Category) {
        return row.catId;
    }
    if (role == Qt::ToolTipRole && index.column() == Description && !row.fullDescription.empty()) {
        return qs(row.fullDescription);
    }
    if (role == Qt::ToolTipRole && index.column() == Flags) {
        return qs(row.flagText(existing_));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    switch (index.column()) {
    case Line:
        return row.source.line;
    case DateColumn:
        return qs(row.source.date.format());
    case Description:
        return qs(row.source.description);
    case Amount:
        return qs(row.recordAmount().format(2));
    case Kind:
        return row.isExpense() ? "Expense" : "Income";
    case Category:
        return row.isExpense() && row.catId ? qs(describeCategory(existing_.categories, row.catId)) : QString();
    case Flags:
        return qs(row.flagText(existing_));
    default:
        return {};
    }
}

Qt::ItemFlags ImportModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const auto r = static_cast<std::size_t>(index.row());
    if (r >= plan_.rows.size()) {
        return Qt::ItemIsEnabled;
    }
    const ImportRow& row = plan_.rows[r];
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Tick && row.importable()) {
        f |= Qt::ItemIsUserCheckable;
    }
    if (index.column() == Description || (index.column() == Category && row.isExpense())) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ImportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ImportRow* row = planRow(index.row());
    if (!row) {
        return false;
    }
    if (index.column() == Tick && role == Qt::CheckStateRole) {
        const bool tick = value.toInt() == Qt::Checked;
        if (tick && !row->importable()) {
            return false;
        }
        row->ticked = tick;
        emit dataChanged(index, index, {role});
        emit ticksChanged();
        return true;
    }
    if (role != Qt::EditRole) {
        return false;
    }
    if (index.column() == Description) {
        row->source.description = std::string(us(value.toString().trimmed()));
    } else if (index.column() == Category && row->isExpense()) {
        const bool wasImportable = row->importable();
        row->catId = value.toInt();
        reevaluate();
        // Choosing a category is what such a row waited for: it is ticked unless something else stands in the way.
        if (!wasImportable && row->importable() && row->duplicateOf.empty()) {
            row->ticked = true;
        }
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        emit ticksChanged();
        return true;
    } else {
        return false;
    }
    reevaluate();
    return true;
}

int ImportModel::setCategory(const std::vector<int>& rows, std::int32_t catId)
{
    std::vector<std::pair<ImportRow*, bool>> changed;
    for (const int r : rows) {
        ImportRow* row = planRow(r);
        if (row && row->isExpense() && row->catId != catId) {
            changed.emplace_back(row, row->importable());
            row->catId = catId;
        }
    }
    if (changed.empty()) {
        return 0;
    }
    evaluateImport(plan_, existing_, today_);
    for (const auto& [row, wasImportable] : changed) {
        if (!wasImportable && row->importable() && row->duplicateOf.empty()) {
            row->ticked = true;
        }
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit ticksChanged();
    return static_cast<int>(changed.size());
}

QString ImportModel::reason(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return data(index(row, Flags), Qt::DisplayRole).toString();
}

void ImportModel::reevaluate()
{
    evaluateImport(plan_, existing_, today_);
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
    emit ticksChanged();
}

ImportCategoryDelegate::ImportCategoryDelegate(ImportModel& model, ExistingRecords& existing, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), existing_(existing)
{
}

QWidget* ImportCategoryDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const
{
    const ImportRow* row = model_.planRow(index.row());
    if (!row) {
        return nullptr;
    }
    auto* box = new QComboBox(parent);
    box->setObjectName("cboImportCategory");
    std::vector<std::pair<std::string, std::int32_t>> choices;
    for (const std::int32_t id : existing_.budgetedCategories(row->source.date)) {
        choices.emplace_back(describeCategory(existing_.categories, id), id);
    }
    std::sort(choices.begin(), choices.end());
    box->addItem("", 0);
    for (const auto& [name, id] : choices) {
        box->addItem(qs(name), id);
    }
    return box;
}

void ImportCategoryDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const int at = box->findData(index.data(Qt::EditRole).toInt());
    box->setCurrentIndex(std::max(at, 0));
}

void ImportCategoryDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    model->setData(index, box->currentData().toInt(), Qt::EditRole);
}

} // namespace pursekin
