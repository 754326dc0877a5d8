// SPDX-License-Identifier: MIT
#include "screens/GridScreen.h"

#include "budget/AppContext.h"
#include "budget/Calendar.h"
#include "budget/cBudget.h"
#include "common/ScopeExit.h"
#include "shell/FaultBoundary.h"
#include "shell/Main.h"
#include "shell/Ui.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace pursekin {

namespace {

QFont fontOf(const AppContext& app, bool bold = false)
{
    return pursekin::settingsFont(qs(app.gFontName), app.gFontSize, bold);
}

/// Paints cells without focus frame or selection highlight, and a cell holding only a picture with the picture
/// centred (the delete column).
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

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
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    }
};

} // namespace

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

// --- shared routines ---------------------------------------------------------------------------------------------

void SetupGrid(const AppContext& app, QTableWidget& fg, const ColumnSpecs& columns)
{
    const int count = static_cast<int>(columns.size());
    fg.clearContents();
    fg.setRowCount(1);
    fg.setColumnCount(count);
    fg.verticalHeader()->hide();

    // The header row is a thin strip only: the readable headings are the labels above the grid.
    QHeaderView* header = fg.horizontalHeader();
    header->setFixedHeight(twipsToPixels(50));
    header->setFont(fontOf(app, true));
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Fixed);
    QStringList captions;
    for (int i = 0; i < count - 1; ++i) {
        captions << columns[static_cast<std::size_t>(i)].Caption;
    }
    captions << QString();
    fg.setHorizontalHeaderLabels(captions);
    for (int i = 0; i < count - 1; ++i) {
        fg.setColumnHidden(i, columns[static_cast<std::size_t>(i)].WidthShare == 0.0);
    }
    fg.setColumnWidth(count - 1, twipsToPixels(250));

    fg.setFrameShape(QFrame::NoFrame);
    QPalette p = fg.palette();
    p.setColor(QPalette::Base, colorFromBgr(app.gMainColor));
    fg.setPalette(p);
    fg.setFont(fontOf(app));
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

void SizeGridColumns(QTableWidget& fg, const ColumnSpecs& columns)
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

void LayoutColumnLabels(const AppContext& app, QWidget& frame, std::vector<ClickableLabel*>& labels,
                        const ColumnSpecs& columns, int usableWidth)
{
    QFont font = fontOf(app, true);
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
        setColors(label, colorFromBgr(app.gMainColor), colorFromBgr(app.gFontColor));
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

void StyleFormTitle(const AppContext& app, QLabel& title, QWidget& shape, QComboBox& monthYear)
{
    title.setFont(pursekin::settingsFont(qs(app.gFontName), 16));
    setColors(&title, colorFromBgr(app.gMainColor), colorFromBgr(app.gFontColor));
    title.setAlignment(Qt::AlignCenter);
    title.setGeometry(title.x(), twipsToPixels(200), title.width(), QFontMetrics(title.font()).height() + 4);

    setColors(&shape, colorFromBgr(app.gMainColor), colorFromBgr(app.gMainColor));
    shape.setGeometry(0, 0, shape.width(), twipsToPixels(1100));

    monthYear.setFont(fontOf(app));
    int left = monthYear.x();
    const int width = twipsToPixels(2000);
    if (shape.width() > width + twipsToPixels(300)) {
        left = shape.width() / 2 - width / 2;
    }
    monthYear.setGeometry(left, title.y() + title.height(), width, monthYear.sizeHint().height());
}

void FillMonthYearList(AppContext& app, QComboBox& list, std::int16_t month, std::int16_t year)
{
    const MonthYearList periods = monthYearEntries(*app.gBudget, month, year);
    const int first = list.count();
    for (const std::string& entry : periods.entries) {
        list.addItem(qs(entry));
    }
    const int selected = periods.selected < 0 ? -1 : first + periods.selected;
    list.setCurrentIndex(selected);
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
    list.setCurrentIndex(-1);
}

void FillUnusedCategoryList(AppContext& app, std::int16_t month, std::int16_t year, QComboBox& list)
{
    RecordSet::Ptr unused = app.gBudget->GetUnusedCategories(month, year);
    list.clear();
    if (unused->RecordCount() > 0) {
        unused->MoveFirst();
        unused->SetSort("CatDesc");
        for (unused->MoveFirst(); !unused->Eof(); unused->MoveNext()) {
            list.addItem(qs(unused->GetText("CatDesc")));
        }
    }
    list.setCurrentIndex(-1);
}

QString periodTitle(const QString& prefix, MonthYear period)
{
    return prefix + qs(MonthName(period.month)) + " " + QString::number(period.year);
}

QString cellTextOf(const RecordSet& records, const ColumnSpec& column)
{
    const std::string field = us(column.Field);
    if (records.IsNull(field)) {
        return {};
    }
    if (column.Kind == "Money") {
        return qs(records.GetMoney(field).format(2));
    }
    if (column.Kind == "Date") {
        return qs(records.GetDate(field).format());
    }
    return qs(records.Get(field).toText());
}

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

// --- GridScreen ----------------------------------------------------------------------------------------------------

GridScreen::GridScreen(Main& main, const QString& titleName, QWidget* parent)
    : QWidget(parent), main_(main), app_(main.app()), shape_(new QFrame(this)), title_(new QLabel(this)),
      monthYear_(new QComboBox(this)), frame2_(new QFrame(this)), fg_(new QTableWidget(this)), delete_(new QLabel(this))
{
    shape_->setObjectName("Shape");
    shape_->setFrameShape(QFrame::NoFrame);
    title_->setObjectName(titleName);
    title_->move(twipsToPixels(600), title_->y());
    monthYear_->setObjectName("cMonthYear");
    monthYear_->setAccessibleName("Month");
    frame2_->setObjectName("Frame2");
    frame2_->setFrameShape(QFrame::NoFrame);
    fg_->setObjectName("fg");
    fg_->setToolTip("Modify any row in the table by clicking on that row");
    fg_->move(twipsToPixels(200), fg_->y());
    delete_->setObjectName("Delete");
    delete_->setPixmap(deletePicture(twipsToPixels(200)));
    delete_->hide();

    connect(monthYear_, &QComboBox::activated, this, &GridScreen::periodChosen);
    fg_->viewport()->installEventFilter(this);
    for (QScrollBar* bar : {fg_->verticalScrollBar(), fg_->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!busy_) {
                closeEdit();
            }
        });
    }
    endEditOnFocus(monthYear_);
    watchActivation();
}

