// SPDX-License-Identifier: MIT
#include "screens/GridRoutines.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "common/Calendar.h"
#include "screens/ClickableLabel.h"
#include "shell/Ui.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace pursekin {

namespace {

/// Paints cells without focus frame or selection highlight, and a cell holding only a picture with the picture
/// centred (the delete column).
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A cell holding a picture and no text is painted by hand: background, then the picture
    // centred. The +1 offsets QRect::center's rounding down. For example, a 20 px cell has centre
    // 9, so a 16 px picture spans 2 to 17, leaving 2 px on each side.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant decoration = index.data(Qt::DecorationRole);
        if (decoration.canConvert<QPixmap>() && index.data(Qt::DisplayRole).toString().isEmpty()) {
            const QVariant background = index.data(Qt::BackgroundRole);
            if (background.canConvert<QBrush>()) {
                painter->fillRect(option.rect, background.value<QBrush>());
            }
            const QPixmap picture = decoration.value<QPixmap>();
            const QSize size = picture.deviceIndependentSize().toSize();
            const QRect target(QPoint(option.rect.center().x() - size.width() / 2 + 1,
                                      option.rect.center().y() - size.height() / 2 + 1),
                               size);
            painter->drawPixmap(target, picture);
            return;
        }
        // Every other cell gets the default painting, freed of focus and selection by
        // initStyleOption.
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Clearing both states stops the default painter from drawing a focus frame or a
        // highlight.
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    }
};

} // namespace

Appearance Appearance::of(const AppContext& app)
{
    return {app.gMainColor, app.gFontColor, qs(app.gFontName), app.gFontSize};
}

QFont Appearance::font(bool bold) const
{
    return pursekin::settingsFont(fontName, fontSize, bold);
}

// Every column but the last is hidden when its share is 0. The last (the delete column) stays
// shown at a fixed 250 twips. The delegate is set only once, so repeated calls do not replace it.
void SetupGrid(const Appearance& look, QTableView& fg, const ColumnSpecs& columns)
{
    const int count = static_cast<int>(columns.size());
    fg.verticalHeader()->hide();

    // The header row is a thin strip only: the readable headings are the labels above the grid.
    QHeaderView* header = fg.horizontalHeader();
    header->setFixedHeight(twipsToPixels(50));
    header->setFont(look.font(true));
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Fixed);
    for (int i = 0; i < count - 1; ++i) {
        fg.setColumnHidden(i, columns[static_cast<std::size_t>(i)].WidthShare == 0.0);
    }
    fg.setColumnWidth(count - 1, twipsToPixels(250));

    fg.setFrameShape(QFrame::NoFrame);
    QPalette p = fg.palette();
    p.setColor(QPalette::Base, colorFromBgr(look.mainColor));
    fg.setPalette(p);
    fg.setFont(look.font());
    // Rows are the font's height plus 60 twips, but never under 250 twips, the delete column's
    // width.
    const int rowHeight = std::max(QFontMetrics(fg.font()).height() + twipsToPixels(60), twipsToPixels(250));
    fg.verticalHeader()->setDefaultSectionSize(rowHeight);
    fg.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    fg.setShowGrid(true);
    fg.setSelectionMode(QAbstractItemView::NoSelection);
    fg.setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fg.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fg.setWordWrap(true);
    if (!dynamic_cast<GridDelegate*>(fg.itemDelegate())) {
        fg.setItemDelegate(new GridDelegate(&fg));
    }
}

// Twips left after the 590 are split by share and rounded. For example, a grid 6590 twips wide and
// a share of 0.25 give nearbyint(6000 × 0.25) = 1500 twips. The last column keeps its width. A
// grid of 590 twips or less leaves every width unchanged.
void SizeGridColumns(QTableView& fg, const ColumnSpecs& columns)
{
    // 590 twips are kept back for the delete column, the edges and the scroll bar.
    const double width = pixelsToTwips(fg.width());
    if (width <= 590) {
        return;
    }
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        const double twips = std::nearbyint((width - 590) * columns[i].WidthShare);
        fg.setColumnWidth(static_cast<int>(i), twipsToPixels(twips));
    }
}

// Labels are made only when the vector has fewer than the columns, each tagged with its column
// position in "Index", and are reused on later calls. Widths use the same share formula as
// SizeGridColumns, and `left` accumulates them so each label sits over its column. A share of 0
// hides the label and, with a usable width over 590, adds nothing to `left`. A width of 590 or
// less keeps each label's current width.
void LayoutColumnLabels(const Appearance& look, QWidget& frame, std::vector<ClickableLabel*>& labels,
                        const ColumnSpecs& columns, int usableWidth)
{
    QFont font = look.font(true);
    font.setUnderline(true);
    int left = 0;
    for (std::size_t j = 0; j + 1 < columns.size(); ++j) {
        if (j >= labels.size()) {
            auto* label = new ClickableLabel(&frame);
            label->setObjectName("ColumnLabel");
            label->setProperty("Index", static_cast<int>(j));
            labels.push_back(label);
        }
        ClickableLabel* label = labels[j];
        const ColumnSpec& column = columns[j];
        label->setAlignment(Qt::AlignCenter);
        label->setFont(font);
        setColors(label, colorFromBgr(look.mainColor), colorFromBgr(look.fontColor));
        label->setText(column.Caption);
        label->setToolTip("Click here to order the data by " + column.Caption);
        label->setCursor(Qt::PointingHandCursor);
        label->setVisible(column.WidthShare != 0.0);
        int width = label->width();
        if (usableWidth > 590) {
            width = twipsToPixels((usableWidth - 590) * column.WidthShare);
        }
        label->setGeometry(left, 0, width, QFontMetrics(font).height() + twipsToPixels(40));
        left += width;
    }
}

