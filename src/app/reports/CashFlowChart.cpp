// SPDX-License-Identifier: MIT
#include "reports/CashFlowChart.h"

#include "common/Calendar.h"
#include "reports/ChartScale.h"
#include "shell/Ui.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pursekin {

namespace {

const QColor EarnedColor(46, 125, 50);
const QColor SpentColor(239, 108, 0);
const QColor SavingsColor(21, 101, 192);
/// The most of a chart's width a money name on the value axis may take before the compact form is used.
constexpr double LabelShare = 0.2;

QString monthText(const CashFlowMonth& m)
{
    return qs(MonthName(m.month)) + ' ' + QString::number(m.year);
}

/// Months per month name so that names do not run into each other: a step that keeps quarters and years lined up.
int labelStep(double slotPixels, const QFontMetrics& fm)
{
    const int monthLabel = fm.horizontalAdvance(QStringLiteral("May 2004")) + fm.averageCharWidth() * 2;
    const int yearLabel = fm.horizontalAdvance(QStringLiteral("2004")) + fm.averageCharWidth() * 2;
    for (const int k : {1, 2, 3, 4, 6, 12, 24, 60, 120, 240}) {
        if (k * slotPixels >= (k < 12 ? monthLabel : yearLabel)) {
            return k;
        }
    }
    return 600;
}

bool labelled(const CashFlowMonth& m, int step)
{
    if (step < 12) {
        return (m.month - 1) % step == 0;
    }
    return m.month == 1 && m.year % (step / 12) == 0;
}

struct Look
{
    QColor background;
    QColor text;
    QFont font;
};

/// A money figure in few characters: "$2.5M", "-$750k", "$40".
QString compactDollars(double value)
{
    const double size = std::abs(value);
    const auto [scale, unit] = size >= 1e9   ? std::pair{1e9, QStringLiteral("B")}
                               : size >= 1e6 ? std::pair{1e6, QStringLiteral("M")}
                               : size >= 1e3 ? std::pair{1e3, QStringLiteral("k")}
                                             : std::pair{1.0, QString()};
    return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + QString::number(size / scale, 'g', 4) + unit;
}

/// Fills an empty chart with the months `first` to `first + count - 1` in view, month names thinned for
/// `slotPixels` of width per month, in a chart of `chartSize`.
void populate(QChart& chart, const std::vector<CashFlowMonth>& months, const Look& look, int first, int count,
              double slotPixels, QSizeF chartSize)
{
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setBackgroundBrush(look.background);
    chart.setBackgroundPen(Qt::NoPen);
    chart.setBackgroundRoundness(0);
    chart.setPlotAreaBackgroundBrush(Qt::white);
    chart.setPlotAreaBackgroundVisible(true);
    chart.setMargins(QMargins(4, 4, 8, 2));
    chart.layout()->setContentsMargins(0, 0, 0, 0);
    chart.legend()->setLabelColor(look.text);
    chart.legend()->setFont(look.font);
    chart.legend()->setAlignment(Qt::AlignTop);

    auto* earned = new QBarSet(QStringLiteral("Earned"));
    auto* spent = new QBarSet(QStringLiteral("Spent"));
    earned->setColor(EarnedColor);
    earned->setBorderColor(EarnedColor.darker(130));
    spent->setColor(SpentColor);
    spent->setBorderColor(SpentColor.darker(130));
    auto* savings = new QLineSeries;
    savings->setName(QStringLiteral("Savings"));
    savings->setPen(QPen(SavingsColor, 2.5));
    double lo = 0;
    double hi = 0;
    for (std::size_t i = 0; i < months.size(); ++i) {
        const double e = months[i].earned.toDouble();
        const double s = months[i].spent.toDouble();
        earned->append(e);
        spent->append(s);
        // Only the months in view: a line from a point outside would enter across the plot's edge.
        if (i >= static_cast<std::size_t>(first) && i < static_cast<std::size_t>(first + count)) {
            savings->append(static_cast<double>(i), (months[i].earned - months[i].spent).toDouble());
        }
        lo = std::min({lo, e, s, e - s});
        hi = std::max({hi, e, s, e - s});
    }
    savings->setPointsVisible(slotPixels >= 12);
    auto* bars = new QBarSeries;
    bars->setBarWidth(std::min(0.8, 100.0 / slotPixels)); // a few months stay bars, not blocks
    bars->append(earned);
    bars->append(spent);
    chart.addSeries(bars);
    chart.addSeries(savings);

    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setStartValue(-0.5);
    const int step = labelStep(slotPixels, QFontMetrics(look.font));
    // Only the months in view are named: the axis shortens every name to the room its category has, and a
    // category reaching back to months out of view has next to none.
    for (std::size_t i = static_cast<std::size_t>(first); i < months.size() && i < std::size_t(first + count); ++i) {
        if (labelled(months[i], step)) {
            const QString name = step < 12
                                     ? qs(MonthName(months[i].month)).left(3) + ' ' + QString::number(months[i].year)
                                     : QString::number(months[i].year);
            x->append(name, static_cast<double>(i));
        }
    }
    x->setRange(first - 0.5, first + count - 0.5);
    x->setGridLineVisible(false);

    auto* y = new QCategoryAxis;
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Cents are the finest step money has.
    const std::vector<double> ticks = ChartScale::fit(lo, hi, 100, 0.01).lines();
    y->setStartValue(ticks.front() - 1e-6);
    QStringList names;
    int widest = 0;
    const QFontMetrics fm(look.font);
    for (const double t : ticks) {
        names << qs(Money::fromRaw(std::llround(t * 10000)).formatDollars());
        widest = std::max(widest, fm.horizontalAdvance(names.back()));
    }
    // The chart shortens a money name that takes more than its share of a narrow chart to "...", which names no
    // figure at all; a compact form such as "$2.5M" stays readable.
    if (widest > chartSize.width() * LabelShare) {
        names.clear();
        for (const double t : ticks) {
            names << compactDollars(t);
        }
    }
    // Each money name has the height between its line and the one below; where that is less than a line of text the
    // chart shortens it to "...". A short chart names every second (or third...) line instead, zero always among
    // them.
    const double plotHeight = chartSize.height() - 2.0 * (fm.height() + 12) - 6;
    const double gap = ticks.size() > 1 ? plotHeight / static_cast<double>(ticks.size() - 1) : plotHeight;
    const int stride = std::max(1, static_cast<int>(std::ceil(fm.height() * 1.25 / std::max(1.0, gap))));
    const auto zero = std::find_if(ticks.begin(), ticks.end(), [](double t) { return std::abs(t) < 1e-9; });
    const std::ptrdiff_t zeroAt = zero == ticks.end() ? 0 : zero - ticks.begin();
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if ((static_cast<std::ptrdiff_t>(i) - zeroAt) % stride == 0) {
            y->append(names[static_cast<int>(i)], ticks[i]);
        }
    }
    y->setRange(ticks.front(), ticks.back());
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(x), static_cast<QAbstractAxis*>(y)}) {
        axis->setLabelsFont(look.font);
        axis->setLabelsColor(look.text);
        axis->setLinePenColor(look.text);
    }
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(savings)}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

