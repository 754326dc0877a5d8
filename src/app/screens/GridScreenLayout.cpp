// SPDX-License-Identifier: MIT
// The helpers of the grid screens' layout pass: the add strip and the grid under the banner, the controls under
// their columns, and the program's font and colours.
#include "screens/GridScreen.h"

#include "screens/GridTable.h"

#include "budget/AppContext.h"
#include "shell/Ui.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pursekin {

namespace {

/// Room a figure needs beside its text: the cell's margins and grid line, or the frame of a text box under it.
int figurePadding()
{
    return twipsToPixels(200);
}

} // namespace

int GridScreen::columnLeft(int column) const
{
    int left = 0;
    for (int i = 0; i < column; ++i) {
        left += columnWidth(i);
    }
    return left;
}

int GridScreen::columnWidth(int column) const
{
    return fg_->isColumnHidden(column) ? 0 : fg_->columnWidth(column);
}

int GridScreen::gridWidth() const
{
    return std::max(0, width() - twipsToPixels(400));
}

int GridScreen::arrangeStripAndGrid(int controlHeight, int bottomMargin)
{
    const auto tw = [](double twips) { return twipsToPixels(twips); };
    const int left = tw(200);
    QFont labelFont = settingsFont();
    labelFont.setBold(true);
    labelFont.setUnderline(true);
    const int controlsTop = QFontMetrics(labelFont).height() + tw(40) + tw(20);
    frame2_->setGeometry(left, shape_->y() + shape_->height(), gridWidth(), controlsTop + controlHeight);

    const int gridTop = frame2_->y() + frame2_->height();
    int gridHeight = fg_->height();
    if (height() > gridTop + tw(800)) {
        gridHeight = height() - gridTop - tw(bottomMargin);
    }
    fg_->setGeometry(left, gridTop, gridWidth(), gridHeight);
    // Room for two whole rows at the least, so that no row's figures are cut off at the bottom.
    const int twoRows = fg_->horizontalHeader()->height() + 2 * fg_->verticalHeader()->defaultSectionSize() +
                        fg_->horizontalScrollBar()->sizeHint().height() + tw(bottomMargin);
    setMinimumHeight(gridTop + std::max(tw(1000), twoRows));
    sizeColumns();
    // Narrower than its figures, the screen would cut a number: the child area scrolls instead.
    const int least = fitFiguresInColumns() + tw(400);
    if (minimumWidth() < least) {
        setMinimumWidth(least);
    }
    return controlsTop;
}

bool GridScreen::isFigureColumn(int column) const
{
    const ColumnSpec& shape = columns_[static_cast<std::size_t>(column)];
    return shape.WidthShare != 0.0 && shape.Kind != "String";
}

int GridScreen::headingWidth(int column) const
{
    QFont font = settingsFont();
    font.setBold(true);
    font.setUnderline(true);
    return QFontMetrics(font).horizontalAdvance(columns_[static_cast<std::size_t>(column)].Caption) + figurePadding();
}

int GridScreen::figureWidth(int column) const
{
    int widest = headingWidth(column);
    // The widest figure is the text of the lowest or the highest value (or of a value out of range): the record
    // set finds them in one pass, and only their cells are made, however many rows the grid holds.
    const int field = records_ && records_->IsOpen()
                          ? records_->FieldIndex(us(columns_[static_cast<std::size_t>(column)].Field))
                          : -1;
    if (field >= 0 && fg_->rowCount() > 0) {
        const RecordSet::Extremes at = records_->FieldExtremes(field);
        for (const long long row : {at.lowest, at.highest, at.firstNull}) {
            if (row < 0 || row >= fg_->rowCount()) {
                continue;
            }
            const GridCell& cell = fg_->gridModel()->cell(static_cast<int>(row), column);
            const QVariant cellFont = cell.data(Qt::FontRole);
            const QFont font = cellFont.isValid() ? cellFont.value<QFont>() : fg_->font();
            widest = std::max(widest, QFontMetrics(font).horizontalAdvance(cell.text()) + figurePadding());
        }
    }
    const QFontMetrics metrics(settingsFont());
    for (const QString& text : extraFigures(column)) {
        widest = std::max(widest, metrics.horizontalAdvance(text) + figurePadding());
    }
    return widest;
}