// The title sits 200 twips from the top at 16 points. The band behind it is 1100 twips high, in
// the main colour for both background and text. The month list goes just below the title.
void StyleFormTitle(const Appearance& look, QLabel& title, QWidget& shape, QComboBox& monthYear)
{
    title.setFont(pursekin::settingsFont(look.fontName, 16));
    setColors(&title, colorFromBgr(look.mainColor), colorFromBgr(look.fontColor));
    title.setAlignment(Qt::AlignCenter);
    title.setGeometry(title.x(), twipsToPixels(200), title.width(), QFontMetrics(title.font()).height() + 4);

    setColors(&shape, colorFromBgr(look.mainColor), colorFromBgr(look.mainColor));
    shape.setGeometry(0, 0, shape.width(), twipsToPixels(1100));

    monthYear.setFont(look.font());
    int left = monthYear.x();
    // Never narrower than its longest entry ("2004 September" at the largest font), which it would cut.
    const int width = std::max(twipsToPixels(2000), monthYear.sizeHint().width());
    // The list is centred in the band only when the band is wider than the list plus 300 twips;
    // otherwise it keeps its x.
    if (shape.width() > width + twipsToPixels(300)) {
        left = shape.width() / 2 - width / 2;
    }
    monthYear.setGeometry(left, title.y() + title.height(), width, monthYear.sizeHint().height());
}

// Entries are appended, not replacing what is there, so the selection is offset by the earlier
// count. For example, one earlier item and selected 3 give index 4.
void FillMonthYearList(AppContext& app, QComboBox& list, std::int16_t month, std::int16_t year)
{
    const MonthYearList periods = monthYearEntries(*app.gBudget, month, year);
    const int first = list.count();
    for (const std::string& entry : periods.entries) {
        list.addItem(qs(entry));
    }
    const int selected = periods.selected < 0 ? -1 : first + periods.selected;
    list.setCurrentIndex(selected);
    // With nothing selected, "[SELECT]" shows: as the edit text of an editable list, otherwise as
    // the placeholder shown at index -1.
    if (selected < 0) {
        if (list.isEditable()) {
            list.setEditText("[SELECT]");
        } else {
            list.setPlaceholderText("[SELECT]");
        }
    }
}

void FillBudgetCategoryList(AppContext& app, std::int16_t month, std::int16_t year, QComboBox& list)
{
    RecordSet::Ptr budget = app.gBudget->GetMonthBudget(month, year, true);
    list.clear();
    for (budget->MoveFirst(); !budget->Eof(); budget->MoveNext()) {
        list.addItem(qs(budget->GetText("CatDesc")));
    }
    // The list is left with no category chosen.
    list.setCurrentIndex(-1);
}

void FillUnusedCategoryList(AppContext& app, std::int16_t month, std::int16_t year, QComboBox& list)
{
    RecordSet::Ptr unused = app.gBudget->GetUnusedCategories(month, year);
    list.clear();
    // An empty set skips the sort and the loop.
    if (unused->RecordCount() > 0) {
        unused->MoveFirst();
        unused->SetSort("CatDesc");
        // MoveFirst again after SetSort, so the loop starts at the first record of the sorted
        // order.
        for (unused->MoveFirst(); !unused->Eof(); unused->MoveNext()) {
            list.addItem(qs(unused->GetText("CatDesc")));
        }
    }
    list.setCurrentIndex(-1);
}

// The prefix, the month's name, a space and the year.
QString periodTitle(const QString& prefix, MonthYear period)
{
    return prefix + qs(MonthName(period.month)) + " " + QString::number(period.year);
}

QString cellTextOf(const RecordView& records, const ColumnSpec& column)
{
    const std::string field = us(column.Field);
    // A null field shows as an empty cell.
    if (records.IsNull(field)) {
        return {};
    }
    // The Kind values are compared exactly, so "Money" and "Date" must match in case; any other
    // kind shows the field's plain text.
    if (column.Kind == "Money") {
        return qs(records.GetMoney(field).format(2));
    }
    if (column.Kind == "Date") {
        return qs(records.GetDate(field).format());
    }
    return qs(records.Get(field).toText());
}

// A red cross drawn at twice the pixels with ratio 2, so its device-independent size, which the
// delegate and ClickableLabel use, is `size`. For example, size 16 gives a 32 × 32 pixmap, a
// margin of 3.52 and a pen 2.56 wide.
QPixmap deletePicture(int size)
{
    const qreal ratio = 2.0; // drawn at twice the size so that it stays sharp on high-density screens
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size * 0.22;
    painter.setPen(QPen(QColor(200, 30, 30), size * 0.16, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(margin, margin), QPointF(size - margin, size - margin));
    painter.drawLine(QPointF(size - margin, margin), QPointF(margin, size - margin));
    return picture;
}

} // namespace pursekin
