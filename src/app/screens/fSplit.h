// SPDX-License-Identifier: MIT
#pragma once

// Qt's headers come first: moc cannot parse the standard library's concepts when it meets them before Qt's own.
#include <QDialog>

#ifndef Q_MOC_RUN
#include "budget/Splits.h"
#endif

#include <cstdint>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pursekin {

class AppContext;

/// Shares one expense among categories (or one income among parts): the whole payment (its date, description and
/// amount) stays as the bank shows it, and the parts are entered one by one in the entry row (an expense's
/// category, amount, note; Return adds the part).
/// What is still to assign is shown as the amount is typed, and OK is enabled only when nothing is. Saving replaces
/// the expense (or the split it is a part of) by the parts, as one step.
class fSplit : public QDialog
{
    Q_OBJECT
public:
    /// For the expense (or income) `recordId`, which may already be a part of a split: that split is then edited
    /// whole.
    fSplit(AppContext& app, bool expense, std::int32_t recordId, QWidget* parent = nullptr);
    /// False when the record could not be found (the reason has been shown).
    bool ready() const { return ready_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addPart();
    void removePart();
    void showParts();
    void showRemainder();
    /// The whole less the parts listed; with `typed`, less the amount being typed as well.
    MoneyTotal remainder(bool typed) const;
    void save();
    /// Takes the whole and, for a part of a split, the split's parts; false when the record is not there.
    bool takeRecord(std::int32_t recordId);
    QString title() const;

    AppContext& app_;
    SplitEntry entry_;
    bool ready_ = false;
    QComboBox* category_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* note_ = nullptr;
    QPushButton* add_ = nullptr;
    QTableWidget* parts_ = nullptr;
    QLabel* remainder_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace pursekin