/// The width of the plot inside a chart this wide: less the money names on the left and the margins.
double plotWidth(double chartWidth, const QFont& font)
{
    const QFontMetrics fm(font);
    return std::max(40.0, chartWidth - fm.horizontalAdvance(QStringLiteral("-$00000.00")) - 40);
}

} // namespace

CashFlowChart::CashFlowChart(QWidget* parent)
    : QWidget(parent), view_(new QChartView(this)), chart_(nullptr), scroll_(new QScrollBar(Qt::Horizontal, this))
{
    setObjectName("CashFlowChart");
    view_->setObjectName("chart");
    view_->setAccessibleName("Chart of earned, spent and savings by month");
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    scroll_->setObjectName("chartScroll");
    scroll_->setAccessibleName("Months shown in the chart");
    scroll_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(scroll_);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
        first_ = value;
        showRange();
    });
    rebuild();
}

CashFlowChart::~CashFlowChart() = default;

void CashFlowChart::setMonths(std::vector<CashFlowMonth> months)
{
    months_ = std::move(months);
    first_ = -1; // the newest months
    rebuild();
}

void CashFlowChart::setLook(const QColor& background, const QColor& text, const QFont& font)
{
    background_ = background;
    text_ = text;
    font_ = font;
    rebuild();
}

QBarSet* CashFlowChart::earnedSet() const
{
    const auto bars = chart_->series();
    auto* series = bars.isEmpty() ? nullptr : qobject_cast<QBarSeries*>(bars.first());
    return series ? series->barSets().value(0) : nullptr;
}

