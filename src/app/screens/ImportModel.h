// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "import/ImportPlan.h"

namespace pursekin {

/// The import preview as a table model over the plan: a view, not a filled grid, so a statement of a hundred
/// thousand rows shows at once. The rows of the plan come first, then the lines that could not be read (greyed,
/// never tickable until they are completed). Ticks, dates, descriptions, amounts and categories are edited in place;
/// every edit runs the checks again. A line that could not be read takes a date, a description and an amount typed
/// in its row; once all three read, it becomes a row of the plan (moved up to the end of the rows).
class ImportModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Tick,
        Flags, ///< next to the tick, so why a row is unticked shows at any width
        Line,
        DateColumn,
        Description,
        Amount,
        Kind,
        Category,
        ColumnCount
    };

    ImportModel(ImportPlan& plan, ExistingRecords& existing, Date today, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Tick: Qt::CheckStateRole. Date: a typed date (03/15/2025, 15.03.2025, 2025-03-15). Description: the new
    /// text. Amount: the amount without a sign, the row keeping its type. Category: the category number (int).
    /// False for a value that cannot be read, which leaves the row as it was.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// The plan row shown in a model row, or nullptr for a line that could not be read.
    ImportRow* planRow(int row);
    /// After the tables changed (a budget line added): the checks run again and every row is shown anew.
    void reevaluate();
    /// Gives every expense among the model rows the category (rows of income and lines that could not be read are
    /// left alone); a row that waited for it is ticked as when the category is chosen in the row. The number of
    /// rows changed.
    int setCategory(const std::vector<int>& rows, std::int32_t catId);
    /// Why the model row is flagged or could not be read, "" when nothing stands in its way.
    QString reason(int row) const;

signals:
    void ticksChanged();

private:
    /// What the user typed so far into a line that could not be read.
    struct Draft
    {
        QString date;
        QString description;
        QString amount;
    };
    bool editLine(std::size_t error, int column, const QString& text);
    bool editRow(int row, int column, const QString& text);

    ImportPlan& plan_;
    ExistingRecords& existing_;
    Date today_;
    std::vector<Draft> drafts_; ///< one for each of the plan's errors, in their order
};

/// Offers, for an expense row, the categories budgeted in the row's month.
class ImportCategoryDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ImportCategoryDelegate(ImportModel& model, ExistingRecords& existing, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    ImportModel& model_;
    ExistingRecords& existing_;
};

} // namespace pursekin
