// SPDX-License-Identifier: MIT
// The helpers of the grid screens' layout pass: the add strip and the grid under the banner, the controls under
// their columns, and the program's font and colours.
#include "screens/GridScreen.h"

#include "screens/GridTable.h"

#include "budget/AppContext.h"
#include "shell/Ui.h"

#include <QFrame>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace pursekin {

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
    setMinimumHeight(gridTop + tw(1000));
    sizeColumns();
    return controlsTop;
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
    StyleFormTitle(app_, *title_, *shape_, *monthYear_);
    const std::size_t before = labels_.size();
    LayoutColumnLabels(app_, *frame2_, labels_, columns_, static_cast<int>(std::lround(pixelsToTwips(fg_->width()))));
    for (std::size_t j = before; j < labels_.size(); ++j) {
        connect(labels_[j], &ClickableLabel::clicked, this, [this, j] { headingClicked(static_cast<int>(j)); });
    }
    if (labels_.size() > before) {
        orderTabStops();
    }
}

QFont GridScreen::settingsFont() const
{
    return pursekin::settingsFont(qs(app_.gFontName), app_.gFontSize);
}

QColor GridScreen::mainColor() const
{
    return colorFromBgr(app_.gMainColor);
}

QColor GridScreen::fontColor() const
{
    return colorFromBgr(app_.gFontColor);
}

} // namespace pursekin
