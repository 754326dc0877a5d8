// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pursekin {

class RecordSet;
class RecordView;

/// One cell of a grid screen's grid as it is shown: its text and whatever else a screen gives it (colours, font,
/// alignment, a spoken name), by item role.
class GridCell
{
public:
    QVariant data(int role) const;
    void setData(int role, const QVariant& value);

    QString text() const { return data(Qt::DisplayRole).toString(); }
    void setText(const QString& text) { setData(Qt::DisplayRole, text); }
    void setForeground(const QColor& color) { setData(Qt::ForegroundRole, QBrush(color)); }
    void setBackground(const QColor& color) { setData(Qt::BackgroundRole, QBrush(color)); }
    void setFont(const QFont& font) { setData(Qt::FontRole, font); }

private:
    std::vector<std::pair<int, QVariant>> roles_;
};

/// The rows of a grid screen: the records of a record set in its present order, each row formatted only when a
/// view asks for it, so that showing, sorting and refilling a month cost what is on screen rather than what the
/// month holds. The rows made are kept until the records change (a few screens' worth at most), since a view asks
/// for every role of every cell at each paint.
class GridModel : public QAbstractTableModel
{
public:
    /// Writes the cells of one row (as many as there are columns), the record set standing on its record.
    using RowFormat = std::function<void(const RecordView&, std::vector<GridCell>&)>;

    explicit GridModel(QObject* parent);

    void setRowFormat(RowFormat format) { format_ = std::move(format); }

    /// The columns, by their (thin) header captions; drops the rows.
    void setColumns(const QStringList& captions);
    /// Shows these records, in their present order; nullptr shows none.
    void show(std::shared_ptr<RecordSet> records);

    /// The cell as it is shown; an empty cell outside the rows.
    const GridCell& cell(int row, int column) const;
    /// Cells formatted since the model was made: what the rows on screen cost.
    long long formattedCells() const { return formatted_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RowFormat format_;
    QStringList captions_;
    std::shared_ptr<RecordSet> records_;
    int rows_ = 0;
    mutable std::unordered_map<int, std::vector<GridCell>> made_;
    mutable long long formatted_ = 0;
};

/// The grid of the grid screens: one stop of the Tab key, whose current row the arrow keys move and a frame shows
/// while it has the focus (the cells themselves never show a selection).
class GridTable : public QTableView
{
    Q_OBJECT
public:
    explicit GridTable(QWidget* parent = nullptr);

    GridModel* gridModel() const { return model_; }

    int rowCount() const;
    int columnCount() const;
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    /// The text a cell shows; empty outside the rows.
    QString cellText(int row, int column) const;
    /// A cell's value for an item role (Qt::ForegroundRole, Qt::AccessibleTextRole, …).
    QVariant cellData(int row, int column, int role) const;
    /// The first column the user can see; -1 when none.
    int firstVisibleColumn() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    GridModel* model_;
};

} // namespace pursekin
