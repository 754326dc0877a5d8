// SPDX-License-Identifier: MIT
#include "reports/fChartGrid.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "common/Calendar.h"
#include "reports/CashFlowChart.h"
#include "reports/PdfExport.h"
#include "shell/FaultBoundary.h"
#include "shell/RefreshAfterChanges.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"
#include "storage/RecordSet.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace pursekin {

namespace {

// Measures in twips, each converted by twipsToPixels where it is used: the banner's height, the
// title's offset from the top and the window's least height.
constexpr int BannerHeightTwips = 900;
constexpr int TitleTopTwips = 200;
constexpr int MinHeightTwips = 2000;
// Month, Earned, Spent and Savings.
constexpr int Columns = 4;

// The current record's month name and year.
QString periodText(const RecordView& rs)
{
    return qs(MonthName(static_cast<int>(rs.GetInt("Month")))) + ' ' + QString::number(rs.GetInt("Year"));
}

// The table takes ownership of each item once it is set in a cell or as a header.
QTableWidgetItem* item(const QString& text, Qt::Alignment alignment)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment(alignment);
    return cell;
}

} // namespace

fChartGrid::fChartGrid(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), shape_(new QFrame(this)), title_(new QLabel(this)),
      fg_(new QTableWidget(this)), chart_(new CashFlowChart(this)),
      savePdf_(new QPushButton(QStringLiteral("Save as PDF\u2026"), this))
{
    setObjectName("fChartGrid");
    setWindowTitle("Income vs Expenses");
    const AppContext& app = workspace_.app();
    // The settings keep colours as BGR values. The banner, the title and the window share the two
    // made here.
    const QColor mainColor = colorFromBgr(app.gMainColor);
    const QColor fontColor = colorFromBgr(app.gFontColor);

    shape_->setObjectName("Shape");
    shape_->setFrameShape(QFrame::Box);
    // The banner frame is filled and bordered in the main colour; layoutControls sizes it behind
    // the title and the button.
    shape_->setStyleSheet(
        QStringLiteral("QFrame#Shape { background: %1; border: 1px solid %1; }").arg(mainColor.name()));
    title_->setObjectName("Title");
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setFont(settingsFont(qs(app.gFontName), 16));
    setColors(title_, mainColor, fontColor);
    setColors(this, mainColor, fontColor);

    fg_->setObjectName("fg");
    fg_->setAccessibleName("Income vs Expenses");
    fg_->setFont(settingsFont(qs(app.gFontName), app.gFontSize));
    fg_->setStyleSheet("QTableWidget { gridline-color: black; }");
    fg_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg_->setSelectionMode(QAbstractItemView::NoSelection);
    fg_->setFocusPolicy(Qt::StrongFocus); // a screen reader reads the figures from the focused table
    fg_->verticalHeader()->hide();
    fg_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fg_->horizontalHeader()->setHighlightSections(false);
    fg_->setColumnCount(Columns);
    fg_->setRowCount(0);
    // Header items are made once here. Graph_Cash_Flow only changes their text, and layoutControls
    // reads it to size the columns.
    for (int c = 0; c < Columns; ++c) {
        fg_->setHorizontalHeaderItem(c, item(QString(), Qt::AlignCenter));
    }

    chart_->setLook(mainColor, fontColor, settingsFont(qs(app.gFontName), app.gFontSize));
    savePdf_->setObjectName("cmdSavePdf");
    connect(savePdf_, &QPushButton::clicked, this, &fChartGrid::savePdf);

    setMinimumHeight(twipsToPixels(MinHeightTwips));
    // Every change, from any window, shows here once the action that made it has finished.
    changes_ = refreshAfterChanges(*this, *workspace_.app().changes,
                                   [this] { runGuarded(workspace_.app().prompt, [this] { Graph_Cash_Flow(); }); });
}

void fChartGrid::Graph_Cash_Flow()
{
    // clearContents empties the cells but keeps the header items, whose texts are set again below.
    fg_->clearContents();
    // Held in status_, so the record set outlives this call.
    status_ = workspace_.app().gBudget->GetMonthlyStatus();
    RecordSet& rs = *status_;
    // Newest month first for the table. The chart's list, built in the same order, is reversed
    // before it is handed over.
    rs.SetSort("Year desc, month desc");
    fg_->setRowCount(static_cast<int>(rs.RecordCount()));
    QString first;
    QString last;
    std::vector<CashFlowMonth> months;
    const QStringList headings = {"Month", "Earned", "Spent", "Savings"};
    for (int c = 0; c < Columns; ++c) {
        // With no records the headings go blank, so an empty table shows no column names.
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
            // A month whose figures are beyond the money range has no bar to draw; its row says so.
            if (const auto e = earned.toMoney(), s = spent.toMoney(); e && s) {
                months.push_back({static_cast<int>(rs.GetInt("Month")), static_cast<int>(rs.GetInt("Year")), *e, *s});
            }
        }
        // Sorted oldest first, the first record is the earliest period and the last is the latest,
        // for the title.
        rs.SetSort("Year, month");
        rs.MoveFirst();
        first = periodText(rs);
        rs.MoveLast();
        last = periodText(rs);
    }
    // first and last stay empty only when there were no records.
    title_->setText(first.isEmpty() && last.isEmpty() ? QStringLiteral("Financial Overview: NO DATA AVAILABLE")
                                                      : "Financial Overview " + first + " to " + last);
    std::reverse(months.begin(), months.end()); // the chart runs forward in time
    chart_->setMonths(std::move(months));
    // The new title can need a smaller font or a taller banner, so the layout is redone.
    layoutControls();
}

