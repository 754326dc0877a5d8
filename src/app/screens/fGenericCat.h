// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#ifndef Q_MOC_RUN
#include "change/ChangeSubscription.h"
#endif

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace pursekin {

class AppContext;

/// The budget set-up screen: a first budget made by ticking common categories and entering their monthly amounts.
/// It writes one budget line per ticked category for the current month and then shows the budget screen, which
/// `openBudget` opens. While it is open it follows every change of the budget: a month that has lines shows them,
/// and the offer to start from an earlier budget names the latest one.
class fGenericCat : public QWidget
{
    Q_OBJECT
public:
    fGenericCat(AppContext& app, std::function<QWidget*()> openBudget, QWidget* parent = nullptr);

    /// The offered categories, in the order of the screen's rows.
    static const std::vector<QString>& offeredCategories();

    /// Row i's check box (`CatDesc` element i) and amount box (`Amount` element i).
    QCheckBox* categoryBox(int i) const { return CatDesc[static_cast<std::size_t>(i)]; }
    QLineEdit* amountBox(int i) const { return Amount[static_cast<std::size_t>(i)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void categoryToggled(std::size_t i, bool ticked);
    void amountLeft(std::size_t i);
    void createBudget();
    void copyLatest();
    void closeAndOpenBudget();
    void arrange();
    /// The month's lines (when it has any of the offered categories) and the offer of the latest earlier budget.
    /// With `copyForward`, an empty month first receives a copy of the month before's lines (GetMonthBudget).
    void showMonth(bool copyForward);
    /// showMonth() after a change, with the screen sized again.
    void monthChanged();

    AppContext& app_;
    std::function<QWidget*()> openBudget_;
    QTextEdit* RTB;
    QFrame* Shape;
    QLabel* Label1;
    QLabel* label2;
    QFrame* Line1;
    std::vector<QCheckBox*> CatDesc;
    std::vector<QLineEdit*> Amount;
    QPushButton* Add;
    /// Offered to a returning user whose last budget lies more than a month back: that month's lines again.
    QPushButton* CopyLatest = nullptr;
    std::int16_t latestMonth_ = 0;
    std::int16_t latestYear_ = 0;
    bool loaded_ = false;
    bool shownOnce_ = false;
    ChangeSubscription changes_;
};

} // namespace pursekin
