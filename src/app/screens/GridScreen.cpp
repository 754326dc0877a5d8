// SPDX-License-Identifier: MIT
// The grid screen's life: building, loading, filling, sorting, the period and the events it watches. The edit
// overlay lives in GridScreenEdit.cpp and the layout pass's helpers in GridScreenLayout.cpp.
#include "screens/GridScreen.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "screens/GridTable.h"
#include "screens/MonthYearBox.h"
#include "shell/FaultBoundary.h"
#include "shell/RefreshAfterChanges.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace pursekin {

GridScreen::GridScreen(Workspace& workspace, const QString& titleName, QWidget* parent)
    : QWidget(parent), workspace_(workspace), app_(workspace.app()), shape_(new QFrame(this)), title_(new QLabel(this)),
      monthYear_(new MonthYearBox(this)), frame2_(new QFrame(this)), fg_(new GridTable(this)), delete_(new QLabel(this))
{
    // The screen itself takes the focus when its child window is activated, rather than its first field (whose
    // focus has effects of its own, such as emptying a placeholder) only to pass it on.
    setFocusPolicy(Qt::ClickFocus);
    shape_->setObjectName("Shape");
    shape_->setFrameShape(QFrame::NoFrame);
    title_->setObjectName(titleName);
    title_->move(twipsToPixels(600), title_->y());
    monthYear_->setObjectName("cMonthYear");
    monthYear_->setAccessibleName("Month shown");
    frame2_->setObjectName("Frame2");
    frame2_->setFrameShape(QFrame::NoFrame);
    fg_->setObjectName("fg");
    // A narrow column keeps both ends of a name ("Ch…ty", "Ch…re"), so that names with one beginning stay apart.
    fg_->setTextElideMode(Qt::ElideMiddle);
    fg_->setToolTip("Modify any row in the table by clicking on that row");
    fg_->move(twipsToPixels(200), fg_->y());
    delete_->setObjectName("Delete");
    delete_->setPixmap(deletePicture(twipsToPixels(200)));
    delete_->hide();
    fg_->gridModel()->setRowFormat(
        [this](const RecordView& records, std::vector<GridCell>& cells) { formatRow(records, cells); });

    connect(monthYear_, &QComboBox::activated, this, &GridScreen::periodChosen);
    fg_->viewport()->installEventFilter(this);
    fg_->installEventFilter(this);
    for (QScrollBar* bar : {fg_->verticalScrollBar(), fg_->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!busy()) {
                closeEdit();
            }
        });
    }
    endEditOnFocus(monthYear_);
    watchActivation();
    // Every change, from any window, shows here once the action that made it has finished. A screen in the middle
    // of an edit fills itself when the edit ends.
    changes_ = refreshAfterChanges(*this, *app_.changes, [this] {
        if (editRow_ < 0) {
            runGuarded(app_.prompt, [this] { fillGrid(); });
        }
    });
}

GridScreen::~GridScreen() = default;

GridTable* GridScreen::grid() const
{
    return fg_;
}

ClickableLabel* GridScreen::columnLabel(int j) const
{
    return j >= 0 && j < static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(j)] : nullptr;
}

void GridScreen::loadScreen()
{
    {
        const auto busy = markBusy();
        columns_.clear(); // nothing is filled or laid out until the grid is built
        appearance_ = Appearance::of(app_);
        const Date today = app_.today();
        period_ = {static_cast<std::int16_t>(today.month()), static_cast<std::int16_t>(today.year())};
        FillMonthYearList(app_, *monthYear_, period_.month, period_.year);
        sortOrder_ = initialSortOrder();
        editRow_ = -1;
        StyleFormTitle(appearance_, *title_, *shape_, *monthYear_);
        setUpColumns();
        fg_->move(fg_->x(), frame2_->y() + frame2_->height());
        styleOverlay();
        fillGrid();
        loaded();
    }
    // The opening activation comes before the event loop runs again; any later one fills.
    openingFill_ = tablesNow();
    QTimer::singleShot(0, this, [this] { openingFill_.reset(); });
    setColors(this, mainColor(), fontColor());
    arrangeControls();
    orderTabStops();
}

void GridScreen::setUpColumns()
{
    columns_ = defineColumns();
    QStringList captions;
    for (const ColumnSpec& column : columns_) {
        captions << column.Caption;
    }
    fg_->gridModel()->setColumns(captions);
    SetupGrid(appearance_, *fg_, columns_);
    SizeGridColumns(*fg_, columns_);
}

void GridScreen::decorateCell(GridCell&, const ColumnSpec&, const RecordView&) {}

void GridScreen::fillGrid()
{
    if (!gridReady()) {
        return;
    }
    writeGrid();
    // A figure wider than its column (a new largest amount) widens it at once rather than at the next resize.
    if (!busy() && !figuresFit()) {
        arrangeControls();
    }
}

std::vector<RecordSet::Contents> GridScreen::tablesNow() const
{
    std::vector<RecordSet::Contents> stamps;
    for (TableRecord* table : std::initializer_list<TableRecord*>{app_.gCategory.get(), app_.gBudget.get(),
                                                                  app_.gExpense.get(), app_.gIncome.get()}) {
        stamps.push_back(table ? table->table().rs().ContentsStamp() : RecordSet::Contents{});
    }
    return stamps;
}

void GridScreen::fillOnActivation()
{
    const auto opening = std::exchange(openingFill_, std::nullopt);
    if (!opening || *opening != tablesNow()) {
        fillGrid();
    }
}