QSize fChartGrid::sizeHint() const
{
    // 12000 by 9000 twips, wider than tall.
    return {twipsToPixels(12000), twipsToPixels(9000)};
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
    const QSize button = savePdf_->sizeHint();
    // The title stays centred clear of the button on either side. Too long for its line, it takes a smaller font,
    // down to the settings' size, and then wraps under a taller banner, rather than lose both its ends. When the
    // button would leave the title less than a third of the width, the button goes under the title instead.
    const int margin = twipsToPixels(120);
    // Worked example with a 100-pixel button and an 8-pixel margin. A width of 900 leaves 900 -
    // 232 = 668, at least 300, so the button stays beside the title and the room is 668. A width
    // of 300 leaves 68, under 100, so the button moves below and the room is 300 - 16 = 284.
    const bool buttonBelow = width() - 2 * (button.width() + 2 * margin) < width() / 3;
    const int side = buttonBelow ? margin : button.width() + 2 * margin;
    const int room = std::max(0, width() - 2 * side);
    const AppContext& app = workspace_.app();
    QFont titleFont = settingsFont(qs(app.gFontName), 16);
    const double smallest = settingsFont(qs(app.gFontName), app.gFontSize).pointSizeF();
    // The font shrinks one point at a time from 16 and stops at the settings' size. Text still too
    // wide then wraps.
    while (QFontMetrics(titleFont).horizontalAdvance(title_->text()) > room && titleFont.pointSizeF() - 1 >= smallest) {
        titleFont.setPointSizeF(titleFont.pointSizeF() - 1);
    }
    title_->setFont(titleFont);
    // Tall enough for the wrapped text at this width, and never shorter than the banner leaves
    // below titleTop.
    const int titleHeight = std::max(title_->heightForWidth(room) + 4, bannerHeight - titleTop - 4);
    title_->setGeometry(side, titleTop, room, titleHeight);
    // Beside the title, the button is centred in the banner's height. Below the title, it sits 4
    // pixels under it.
    const int buttonTop = buttonBelow ? titleTop + titleHeight + 4 : std::max(0, (bannerHeight - button.height()) / 2);
    // The banner grows to hold the title and, when below, the button, and the chart and table
    // start under its bottom.
    const int bannerBottom =
        std::max({bannerHeight, titleTop + titleHeight + 4, buttonBelow ? buttonTop + button.height() + 4 : 0});
    shape_->setGeometry(0, 0, width(), bannerBottom);
    savePdf_->setGeometry(width() - button.width() - margin, buttonTop, button.width(), button.height());
    // Kept above its sibling widgets, so neither the frame nor the title covers it.
    savePdf_->raise();

    // The left offset is 5% of the parent's width, or of this widget's own when it has no parent,
    // while the area's width is 90% of this widget's.
    const QWidget* outer = parentWidget() ? parentWidget() : this;
    const int left = static_cast<int>(std::lround(outer->width() * 0.05));
    const int top = bannerBottom;
    const int areaWidth = static_cast<int>(std::lround(width() * 0.9));
    const int areaHeight = std::max(0, height() - top - twipsToPixels(200));
    const int gap = twipsToPixels(120);
    // A wide window puts the chart beside the table, any other above it; the table keeps at least a few rows.
    int gridWidth = areaWidth;
    // An area 800 wide and 300 tall is at least twice as wide as tall: the table gets 800*2/5 =
    // 320 and the chart the rest, less the gap. At 600 by 400, the chart takes 400*11/20 = 220 on
    // top and the table what remains below.
    if (areaWidth >= 2 * areaHeight) {
        gridWidth = areaWidth * 2 / 5;
        fg_->setGeometry(left, top, gridWidth, areaHeight);
        chart_->setGeometry(left + gridWidth + gap, top, std::max(0, areaWidth - gridWidth - gap), areaHeight);
    } else {
        const int chartHeight = areaHeight * 11 / 20;
        chart_->setGeometry(left, top, areaWidth, chartHeight);
        fg_->setGeometry(left, top + chartHeight + gap, areaWidth, std::max(0, areaHeight - chartHeight - gap));
    }
    // Each column starts at 90% of a quarter of the table's width, 72 for a table 320 wide.
    const int columnWidth = static_cast<int>(std::lround(gridWidth * 0.9 / Columns));
    const QFontMetrics headings(fg_->horizontalHeader()->font());
    for (int c = 0; c < Columns; ++c) {
        // Never narrower than its widest text: the table scrolls sideways rather than cut a figure.
        const QTableWidgetItem* heading = fg_->horizontalHeaderItem(c);
        int widest = heading ? headings.horizontalAdvance(heading->text()) : 0;
        for (int r = 0; r < fg_->rowCount(); ++r) {
            if (const QTableWidgetItem* cell = fg_->item(r, c)) {
                // A cell with a font of its own is measured in it; the others are measured in the
                // table's.
                const QFont cellFont = cell->data(Qt::FontRole).isValid() ? cell->font() : fg_->font();
                widest = std::max(widest, QFontMetrics(cellFont).horizontalAdvance(cell->text()));
            }
        }
        // 200 twips of padding beyond the widest text.
        fg_->setColumnWidth(c, std::max(columnWidth, widest + twipsToPixels(200)));
    }
    fg_->setVisible(true);
}