GridScreen::~GridScreen() = default;

ClickableLabel* GridScreen::columnLabel(int j) const
{
    return j >= 0 && j < static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(j)] : nullptr;
}

void GridScreen::loadScreen()
{
    busy_ = true;
    const ScopeExit notBusy([this] { busy_ = false; });
    gridReady_ = false;
    const Date today = app_.today();
    period_ = {static_cast<std::int16_t>(today.month()), static_cast<std::int16_t>(today.year())};
    FillMonthYearList(app_, *monthYear_, period_.month, period_.year);
    sortOrder_ = initialSortOrder();
    editRow_ = -1;
    StyleFormTitle(app_, *title_, *shape_, *monthYear_);
    setUpColumns();
    fg_->move(fg_->x(), frame2_->y() + frame2_->height());
    for (const OverlayControl& overlay : overlayControls()) {
        overlay.control->setFont(settingsFont());
        QPalette p = overlay.control->palette();
        p.setColor(QPalette::Base, overlayColor());
        p.setColor(QPalette::Button, overlayColor());
        // Display-only overlay controls stay readable on the yellow.
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(40, 40, 40));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(40, 40, 40));
        overlay.control->setPalette(p);
        overlay.control->setAutoFillBackground(true);
        overlay.control->hide();
    }
    gridReady_ = true;
    fillGrid();
    loaded();
    busy_ = false;
    setColors(this, mainColor(), fontColor());
    arrangeControls();
}

void GridScreen::setUpColumns()
{
    columns_ = defineColumns();
    SetupGrid(app_, *fg_, columns_);
    SizeGridColumns(*fg_, columns_);
}

void GridScreen::decorateCell(QTableWidgetItem&, const ColumnSpec&, const RecordSet&) {}

void GridScreen::fillGrid()
{
    if (!gridReady_) {
        return;
    }
    const bool wasBusy = busy_;
    busy_ = true;
    const bool hidden = hideGridWhileFilling();
    if (hidden) {
        fg_->setUpdatesEnabled(false);
    }
    // However the fill ends, the grid paints again and the screen takes events again.
    const ScopeExit restore([this, wasBusy, hidden] {
        if (hidden) {
            fg_->setUpdatesEnabled(true);
        }
        busy_ = wasBusy;
    });
    if (!runGuarded(app_.prompt, [this] { writeRows(); })) {
        // What was written before the fault would be a part shown as the whole.
        fg_->setRowCount(0);
        records_ = RecordSet::create();
    }
}

