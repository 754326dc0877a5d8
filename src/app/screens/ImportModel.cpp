// SPDX-License-Identifier: MIT
#include "screens/ImportModel.h"

#include "import/ImportText.h"
#include "shell/Ui.h"

#include <QBrush>
#include <QComboBox>

#include <algorithm>

namespace pursekin {

// The model edits the plan and reads the existing records through references. Each error gets a
// draft whose description starts as the error's description, or its raw text when that is empty;
// date and amount start empty.
ImportModel::ImportModel(ImportPlan& plan, ExistingRecords& existing, Date today, QObject* parent)
    : QAbstractTableModel(parent), plan_(plan), existing_(existing), today_(today)
{
    drafts_.reserve(plan_.errors.size());
    for (const RowError& e : plan_.errors) {
        drafts_.push_back({QString(), qs(e.description.empty() ? e.text : e.description), QString()});
    }
}

int ImportModel::rowCount(const QModelIndex& parent) const
{
    // Plan rows come first, then errors: with 5 rows and 2 errors there are 7 model rows, and
    // model row 6 is errors[1].
    return parent.isValid() ? 0 : static_cast<int>(plan_.rows.size() + plan_.errors.size());
}

int ImportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

ImportRow* ImportModel::planRow(int row)
{
    // nullptr for model rows past the plan's rows, which are the error lines.
    return row >= 0 && static_cast<std::size_t>(row) < plan_.rows.size() ? &plan_.rows[row] : nullptr;
}

QVariant ImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // The order must match the Column enum.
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
        // Error lines take their text from the drafts, index k in both lists.
        const std::size_t k = r - plan_.rows.size();
        const RowError& e = plan_.errors[k];
        const Draft& draft = drafts_[k];
        if (role == Qt::ForegroundRole) {
            // Error lines are grey in every column.
            return QBrush(QColor(0x59, 0x59, 0x59)); // grey that still reads on white (7:1)
        }
        if (role == Qt::ToolTipRole) {
            // The description cell shows the raw line; every other cell says how to complete it.
            return index.column() == Description
                       ? qs(e.text)
                       : QString("Type the date, the description and the amount (negative for money out) to import "
                                 "this line.");
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole) {
            return {};
        }
        switch (index.column()) {
        case Line:
            return e.line;
        case DateColumn:
            return draft.date;
        case Description:
            return draft.description;
        case Amount:
            return draft.amount;
        case Flags:
            return qs(e.reason);
        default:
            return {};
        }
    }
    const ImportRow& row = plan_.rows[r];
    if (role == Qt::CheckStateRole && index.column() == Tick) {
        // Only the Tick column has a check state.
        return row.ticked ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::TextAlignmentRole && index.column() == Amount) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == Qt::ForegroundRole && index.column() == Flags) {
        // Dark enough to read on white (about 6:1 and 7:1): olive and pure red were below 4.5:1.
        return QBrush(row.problem.empty() ? QColor(0x8a, 0x5a, 0x00) : QColor(0xb0, 0x00, 0x00));
    }
    // Edit role gives the category number for the delegate to find; display gives its name.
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
        // A category shows only for an expense with a non-zero catId; the delegate's empty choice
        // stores 0.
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
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int column = index.column();
    // Date, description and amount are editable for error lines too; those return before the tick
    // and category flags.
    if (column == DateColumn || column == Description || column == Amount) {
        f |= Qt::ItemIsEditable;
    }
    if (r >= plan_.rows.size()) {
        return f;
    }
    const ImportRow& row = plan_.rows[r];
    // Only an importable row gets a check box.
    if (column == Tick && row.importable()) {
        f |= Qt::ItemIsUserCheckable;
    }
    if (column == Category && row.isExpense()) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ImportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid()) {
        return false;
    }
    const auto r = static_cast<std::size_t>(index.row());
    if (r >= plan_.rows.size()) {
        // Error lines accept only the edit role; the range check keeps the index inside the
        // errors.
        return role == Qt::EditRole && r - plan_.rows.size() < plan_.errors.size() &&
               editLine(r - plan_.rows.size(), index.column(), value.toString());
    }
    ImportRow* row = planRow(index.row());
    if (index.column() == Tick && role == Qt::CheckStateRole) {
        const bool tick = value.toInt() == Qt::Checked;
        // Ticking a row that cannot be imported is refused; unticking is always allowed, and only
        // this cell changes.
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
    // Kept so a row that becomes importable through this edit can be ticked below.
    const bool wasImportable = row->importable();
    if (index.column() == Category && row->isExpense()) {
        row->catId = value.toInt();
    } else if (!editRow(index.row(), index.column(), value.toString())) {
        return false;
    }
    // The checks run over the whole plan, not only this row.
    evaluateImport(plan_, existing_, today_);
    // A row that waited for this edit (a category, a date, an amount or a description that fits) is ticked
    // unless something else stands in the way.
    if (!wasImportable && row->importable() && row->duplicateOf.empty()) {
        row->ticked = true;
    }
    // Other rows may have stopped or started repeating this one.
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, ColumnCount - 1));
    emit ticksChanged();
    return true;
}