void GridScreen::writeGrid()
{
    const auto busy = markBusy();
    const bool hidden = hideGridWhileFilling();
    if (hidden) {
        fg_->setUpdatesEnabled(false);
    }
    // However the fill ends, the grid paints again.
    const ScopeExit restore([this, hidden] {
        if (hidden) {
            fg_->setUpdatesEnabled(true);
        }
    });
    if (!runGuarded(app_.prompt, [this] { writeRows(); })) {
        // What was shown before the fault would be a part shown as the whole.
        fg_->gridModel()->show(nullptr);
        records_ = RecordSet::create();
    }
}

void GridScreen::writeRows()
{
    records_ = periodRecords();
    records_->SetSort(us(sortOrder_));
    beforeRows();
    title_->setText(titleText());
    fitTitle();
    // What a screen reader says of the grid: what it shows, for which month ("Expenses for July 2004").
    fg_->setAccessibleName(titleText().simplified());

    const int keptRow = fg_->currentRow();
    fg_->gridModel()->show(records_);
    afterRows();

    if (fillLeavesHeaderCurrent() || fg_->rowCount() == 0 || keptRow < 0) {
        fg_->setCurrentIndex(QModelIndex());
    } else {
        fg_->setCurrentCell(std::min(keptRow, fg_->rowCount() - 1), 0);
    }
}

void GridScreen::formatRow(const RecordView& records, std::vector<GridCell>& cells)
{
    for (int i = 0; i < deleteColumn(); ++i) {
        const ColumnSpec& column = columns_[static_cast<std::size_t>(i)];
        GridCell& cell = cells[static_cast<std::size_t>(i)];
        cell.setText(cellTextOf(records, column));
        cell.setBackground(Qt::white);
        cell.setForeground(Qt::black);
        const bool number = column.Kind == "Money" || column.Kind == "Number";
        cell.setData(Qt::TextAlignmentRole,
                     static_cast<int>(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft)));
        decorateCell(cell, column, records);
    }
    GridCell& picked = cells[static_cast<std::size_t>(deleteColumn())];
    picked.setData(Qt::DecorationRole, delete_->pixmap());
    picked.setBackground(Qt::white);
    picked.setData(Qt::ToolTipRole, QString("Delete"));
    const int described = descriptionColumn();
    picked.setData(Qt::AccessibleTextRole,
                   described < 0 ? QString("Delete") : "Delete " + cells[static_cast<std::size_t>(described)].text());
}

void GridScreen::headingClicked(int j)
{
    const QString& field = columns_[static_cast<std::size_t>(j)].Field;
    sortOrder_ = sortOrder_ == field ? field + " Desc" : field;
    if (closeEdit()) {
        fillGrid();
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
    StyleFormTitle(appearance_, *title_, *shape_, *monthYear_);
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

QMdiSubWindow* GridScreen::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

bool GridScreen::isCurrentChild() const
{
    const QMdiSubWindow* sub = subWindow();
    return !sub || workspace_.mdiArea()->currentSubWindow() == sub;
}

PromptAnswer GridScreen::ask(const QString& text, const QString& title, PromptButtons buttons, PromptIcon icon) const
{
    return app_.prompt.show(us(text), us(title), buttons, icon);
}

void GridScreen::watchActivation()
{
    // Only a change of the active child window counts: the main window losing and regaining the focus (to a
    // message box, say) is no activation of the screen, and reports no child window in between.
    connect(workspace_.mdiArea(), &QMdiArea::subWindowActivated, this,
            [this, last = QPointer<QMdiSubWindow>()](QMdiSubWindow* window) mutable {
                if (!window || window == last) {
                    return;
                }
                last = window;
                if (window == subWindow()) {
                    activated();
                }
            });
}

bool GridScreen::showShortenedCell(const QHelpEvent& help)
{
    // A text shortened to its column (the ellipsis) shows whole in the tool tip; elsewhere the grid's own tip.
    const QModelIndex index = fg_->indexAt(help.pos());
    const QString text = index.isValid() ? fg_->cellText(index.row(), index.column()) : QString();
    if (text.isEmpty()) {
        return false;
    }
    const QVariant cellFont = fg_->cellData(index.row(), index.column(), Qt::FontRole);
    const QFont font = cellFont.isValid() ? cellFont.value<QFont>() : fg_->font();
    if (QFontMetrics(font).horizontalAdvance(text) + twipsToPixels(100) <= fg_->columnWidth(index.column())) {
        return false;
    }
    QToolTip::showText(help.globalPos(), text, fg_->viewport());
    return true;
}

bool GridScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == fg_ ? gridKeyPressed(key)
                           : watched->property("pursekinOverlay").toBool() && overlayKeyPressed(key)) {
            return true;
        }
    }
    if (watched == fg_->viewport() && event->type() == QEvent::ToolTip &&
        showShortenedCell(*static_cast<QHelpEvent*>(event))) {
        return true;
    }
    if (watched == fg_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            gridMouseUp(mouse->position().toPoint());
        }
    } else if (event->type() == QEvent::FocusIn && watched->property("pursekinEndsEdit").toBool()) {
        // The focus coming back from a message box or a popup is no move of the user's, nor is the focus that Qt
        // passes on while the screen's child window is being hidden behind another or activated again.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible() &&
            isCurrentChild()) {
            closeEdit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GridScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QMdiSubWindow* sub = subWindow();
    if (gridReady() && !(sub && sub->isMinimized())) {
        arrangeControls();
    }
}

} // namespace pursekin
