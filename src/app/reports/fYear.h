// SPDX-License-Identifier: MIT
#pragma once

// Qt's headers come first, and moc does not read the core's: it needs nothing of them.
#include <QAbstractTableModel>
#include <QFont>
#include <QWidget>

#ifndef Q_MOC_RUN
#include "budget/YearFigures.h"
#endif

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPainter;
class QPushButton;
class QTableView;

namespace pursekin {

class ChangePath;

class Main;

/// The year's figures as a table: categories as rows, the twelve months and the year as columns, a totals row.
/// Each cell shows the budgeted, spent or remaining amount, or all of them; a screen reader reads each cell's
/// category, month and every figure. Budgeted amounts are edited in place (EditRole).
class YearModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Show
    {
        Budgeted,
        Spent,
        Remaining,
        All
    };
    static constexpr int YearColumn = 13;

    explicit YearModel(QObject* parent = nullptr);
    void setFigures(YearFigures figures, Show show);
    const YearFigures& figures() const { return figures_; }
    Show show() const { return show_; }
    /// The settings' font, which the overspent figures and the totals show in bold.
    void setFont(const QFont& font) { font_ = font; }

    /// The category row (nullptr for the totals row) and the figures of a cell (nullptr for the category column).
    const CategoryYear* rowAt(int row) const;
    const CellFigures* cellAt(int row, int column) const;
    /// The text a screen reader says for the cell, and its tool tip.
    QString describe(int row, int column) const;
    /// What a cell shows, without the markings only colour gives.
    QString cellText(int row, int column) const;

    /// Called with the category, month and typed text when a budgeted cell is edited; true when saved.
    std::function<bool(std::int32_t catId, int month, const QString& text)> editBudget;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    YearFigures figures_;
    Show show_ = Show::Budgeted;
    QFont font_;
};

/// Reports > "Year at a Glance…": the year view, with the year and the figures shown chosen above the table,
/// carry-over switched per category, a budgeted cell edited in place, "Fill to the End of the Year", a cell's
/// expenses, and Print, Save as PDF and CSV export.
class fYear : public QWidget
{
    Q_OBJECT
public:
    explicit fYear(Main& main, QWidget* parent = nullptr);
    ~fYear() override;

    /// Reads the figures again (after every change, and when the year or what is shown changes).
    void fill();
    void showYear(int year);
    /// Makes the cell of the category and month (0 = the year column) current.
    void selectCell(std::int32_t catId, int month);

    QTableView* grid() const { return fg_; }
    YearModel* model() const { return model_; }

    void fillToEndOfYear();
    /// The current cell's expenses, in a window of their own.
    void openExpenses();
    void setCarry(bool carries, bool overspending);
    void print();
    void savePdf();
    void exportCsv();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int year() const;
    QString titleText() const;
    void currentChanged();
    void draw(QPainter& painter, QPagedPaintDevice& device) const;
    bool saveBudget(std::int32_t catId, int month, const QString& text);

    Main& main_;
    QLabel* title_;
    QComboBox* cYear_;
    QComboBox* cShow_;
    QTableView* fg_;
    YearModel* model_;
    QCheckBox* chkCarry_;
    QCheckBox* chkOverspending_;
    QLabel* carryNote_;
    QPushButton* cmdFill_;
    QPushButton* cmdExpenses_;
    QPushButton* cmdPrint_;
    QPushButton* cmdSavePdf_;
    QPushButton* cmdExportCsv_;
    int changeToken_ = 0;
    /// Held apart from the main window, which a child outlives while the main window's QObject part deletes it.
    ChangePath* changes_ = nullptr;
    bool refreshQueued_ = false;
    bool filling_ = false;
};

} // namespace pursekin