bool ImportModel::editRow(int r, int column, const QString& text)
{
    // Called only for model rows inside the plan's rows, so planRow is not null here.
    ImportRow& row = *planRow(r);
    switch (column) {
    case DateColumn:
        if (const auto date = parseTypedDate(us(text))) {
            row.source.date = *date;
            return true;
        }
        return false;
    case Amount:
        // The amount as the grid shows it, without a sign: the row stays an expense or income, so 0.00, which
        // would be neither, is refused too.
        if (const auto amount = parseTypedAmount(us(text)); amount && Money{} < *amount) {
            // The row's type gives the sign: an expense typed as 12.50 stores -12.50.
            row.source.amount = row.isExpense() ? -*amount : *amount;
            return true;
        }
        return false;
    case Description:
        // An empty description is accepted here.
        row.source.description = us(text.trimmed());
        return true;
    default:
        return false;
    }
}

bool ImportModel::editLine(std::size_t error, int column, const QString& text)
{
    Draft& draft = drafts_[error];
    // Each field is stored as typed so a partial entry stays; only an unreadable, non-empty value
    // is refused, so clearing a field is allowed.
    const QString typed = text.trimmed();
    switch (column) {
    case DateColumn:
        if (!typed.isEmpty() && !parseTypedDate(us(typed))) {
            return false;
        }
        draft.date = typed;
        break;
    case Amount:
        if (!typed.isEmpty() && !parseTypedAmount(us(typed))) {
            return false;
        }
        draft.amount = typed;
        break;
    case Description:
        draft.description = typed;
        break;
    default:
        return false;
    }
    const int modelRow = static_cast<int>(plan_.rows.size() + error);
    const auto date = parseTypedDate(us(draft.date));
    const auto amount = parseTypedAmount(us(draft.amount));
    // Still incomplete: only this row is redrawn.
    if (!date || !amount || draft.description.isEmpty()) {
        emit dataChanged(index(modelRow, 0), index(modelRow, ColumnCount - 1));
        return true;
    }
    // Complete: the line becomes a row of the plan, which the model lists after the rows before it.
    const int to = static_cast<int>(plan_.rows.size());
    // The line goes to model row plan_.rows.size(), straight after the last plan row. With 5 rows,
    // error 2 sits at model row 7 and moves to 5; error 0 is already at 5 and needs no move.
    const bool moves = modelRow != to;
    if (moves) {
        beginMoveRows({}, modelRow, modelRow, {}, to);
    }
    reviveLine(plan_, error, {0, *date, *amount, us(draft.description), {}}, existing_, today_);
    // Erasing the draft alongside keeps one draft for each remaining error, in the same order.
    drafts_.erase(drafts_.begin() + static_cast<std::ptrdiff_t>(error));
    if (moves) {
        endMoveRows();
    }
    // The whole table is redrawn and the ticks announced once the line has joined the plan.
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit ticksChanged();
    return true;
}

int ImportModel::setCategory(const std::vector<int>& rows, std::int32_t catId)
{
    // Each changed row is kept with whether it was importable before; income rows, error lines and
    // rows already in the category are skipped, and the checks run once for all of them.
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
    // Counts only rows whose category changed, so 0 when every row already had it.
    return static_cast<int>(changed.size());
}

QString ImportModel::reason(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    // The Flags cell's text: the reason for an error line, or the plan row's flag text.
    return data(index(row, Flags), Qt::DisplayRole).toString();
}

void ImportModel::reevaluate()
{
    evaluateImport(plan_, existing_, today_);
    // An empty model has no valid index to signal.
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
        // No editor for error lines.
        return nullptr;
    }
    auto* box = new QComboBox(parent);
    box->setObjectName("cboImportCategory");
    std::vector<std::pair<std::string, std::int32_t>> choices;
    // Only the categories budgeted for the row's date are offered, sorted by their described name.
    for (const std::int32_t id : existing_.budgetedCategories(row->source.date)) {
        choices.emplace_back(describeCategory(existing_.categories, id), id);
    }
    std::sort(choices.begin(), choices.end());
    // The empty first choice stores 0, which clears the category.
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
    // A category not offered, e.g. one not budgeted for this date, selects the empty choice.
    box->setCurrentIndex(std::max(at, 0));
}

void ImportCategoryDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    // Goes through setData, so the checks run again and a row that waited for its category is
    // ticked.
    model->setData(index, box->currentData().toInt(), Qt::EditRole);
}

} // namespace pursekin
