// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace pursekin {

class Main;

/// The budget set-up screen: a first budget made by ticking common categories and entering their monthly amounts.
/// It writes one budget line per ticked category for the current month and then shows the budget screen.
class fGenericCat : public QWidget
{
    Q_OBJECT
public:
    explicit fGenericCat(Main& main, QWidget* parent = nullptr);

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

    Main& main_;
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
};

} // namespace pursekin