void fChartGrid::savePdf()
{
    // The title serves as the suggested file name and as the document's title. exportPdf asks
    // where, then calls the lambda to write the pages.
    exportPdf(workspace_, this, pdfFileName(title_->text()), title_->text(), [this](QPdfWriter& pdf) {
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // The screen's resolution, so that the chart's text, measured on the screen, is drawn at the same size.
        pdf.setResolution(logicalDpiX());
        // The painter ends its output when it goes out of scope at the lambda's end.
        QPainter painter(&pdf);
        drawPdf(painter, pdf);
    });
}

void fChartGrid::drawPdf(QPainter& painter, QPdfWriter& pdf) const
{
    const AppContext& app = workspace_.app();
    // In the writer's device units, the page being the area inside its margins.
    const QRectF page(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));
    painter.setPen(Qt::black);
    painter.setFont(settingsFont(qs(app.gFontName), 16, true));
    // One and a half lines of the 16-point bold font tall; the title wraps within the page's
    // width.
    const QRectF titleRect(page.left(), page.top(), page.width(), painter.fontMetrics().height() * 1.5);
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title_->text());
    double y = titleRect.bottom();
    // The chart, 40% of the page's height with a 2% gap after it, is drawn only when the table has
    // rows.
    if (fg_->rowCount() > 0) {
        const double chartHeight = page.height() * 0.4;
        chart_->renderWhole(painter, QRectF(page.left(), y, page.width(), chartHeight));
        y += chartHeight + page.height() * 0.02;
    }

    // The table as the grid shows it: the same texts, months left-aligned, amounts right-aligned.
    painter.setFont(settingsFont(qs(app.gFontName), std::clamp<int>(app.gFontSize, 8, 12)));
    // Rows are 1.6 lines tall, with text inset by an average character width on each side, in four
    // equal columns across the page.
    const double rowHeight = painter.fontMetrics().height() * 1.6;
    const double pad = painter.fontMetrics().averageCharWidth();
    const double columnWidth = page.width() / Columns;
    // drawRow(-1) draws the centred headings. Other rows draw the table's items, the month on the
    // left and the amounts on the right. Each call moves y down one row.
    const auto drawRow = [&](int row) {
        for (int c = 0; c < Columns; ++c) {
            const QRectF cell(page.left() + c * columnWidth, y, columnWidth, rowHeight);
            painter.drawRect(cell);
            const QTableWidgetItem* it = row < 0 ? fg_->horizontalHeaderItem(c) : fg_->item(row, c);
            const Qt::Alignment along = row < 0 ? Qt::AlignHCenter : c == 0 ? Qt::AlignLeft : Qt::AlignRight;
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), along | Qt::AlignVCenter, it ? it->text() : QString());
        }
        y += rowHeight;
    };
    // The bold font is set only while the heading row is drawn; the plain one is restored for the
    // body.
    const auto heading = [&] {
        QFont bold = painter.font();
        bold.setBold(true);
        const QFont plain = painter.font();
        painter.setFont(bold);
        drawRow(-1);
        painter.setFont(plain);
    };
    if (fg_->rowCount() > 0) {
        heading();
    }
    for (int row = 0; row < fg_->rowCount(); ++row) {
        // A row that would cross the page's bottom goes on a new page, which repeats the headings
        // at its top.
        if (y + rowHeight > page.bottom()) {
            pdf.newPage();
            y = page.top();
            heading();
        }
        drawRow(row);
    }
}

} // namespace pursekin