void GridScreen::writeRows()
{
    records_ = periodRecords();
    records_->SetSort(us(sortOrder_));
    beforeRows();
    title_->setText(titleText());

    const int keptRow = fg_->currentRow();
    fg_->clearContents();
    fg_->setRowCount(static_cast<int>(records_->RecordCount()));
    const QPixmap picture = delete_->pixmap();
    int row = 0;
    for (records_->MoveFirst(); !records_->Eof(); records_->MoveNext(), ++row) {
        for (int i = 0; i < deleteColumn(); ++i) {
            const ColumnSpec& column = columns_[static_cast<std::size_t>(i)];
            auto* item = new QTableWidgetItem(cellTextOf(*records_, column));
            item->setBackground(Qt::white);
            item->setForeground(Qt::black);
            const bool number = column.Kind == "Money" || column.Kind == "Number";
            item->setTextAlignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
            decorateCell(*item, column, *records_);
            fg_->setItem(row, i, item);
        }
        auto* picked = new QTableWidgetItem;
        picked->setData(Qt::DecorationRole, picture);
        picked->setBackground(Qt::white);
        picked->setToolTip("Delete");
        fg_->setItem(row, deleteColumn(), picked);
    }
    afterRows();

    if (fillLeavesHeaderCurrent() || fg_->rowCount() == 0 || keptRow < 0) {
        fg_->setCurrentIndex(QModelIndex());
    } else {
        fg_->setCurrentCell(std::min(keptRow, fg_->rowCount() - 1), 0);
    }
}

bool GridScreen::closeEdit()
{
    if (editRow_ < 0) {
        return true;
    }
    if (closing_) {
        return false;
    }
    closing_ = true;
    // A fault in the question or the save must not leave every later edit unable to close.
    const ScopeExit notClosing([this] { closing_ = false; });
    bool ended = true;
    const int row = editRow_;
    if (row < fg_->rowCount() && editChanged(row)) {
        const PromptAnswer answer = ask("Would you like to save your changes to " + editDescription(row) + "?",
                                        "Save Changes", PromptButtons::YesNoCancel, PromptIcon::Question);
        if (answer == PromptAnswer::Yes) {
            if (saveEdit(row)) {
                endEdit();
                fillGrid();
            } else {
                ended = false;
            }
        } else if (answer == PromptAnswer::No) {
            endEdit();
        } else {
            ended = false;
            fg_->setCurrentCell(row, 0);
        }
    } else {
        endEdit();
    }
    return ended;
}

void GridScreen::endEdit()
{
    for (const OverlayControl& overlay : overlayControls()) {
        overlay.control->hide();
    }
    editRow_ = -1;
}

void GridScreen::beginEdit(int row)
{
    const bool wasBusy = busy_;
    busy_ = true;
    const ScopeExit restore([this, wasBusy] { busy_ = wasBusy; });
    editRow_ = row;
    editId_ = rowId(row);
    layOverlay();
}

void GridScreen::layOverlay()
{
    if (editRow_ < 0 || editRow_ >= fg_->rowCount()) {
        return;
    }
    const bool wasBusy = busy_;
    busy_ = true;
    const ScopeExit restore([this, wasBusy] { busy_ = wasBusy; });
    for (const OverlayControl& overlay : overlayControls()) {
        const QRect cell = fg_->visualRect(fg_->model()->index(editRow_, overlay.column));
        const QPoint topLeft = fg_->viewport()->mapTo(this, cell.topLeft());
        const QString text = cellText(editRow_, overlay.column);
        if (auto* combo = qobject_cast<QComboBox*>(overlay.control)) {
            const int entry = combo->findText(text, Qt::MatchExactly);
            if (entry >= 0) {
                combo->setCurrentIndex(entry);
            }
            // As high as the row, so that it covers no part of the row below.
            combo->setGeometry(QRect(topLeft, cell.size()));
        } else {
            if (auto* edit = qobject_cast<QLineEdit*>(overlay.control)) {
                edit->setText(text);
            }
            overlay.control->setGeometry(QRect(topLeft, cell.size()));
        }
        overlay.control->show();
        overlay.control->raise();
    }
}

void GridScreen::headingClicked(int j)
{
    const QString& field = columns_[static_cast<std::size_t>(j)].Field;
    sortOrder_ = sortOrder_ == field ? field + " Desc" : field;
    if (closeEdit()) {
        fillGrid();
    }
}

