// SPDX-License-Identifier: MIT
#include "reports/fChartGrid.h"

#include "budget/AppContext.h"
#include "budget/Calendar.h"
#include "budget/cBudget.h"
#include "shell/Main.h"
#include "shell/Ui.h"
#include "storage/RecordSet.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QTableWidget>

#include <cmath>

namespace pursekin {

namespace {

constexpr int BannerHeightTwips = 900;
constexpr int TitleTopTwips = 200;
constexpr int MinHeightTwips = 2000;
constexpr int Columns = 4;

QString periodText(const RecordSet& rs)
{
    return qs(MonthName(static_cast<int>(rs.GetInt("Month")))) + ' ' + QString::number(rs.GetInt("Year"));
}

QTableWidgetItem* item(const QString& text, Qt::Alignment alignment)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment(alignment);
    return cell;
}

} // namespace

fChartGrid::fChartGrid(Main& main, QWidget* parent)
    : QWidget(parent), main_(main), shape_(new QFrame(this)), title_(new QLabel(this)), fg_(new QTableWidget(this))
{
    setObjectName("fChartGrid");
    setWindowTitle("Income vs Expenses");
    const AppContext& app = main_.app();
    const QColor mainColor = colorFromBgr(app.gMainColor);
    const QColor fontColor = colorFromBgr(app.gFontColor);

    shape_->setObjectName("Shape");
    shape_->setFrameShape(QFrame::Box);
    shape_->setStyleSheet(
        QStringLiteral("QFrame#Shape { background: %1; border: 1px solid %1; }").arg(mainColor.name()));
    title_->setObjectName("Title");
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(settingsFont(qs(app.gFontName), 16));
    setColors(title_, mainColor, fontColor);
    setColors(this, mainColor, fontColor);

    fg_->setObjectName("fg");
    fg_->setAccessibleName("Income vs Expenses");
    fg_->setFont(settingsFont(qs(app.gFontName), app.gFontSize));
    fg_->setStyleSheet("QTableWidget { gridline-color: black; }");
    fg_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg_->setSelectionMode(QAbstractItemView::NoSelection);
    fg_->setFocusPolicy(Qt::NoFocus);
    fg_->verticalHeader()->hide();
    fg_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fg_->horizontalHeader()->setHighlightSections(false);
    fg_->setColumnCount(Columns);
    fg_->setRowCount(0);
    for (int c = 0; c < Columns; ++c) {
        fg_->setHorizontalHeaderItem(c, item(QString(), Qt::AlignCenter));
    }

    setMinimumHeight(twipsToPixels(MinHeightTwips));
}

void fChartGrid::Graph_Cash_Flow()
{
    fg_->clearContents();
    status_ = main_.app().gBudget->GetMonthlyStatus();
    RecordSet& rs = *status_;
    rs.SetSort("Year desc, month desc");
    fg_->setRowCount(static_cast<int>(rs.RecordCount()));
    QString first;
    QString last;
    const QStringList headings = {"Month", "Earned", "Spent", "Savings"};
    for (int c = 0; c < Columns; ++c) {
        fg_->horizontalHeaderItem(c)->setText(rs.RecordCount() > 0 ? headings[c] : QString());
    }
    if (rs.RecordCount() > 0) {
        const Qt::Alignment amount = Qt::AlignRight | Qt::AlignTop;
        int row = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++row) {
            const MoneyTotal earned = totalField(rs, "Earned");
            const MoneyTotal spent = totalField(rs, "Spent");
            fg_->setItem(row, 0, item(periodText(rs), Qt::AlignLeft | Qt::AlignBottom));
            fg_->setItem(row, 1, item(qs(earned.formatDollars()), amount));
            fg_->setItem(row, 2, item(qs(spent.formatDollars()), amount));
            fg_->setItem(row, 3, item(qs((earned - spent).formatDollars()), amount));
        }
        rs.SetSort("Year, month");
        rs.MoveFirst();
        first = periodText(rs);
        rs.MoveLast();
        last = periodText(rs);
    }
    title_->setText(first.isEmpty() && last.isEmpty() ? QStringLiteral("Financial Overview: NO DATA AVAILABLE")
                                                      : "Financial Overview " + first + " to " + last);
    layoutControls();
}

QSize fChartGrid::sizeHint() const
{
    return {twipsToPixels(9600), twipsToPixels(6000)};
}

void fChartGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void fChartGrid::layoutControls()
{
    const int bannerHeight = twipsToPixels(BannerHeightTwips);
    const int titleTop = twipsToPixels(TitleTopTwips);
    shape_->setGeometry(0, 0, width(), bannerHeight);
    title_->setGeometry(0, titleTop, width(), std::max(title_->sizeHint().height(), bannerHeight - titleTop - 4));
    const QWidget* outer = parentWidget() ? parentWidget() : this;
    const int gridTop = bannerHeight;
    const int gridWidth = static_cast<int>(std::lround(width() * 0.9));
    fg_->setGeometry(static_cast<int>(std::lround(outer->width() * 0.05)), gridTop, gridWidth,
                     std::max(0, height() - gridTop - twipsToPixels(200)));
    const int columnWidth = static_cast<int>(std::lround(gridWidth * 0.9 / Columns));
    for (int c = 0; c < Columns; ++c) {
        fg_->setColumnWidth(c, columnWidth);
    }
    fg_->setVisible(true);
}

} // namespace pursekin
