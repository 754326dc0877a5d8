// SPDX-License-Identifier: MIT
#pragma once

// Qt's headers come first, and moc does not read the core's: it needs nothing of them.
#include <QWidget>

#include "reports/YearModel.h"

#ifndef Q_MOC_RUN
#include "change/ChangeSubscription.h"
#endif

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QPagedPaintDevice;
class QPainter;
class QPushButton;
class QTableView;

namespace pursekin {

class Workspace;

/// Reports > "Year at a Glance…": the year view, with the year and the figures shown chosen above the table,
/// carry-over switched per category, a budgeted cell edited in place, "Fill to the End of the Year", a cell's
/// expenses, and Print, Save as PDF and CSV export.
class fYear : public QWidget
{
    Q_OBJECT
public:
    explicit fYear(Workspace& workspace, QWidget* parent = nullptr);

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
    /// The table's look and keys, over the model.
    void setUpGrid();
    /// The controls in their rows: the choices, the table, the carry-over and the buttons.
    QLayout* layOut(QLabel* yearLabel, QLabel* showLabel);
    /// The years with a budget, and this year, this year chosen.
    void fillYears();
    int year() const;
    QString titleText() const;
    void currentChanged();
    void draw(QPainter& painter, QPagedPaintDevice& device) const;
    bool saveBudget(std::int32_t catId, int month, const QString& text);

    Workspace& workspace_;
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
    bool filling_ = false;
    ChangeSubscription changes_;
};

} // namespace pursekin