QStringList GridScreen::extraFigures(int) const
{
    return {};
}

bool GridScreen::figuresFit() const
{
    for (int i = 0; i < deleteColumn(); ++i) {
        if (isFigureColumn(i) && fg_->columnWidth(i) < figureWidth(i)) {
            return false;
        }
    }
    return true;
}

int GridScreen::fitFiguresInColumns()
{
    int least = 0;
    int missing = 0;
    std::vector<int> texts;
    for (int i = 0; i < deleteColumn(); ++i) {
        if (fg_->isColumnHidden(i)) {
            continue;
        }
        if (!isFigureColumn(i)) {
            texts.push_back(i);
            least += headingWidth(i);
            continue;
        }
        const int need = figureWidth(i);
        least += need;
        if (fg_->columnWidth(i) < need) {
            missing += need - fg_->columnWidth(i);
            fg_->setColumnWidth(i, need);
        }
    }
    // The description gives way first: the text column of the largest share.
    std::stable_sort(texts.begin(), texts.end(), [this](int a, int b) {
        return columns_[static_cast<std::size_t>(a)].WidthShare > columns_[static_cast<std::size_t>(b)].WidthShare;
    });
    for (const int i : texts) {
        const int spare = std::max(0, fg_->columnWidth(i) - headingWidth(i));
        const int taken = std::min(spare, missing);
        fg_->setColumnWidth(i, fg_->columnWidth(i) - taken);
        missing -= taken;
    }
    return least + twipsToPixels(590);
}

void GridScreen::fitTitle()
{
    const QString full = titleText();
    const int room = title_->width();
    QFont font = title_->font();
    const double smallest = settingsFont().pointSizeF();
    while (QFontMetrics(font).horizontalAdvance(full) > room && font.pointSizeF() - 1 >= smallest) {
        font.setPointSizeF(font.pointSizeF() - 1);
    }
    title_->setFont(font);
    const QString shown = QFontMetrics(font).elidedText(full, Qt::ElideRight, room);
    title_->setText(shown);
    title_->setToolTip(shown == full ? QString() : full);
}

void GridScreen::placeUnderColumn(QWidget& control, int column, int top, int height)
{
    control.setGeometry(columnLeft(column), top, std::max(0, columnWidth(column) - twipsToPixels(10)), height);
}

void GridScreen::placeAddButton(QWidget& add, int top, int height)
{
    const int addLeft = columnLeft(deleteColumn());
    const int room = gridWidth() - addLeft;
    add.setGeometry(addLeft, top, room > 0 ? room : add.width(), height);
}

void GridScreen::sizeColumns()
{
    SizeGridColumns(*fg_, columns_);
}

void GridScreen::layoutBannerAndLabels()
{
    shape_->setGeometry(0, 0, width(), shape_->height());
    title_->resize(std::max(0, width() - 2 * title_->x()), title_->height());
    StyleFormTitle(appearance_, *title_, *shape_, *monthYear_);
    fitTitle();
    const std::size_t before = labels_.size();
    LayoutColumnLabels(appearance_, *frame2_, labels_, columns_,
                       static_cast<int>(std::lround(pixelsToTwips(fg_->width()))));
    // Where a figure column was widened past its share, its heading follows it.
    for (std::size_t j = 0; j < labels_.size(); ++j) {
        ClickableLabel* label = labels_[j];
        const int column = static_cast<int>(j);
        label->setGeometry(columnLeft(column), label->y(), columnWidth(column), label->height());
    }
    for (std::size_t j = before; j < labels_.size(); ++j) {
        connect(labels_[j], &ClickableLabel::clicked, this, [this, j] { headingClicked(static_cast<int>(j)); });
    }
    if (labels_.size() > before) {
        orderTabStops();
    }
}

QFont GridScreen::settingsFont() const
{
    return appearance_.font();
}

QColor GridScreen::mainColor() const
{
    return colorFromBgr(appearance_.mainColor);
}

QColor GridScreen::fontColor() const
{
    return colorFromBgr(appearance_.fontColor);
}

} // namespace pursekin