void GridScreen::gridMouseUp(const QPoint& pos)
{
    if (!gridClicksAllowed()) {
        return;
    }
    const bool onCell = fg_->indexAt(pos).isValid();
    if (!closeEdit() || !onCell) {
        return;
    }
    const int row = fg_->currentRow();
    if (row < 0) {
        return;
    }
    if (fg_->currentColumn() == deleteColumn()) {
        deleteRow(row);
    } else {
        beginEdit(row);
    }
}

void GridScreen::periodChosen(int index)
{
    if (!closeEdit()) {
        selectShownPeriod();
        return;
    }
    const std::optional<MonthYear> chosen = parseMonthYearEntry(us(monthYear_->itemText(index)));
    if (!chosen) {
        return;
    }
    period_ = *chosen;
    StyleFormTitle(app_, *title_, *shape_, *monthYear_);
    setUpColumns();
    fillGrid();
    periodChanged();
}

void GridScreen::selectShownPeriod()
{
    for (int i = 0; i < monthYear_->count(); ++i) {
        const std::optional<MonthYear> entry = parseMonthYearEntry(us(monthYear_->itemText(i)));
        if (entry && entry->month == period_.month && entry->year == period_.year) {
            monthYear_->setCurrentIndex(i);
            return;
        }
    }
}

QString GridScreen::cellText(int row, int column) const
{
    const QTableWidgetItem* item = fg_->item(row, column);
    return item ? item->text() : QString();
}

std::int32_t GridScreen::rowId(int row) const
{
    return cellText(row, 0).toInt();
}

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

void GridScreen::layOverlayKeepingTyped()
{
    struct Typed
    {
        QString text;
        int entry = -1;
    };
    const std::vector<OverlayControl> overlay = overlayControls();
    std::vector<Typed> typed;
    typed.reserve(overlay.size());
    for (const OverlayControl& control : overlay) {
        if (const auto* edit = qobject_cast<QLineEdit*>(control.control)) {
            typed.push_back({edit->text(), -1});
        } else if (const auto* combo = qobject_cast<QComboBox*>(control.control)) {
            typed.push_back({{}, combo->currentIndex()});
        } else {
            typed.push_back({});
        }
    }
    layOverlay();
    if (isVisible()) {
        return;
    }
    for (std::size_t i = 0; i < overlay.size(); ++i) {
        if (auto* edit = qobject_cast<QLineEdit*>(overlay[i].control)) {
            edit->setText(typed[i].text);
        } else if (auto* combo = qobject_cast<QComboBox*>(overlay[i].control)) {
            combo->setCurrentIndex(typed[i].entry);
        }
    }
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

void GridScreen::endEditOnFocus(QWidget* widget)
{
    widget->installEventFilter(this);
    widget->setProperty("pursekinEndsEdit", true);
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
}

QFont GridScreen::settingsFont() const
{
    return fontOf(app_);
}

QColor GridScreen::mainColor() const
{
    return colorFromBgr(app_.gMainColor);
}

QColor GridScreen::fontColor() const
{
    return colorFromBgr(app_.gFontColor);
}

QMdiSubWindow* GridScreen::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

PromptAnswer GridScreen::ask(const QString& text, const QString& title, PromptButtons buttons, PromptIcon icon) const
{
    return app_.prompt.show(us(text), us(title), buttons, icon);
}

void GridScreen::watchActivation()
{
    // Only a change of the active child window counts: the main window losing and regaining the focus (to a
    // message box, say) is no activation of the screen.
    connect(main_.mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (!window) {
            return;
        }
        const bool mine = window == subWindow();
        if (mine && !active_) {
            active_ = true;
            activated();
        } else if (!mine) {
            active_ = false;
        }
    });
}

bool GridScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fg_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            gridMouseUp(mouse->position().toPoint());
        }
    } else if (event->type() == QEvent::FocusIn && watched->property("pursekinEndsEdit").toBool()) {
        // The focus coming back from a message box or a popup is no move of the user's, nor is the focus that Qt
        // passes on while the screen's child window is being hidden behind another or activated again.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const QMdiSubWindow* sub = subWindow();
        const bool shownAndActive = isVisible() && (!sub || active_);
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && shownAndActive) {
            closeEdit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GridScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QMdiSubWindow* sub = subWindow();
    if (gridReady_ && !(sub && sub->isMinimized())) {
        arrangeControls();
    }
}

void GridScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (QMdiSubWindow* sub = subWindow()) {
            sub->showMaximized();
        }
    }
}

} // namespace pursekin
