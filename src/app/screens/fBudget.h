// SPDX-License-Identifier: MIT
#pragma once

#include "screens/GridScreen.h"

#ifndef Q_MOC_RUN
#include "budget/YearFigures.h"
#endif

#include <map>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pursekin {

class Workspace;

/// The budget screen: one month's budget lines (or a whole year's sums) with what was spent and what remains, and
/// totals below. Lines are added in the add strip, their amounts changed in place and lines without spending
/// deleted; a whole-year view allows no changes.
class fBudget : public GridScreen
{
    Q_OBJECT
public:
    explicit fBudget(Workspace& workspace, QWidget* parent = nullptr);

    /// The category cells carry the share of the line's budget spent (1 = all of it), drawn as a small bar at
    /// the cell's right end; a line that spends without a budget counts as past all of it.
    static constexpr int SpentShareRole = Qt::UserRole + 1;

protected:
    ColumnSpecs defineColumns() const override;
    QString initialSortOrder() const override { return "CatDesc"; }
    RecordSet::Ptr periodRecords() override;
    QString titleText() const override;
    std::vector<OverlayControl> overlayControls() const override;
    int descriptionColumn() const override;
    bool gridClicksAllowed() const override;
    bool fillLeavesHeaderCurrent() const override { return true; }
    void beforeRows() override;
    void decorateCell(GridCell& item, const ColumnSpec& column, const RecordView& records) override;
    void afterRows() override;
    QStringList extraFigures(int column) const override;
    bool editChanged(int row) override;
    QString editDescription(int row) const override;
    bool saveEdit(int row) override;
    void deleteRow(int row) override;
    void periodChanged() override;
    void loaded() override;
    void activated() override;
    void arrangeControls() override;

private:
    /// The Remaining total's tool tip and accessible description: what recurring items still take this month.
    void describeMoneyAhead(MoneyTotal remaining);
    void addLine();
    void resetAddStrip();
    void enableAddStrip();
    /// Ctrl+G: the year view of the screen's year, on the current line's category and month.
    void openYearView();

    QComboBox* NewCatDesc;
    QLineEdit* NewTrxAmt;
    QLineEdit* NewSpentAmt;
    QLineEdit* NewRemaining;
    QPushButton* Add;
    QComboBox* CatDesc;
    QLineEdit* TrxAmt;
    QLineEdit* SpentAmt;
    QLineEdit* Remaining;
    QLabel* Totals;
    QLineEdit* TotalTrxAmt;
    QLineEdit* TotalSpentAmt;
    QLineEdit* TotalRemaining;
    ClickableLabel* Printable;
    /// The month's figures of the categories that carry over, for the Remaining cells' tool tips.
    std::map<std::int32_t, CellFigures> carried_;
};

} // namespace pursekin
