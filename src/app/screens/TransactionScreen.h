// SPDX-License-Identifier: MIT
#pragma once

#include "screens/GridScreen.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class QLineEdit;
class QPushButton;

namespace pursekin {

class Workspace;

/// The common ground of the expense and income screens: an add strip of new-transaction fields under their columns
/// with an Add button, whose description box shows a placeholder until the user enters it; the overlay's date,
/// description and amount boxes; and the recent-activity panel brought up to date with every fill.
///
/// A screen creates the boxes below in its constructor, in the order the Tab key is to visit them and with its own
/// controls among them, then calls connectAddStrip(), replaces its table object and calls loadScreen().
class TransactionScreen : public GridScreen
{
    Q_OBJECT
protected:
    /// `placeholder` is what the new description box shows until entered; `gridBottomMargin` the twips left below
    /// the grid.
    TransactionScreen(Workspace& workspace, const QString& titleName, const QString& placeholder, int gridBottomMargin,
                      QWidget* parent);

    /// A text box of the add strip or the overlay.
    static QLineEdit* textBox(QWidget* parent, const QString& name, const QString& accessibleName,
                              Qt::Alignment alignment);

    /// An add-strip field and the grid column it stands under.
    struct StripField
    {
        QWidget* control;
        int column;
    };
    /// The add strip's fields, left to right (the Add button not among them).
    virtual std::vector<StripField> addStripFields() const = 0;
    /// The Add button or Return in the amount box: validate the add strip, add its transaction, save and refill.
    virtual void addTransaction() = 0;
    /// The add strip ready for a new transaction of the period on display (on every period change).
    virtual void resetAddStrip() = 0;
    /// The add strip under the banner in the program's colours and font, its amount cleared: on load and on every
    /// resize of the user's.
    virtual void styleAddStrip();
    /// The height of the add strip's fields: that of the amount box.
    virtual int stripFieldHeight() const;

    /// Ends an edit on the focus entering an add-strip field or the Add button, and makes both add.
    void connectAddStrip();
    /// Puts the placeholder into the description box, its beginning in sight however narrow the box.
    void showPlaceholder();

    // Split payments (TransactionSplits.cpp): `expense` says which kind the screen lists.
    /// Split… (Ctrl+T, and the grid's context menu) on the screen's chosen row; call once loadScreen() has built
    /// the grid.
    void addSplitCommand(bool expense);
    /// Takes the marks of the parts of splits from the split table, once per fill (beforeRows).
    void takeSplitMarks(bool expense);
    /// Marks a cell of a part of a split with the payment it belongs to (decorateCell).
    void markSplitPart(GridCell& cell, const RecordView& records) const;
    /// When the row is a part of a split: asks whether to delete the whole split, does so on Yes and refills.
    /// False for a row of no split, which the screen deletes as it always has.
    bool deletedAsSplit(int row, bool expense);
    /// When the record is a part of a split and the edit changes its amount: says that its amount is changed with
    /// Split… only, and gives true (the edit stays open).
    bool refusedAsSplitPart(std::int32_t id, bool expense, bool amountChanged);

    QString editDescription(int row) const override;
    void afterRows() override;
    void periodChanged() override;
    void arrangeControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QLineEdit* NewTrxDate = nullptr;
    QLineEdit* NewTrxDesc = nullptr;
    QLineEdit* NewTrxAmt = nullptr;
    QPushButton* Add = nullptr;
    QLineEdit* TrxDate = nullptr;
    QLineEdit* TrxDesc = nullptr;
    QLineEdit* TrxAmt = nullptr;

private:
    /// Opens the split editor on the grid's current row; nothing when the screen shows a whole year.
    void splitChosen(bool expense);

    /// The mark of each record of the period that is a part of a split, by record number.
    std::unordered_map<std::int32_t, QString> splitMarks_;
    QString placeholder_;
    int gridBottomMargin_;
};

} // namespace pursekin