QBarSet* CashFlowChart::spentSet() const
{
    const auto bars = chart_->series();
    auto* series = bars.isEmpty() ? nullptr : qobject_cast<QBarSeries*>(bars.first());
    return series ? series->barSets().value(1) : nullptr;
}

QLineSeries* CashFlowChart::savingsLine() const
{
    const auto all = chart_->series();
    return all.size() < 2 ? nullptr : qobject_cast<QLineSeries*>(all.at(1));
}

QString CashFlowChart::toolTip(int index, const QString& series) const
{
    if (index < 0 || index >= static_cast<int>(months_.size())) {
        return {};
    }
    const CashFlowMonth& m = months_[static_cast<std::size_t>(index)];
    const Money figure = series == QLatin1String("Earned")  ? m.earned
                         : series == QLatin1String("Spent") ? m.spent
                                                            : m.earned - m.spent;
    return monthText(m) + '\n' + series + ": " + qs(figure.formatDollars());
}

void CashFlowChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize() != event->size()) {
        rebuild();
    }
}

void CashFlowChart::rebuild()
{
    const int n = static_cast<int>(months_.size());
    const QFontMetrics fm(font_);
    const double plot = plotWidth(std::max(width(), 200), font_);
    // Room for two bars a little wider than a digit in every month shown.
    const double minSlot = std::max(16.0, fm.averageCharWidth() * 3.0);
    shown_ = std::clamp(static_cast<int>(plot / minSlot), 1, std::max(1, n));
    const int last = std::max(0, n - shown_);
    // Showing the newest months, the chart goes on showing them as the window's width changes.
    first_ = first_ < 0 || first_ >= last_ ? last : std::min(first_, last);
    last_ = last;

    auto* chart = new QChart;
    populate(*chart, months_, {background_, text_, font_}, first_, shown_, plot / shown_,
             QSizeF(std::max(width(), 200), height() - (last > 0 ? scroll_->sizeHint().height() : 0)));
    // The view gives up the chart it showed without deleting it; the first time, that is the empty chart the view
    // made for itself, not one of ours.
    QChart* old = view_->chart();
    view_->setChart(chart);
    chart_ = chart;
    delete old;

    auto* bars = qobject_cast<QBarSeries*>(chart_->series().first());
    connect(bars, &QBarSeries::hovered, this, [this](bool on, int index, QBarSet* set) {
        if (on) {
            QToolTip::showText(QCursor::pos(), toolTip(index, set->label()), view_);
        } else {
            QToolTip::hideText();
        }
    });
    connect(savingsLine(), &QLineSeries::hovered, this, [this](const QPointF& point, bool on) {
        if (on) {
            QToolTip::showText(QCursor::pos(), toolTip(static_cast<int>(std::lround(point.x())), "Savings"), view_);
        } else {
            QToolTip::hideText();
        }
    });

    const QSignalBlocker quiet(scroll_);
    scroll_->setRange(0, last);
    scroll_->setPageStep(shown_);
    scroll_->setSingleStep(1);
    scroll_->setValue(first_);
    scroll_->setVisible(last > 0);
}

void CashFlowChart::showRange()
{
    rebuild(); // the month names belong to the months in view
}

void CashFlowChart::renderWhole(QPainter& painter, const QRectF& target) const
{
    // Laid out in the screen's units and scaled into the target. Text is measured on the screen and drawn at the
    // device's resolution, so the device should have the screen's resolution for the two to agree.
    const double scale = painter.device()->logicalDpiX() / static_cast<double>(logicalDpiX());
    const QSizeF size = target.size() / scale;
    QGraphicsScene scene;
    auto* chart = new QChart;
    const int n = std::max(1, static_cast<int>(months_.size()));
    const double plot = plotWidth(size.width(), font_);
    populate(*chart, months_, {Qt::white, Qt::black, font_}, 0, n, plot / n, size);
    chart->setBackgroundVisible(false);
    scene.addItem(chart);
    chart->resize(size);
    chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, target, scene.sceneRect());
    painter.restore();
}

} // namespace pursekin
