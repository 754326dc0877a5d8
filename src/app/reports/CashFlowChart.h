// SPDX-License-Identifier: MIT
#pragma once

// Qt's headers come first: moc, which reads this file, stumbles on C++20 standard headers unless Qt has set up its
// own definitions before them.
#include <QColor>
#include <QFont>
#include <QWidget>

#include "common/Money.h"

#include <vector>

class QBarSet;
class QChart;
class QChartView;
class QLineSeries;
class QPainter;
class QScrollBar;

namespace pursekin {

/// One month of the overview as the chart draws it.
struct CashFlowMonth
{
    int month = 0;
    int year = 0;
    Money earned;
    Money spent;
};

/// The picture of the overview: earned and spent as a pair of bars per month, savings as a line, the oldest month
/// left and the newest right, money on the value axis in the "$0.00" form. As many months are shown as have room
/// for readable bars; the scroll bar under the chart reaches the others, and month names are thinned to those that
/// fit. Hovering a bar or the line shows the month and its figure.
class CashFlowChart : public QWidget
{
    Q_OBJECT
public:
    explicit CashFlowChart(QWidget* parent = nullptr);
    ~CashFlowChart() override;

    /// `months` oldest first; shows the newest.
    void setMonths(std::vector<CashFlowMonth> months);
    /// The window's colours around the plot and its font for names and figures.
    void setLook(const QColor& background, const QColor& text, const QFont& font);

    /// Draws every month (no scrolling) into `target`, as the saved overview shows it.
    void renderWhole(QPainter& painter, const QRectF& target) const;

    QChart* chart() const { return chart_; }
    QBarSet* earnedSet() const;
    QBarSet* spentSet() const;
    QLineSeries* savingsLine() const;
    QScrollBar* scrollBar() const { return scroll_; }
    /// The months in view: the first one's index and how many.
    int firstShown() const { return first_; }
    int shownCount() const { return shown_; }

    /// What hovering shows for month `index` and one of "Earned", "Spent" or "Savings".
    QString toolTip(int index, const QString& series) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void showRange();

    QChartView* view_;
    QChart* chart_;
    QScrollBar* scroll_;
    std::vector<CashFlowMonth> months_;
    QColor background_;
    QColor text_;
    QFont font_;
    int first_ = 0;
    int shown_ = 0;
    int last_ = 0; ///< the first month in view when the newest are, at the last rebuild
};

} // namespace pursekin
