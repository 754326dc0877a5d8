// SPDX-License-Identifier: MIT
#pragma once

#include "change/ChangeSubscription.h"
#include "common/Prompt.h"
#include "common/ScopeExit.h"
#include "screens/ClickableLabel.h"
#include "screens/GridRoutines.h"
#include "storage/RecordSet.h"

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QHelpEvent;
class QKeyEvent;
class QMdiSubWindow;

namespace pursekin {

class AppContext;
class GridCell;
class GridTable;
class Workspace;

/// The common pattern of the budget, expense and income screens: a banner with title and month selector, the add
/// strip `Frame2` with the heading labels `ColumnLabel`, the grid `fg` filled from a record set of the period on
/// display, sorting by heading, the yellow edit overlay laid over a clicked row and the delete picture.
///
/// A screen derives from it, creates its add-strip controls inside frame2() and its overlay controls as its own
/// children, replaces its table object and calls loadScreen() at the end of its constructor. The base then calls
/// the hooks below; rows handed to them are table rows (0 = the first data row) and columns are grid columns.
///
/// What the base does:
/// - fill (fillGrid): periodRecords(), sorted by the sort text; beforeRows(); the title; the records shown one row
///   each; afterRows(). A row's cells are made when the grid paints it: the texts of cellTextOf() and
///   decorateCell(), the delete picture in the last column.
/// - heading click: the sort text becomes the heading's field, or the field + " Desc" when it already was the
///   field; a pending edit is closed; the grid is refilled when no edit stays open.
/// - mouse-up on the grid (ignored unless gridClicksAllowed()): a pending edit is closed first; when none stays
///   open, a click in the delete column calls deleteRow(), any other cell opens the row in the overlay.
/// - closing an edit (closeEdit; on a grid click, a scroll, a heading click, a period change and the focus
///   entering a widget passed to endEditOnFocus()): when editChanged() it asks "Would you like to save your
///   changes to " + editDescription() + "?" (Yes/No/Cancel, "Save Changes"); Yes runs saveEdit() and refills on
///   success, a failure keeps the edit; No drops it; Cancel keeps it and makes its row current again.
/// - period change (a choice in cMonthYear): close a pending edit (the choice is undone when it stays open), take
///   the period, restyle the banner, rebuild the columns and the grid set-up, fill, then periodChanged().
/// - activation (the screen's child window becomes active again): activated().
/// - keyboard: the add strip comes first in the Tab order, then the grid (one stop; the arrow keys move its current
///   row), the overlay, the month selector and the headings. On the grid's current row Return or F2 does what a
///   click on the row does and Delete what a click on its delete picture does; Escape in the overlay ends the edit
///   as leaving it does. A heading takes Space or Return as a click.
class GridScreen : public QWidget
{
    Q_OBJECT
public:
    ~GridScreen() override;

    std::int16_t viewMonth() const { return period_.month; }
    std::int16_t viewYear() const { return period_.year; }
    /// The sort text of the records on display: a field name, optionally followed by " Desc".
    const QString& sortOrder() const { return sortOrder_; }
    /// Table row open in the edit overlay; -1 when none.
    int editRow() const { return editRow_; }
    const ColumnSpecs& columns() const { return columns_; }
    GridTable* grid() const;
    QComboBox* monthYear() const { return monthYear_; }
    /// Heading label j (column j); nullptr before the first layout.
    ClickableLabel* columnLabel(int j) const;
    /// The record set on display.
    const RecordSet::Ptr& records() const { return records_; }

    /// Ends a pending edit as leaving it would (the save question when it changed). True when no edit stays open.
    bool closeEdit();
    /// Fills the grid from the period's records; nothing before the load has built the grid.
    void fillGrid();

protected:
    /// `titleName` is the object name of the title label ("BudgetTitle").
    GridScreen(Workspace& workspace, const QString& titleName, QWidget* parent);

    /// The common load: today's period, the month selector, the initial sort, the banner, the columns and grid
    /// set-up, the overlay's font and yellow background, the first fill, then loaded() and the layout pass.
    void loadScreen();

    // --- hooks --------------------------------------------------------------------------------------------------
    /// The columns of the grid (rebuilt on load and on every period change); the last entry stays empty.
    virtual ColumnSpecs defineColumns() const = 0;
    /// The sort text at load ("CatDesc").
    virtual QString initialSortOrder() const = 0;
    /// A new record set of the period on display (viewMonth()/viewYear()); the base sorts it.
    virtual RecordSet::Ptr periodRecords() = 0;
    /// The title caption for the period on display (see periodTitle()).
    virtual QString titleText() const = 0;
    /// The overlay: for each editable grid column the control laid over its cell. A QLineEdit receives the
    /// cell's text; a QComboBox selects the entry equal to the cell's text (the selection stays when none is
    /// equal). Both take the cell's size.
    struct OverlayControl
    {
        int column;
        QWidget* control;
    };
    virtual std::vector<OverlayControl> overlayControls() const = 0;
    /// The grid column that names a row (its description), which the delete cell's spoken name repeats; -1 none.
    virtual int descriptionColumn() const { return -1; }
    /// Whether mouse-up on the grid does anything (false in a whole-year view of the budget and expense screens).
    virtual bool gridClicksAllowed() const { return true; }
    /// Whether the grid is hidden while it is filled. It only stops repainting: really hiding it would move the
    /// focus, and the focus entering an add-strip control ends an edit.
    virtual bool hideGridWhileFilling() const { return true; }
    /// Whether a fill leaves the header row current (no data row), so that the click whose edit close refilled the
    /// grid opens nothing.
    virtual bool fillLeavesHeaderCurrent() const { return false; }
    /// Called by a fill after the records are read and sorted and before the rows are written.
    virtual void beforeRows() {}
    /// Called for every data cell made (when the grid paints its row, or asks for its text), the record set on its
    /// record: colours and fonts of the cell.
    virtual void decorateCell(GridCell& cell, const ColumnSpec& column, const RecordView& records);
    /// Called after the rows are written (totals, lists, the recent-activity panel).
    virtual void afterRows() {}
    /// Whether the overlay's values differ from the stored record of the row in edit (an invalid date or amount
    /// counts as a difference). editId() holds the identifier the row had when the edit began.
    virtual bool editChanged(int row) = 0;
    /// How the save question names the row in edit.
    virtual QString editDescription(int row) const = 0;
    /// Yes to the save question: validate and save the row in edit, telling the user of any refusal. True when
    /// saved (the base then ends the edit and refills); false keeps the edit open.
    virtual bool saveEdit(int row) = 0;
    /// A click in the delete column of a data row: ask, delete, save and refill.
    virtual void deleteRow(int row) = 0;
    /// After a period change has refilled the grid (the add strip's reset).
    virtual void periodChanged() {}
    /// After the first fill of the load, before the layout pass.
    virtual void loaded() {}
    /// The screen's child window became the active one again.
    virtual void activated() {}
    /// What activation does to the grid: fills it again, except at the activation that comes with opening the
    /// screen, a moment after the load filled it (at a million records a fill is a few milliseconds of the open).
    void fillOnActivation();
    /// The layout pass: on load and on every resize. Use the helpers below.
    virtual void arrangeControls() = 0;

    // --- helpers ------------------------------------------------------------------------------------------------
    Workspace& workspace() const { return workspace_; }
    AppContext& app() const { return app_; }
    QFrame* shape() const { return shape_; }
    QLabel* title() const { return title_; }
    QFrame* frame2() const { return frame2_; }
    /// The identifier (column 0) of the row in edit, taken when the edit began.
    std::int32_t editId() const { return editId_; }
    /// The text of a cell; empty outside the grid.
    QString cellText(int row, int column) const;
    /// The identifier in column 0 of a row.
    std::int32_t rowId(int row) const;
    /// Index of the delete column.
    int deleteColumn() const { return static_cast<int>(columns_.size()) - 1; }
    /// Sum of the widths of the columns left of `column`, in pixels.
    int columnLeft(int column) const;
    int columnWidth(int column) const;
    /// Lays the overlay over the row in edit again (after a resize), with the row's cell texts.
    void layOverlay();
    /// layOverlay() for the layout pass: a hidden screen is only being set aside or brought back, which must not
    /// lose what was typed into the overlay, so its boxes keep their texts and its lists their selections.
    void layOverlayKeepingTyped();
    /// Hides the overlay and leaves no row in edit.
    void endEdit();
    /// The focus entering this widget ends a pending edit.
    void endEditOnFocus(QWidget* widget);
    /// The column widths for the grid's present width (SizeGridColumns).
    void sizeColumns();
    /// The add strip under the banner (the heading labels along its top, controls `controlHeight` high under them)
    /// and the grid under the strip, down to `bottomMargin` twips above the screen's bottom when there is room;
    /// then the column widths. Returns the top of the strip's controls within the strip.
    int arrangeStripAndGrid(int controlHeight, int bottomMargin);
    /// Widens every figure column (amounts, dates) that is narrower than its widest text, its heading or
    /// extraFigures(), taking the room from the text columns (the widest share first) down to their headings' width.
    /// Returns the least grid width at which nothing is cut; the layout pass keeps the screen at least that wide.
    int fitFiguresInColumns();
    /// Whether every figure column is as wide as its figures.
    bool figuresFit() const;
    /// Further texts shown under a figure column (the budget screen's totals), which it must be wide enough for.
    virtual QStringList extraFigures(int column) const;
    /// The title at its size when it fits, else smaller (down to the settings' size), else shortened with an
    /// ellipsis and the whole title in its tool tip: never cut at both ends.
    void fitTitle();
    /// Places an add-strip control under its column, a little narrower than the column.
    void placeUnderColumn(QWidget& control, int column, int top, int height);
    /// Places the Add button from the delete column to the strip's right end.
    void placeAddButton(QWidget& add, int top, int height);
    /// The banner (shape across the screen, title across it less its left margin on both sides, StyleFormTitle)
    /// and the heading labels over the grid's width. Call after sizing the grid and its columns.
    void layoutBannerAndLabels();
    /// The settings font, colours and the yellow of the overlay.
    QFont settingsFont() const;
    QColor mainColor() const;
    QColor fontColor() const;
    static QColor overlayColor() { return QColor(255, 255, 0); }
    /// The child window the screen lives in, if any.
    QMdiSubWindow* subWindow() const;

    /// Shows a message or asks a question through the program's prompt service (an empty title is the program's).
    PromptAnswer ask(const QString& text, const QString& title = {}, PromptButtons buttons = PromptButtons::Ok,
                     PromptIcon icon = PromptIcon::None) const;

    /// Marks the screen busy (loading, filling, laying the overlay: a scroll then ends no edit) until the returned
    /// guard goes out of scope, however the scope is left.
    [[nodiscard]] auto markBusy()
    {
        ++busyDepth_;
        return ScopeExit([this] { --busyDepth_; });
    }
    bool busy() const { return busyDepth_ > 0; }
    /// Whether the load has built the grid, so that it may be filled and laid out.
    bool gridReady() const { return !columns_.empty(); }
    /// Whether the screen's child window is the main window's current one (or the screen has no child window).
    bool isCurrentChild() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// Opened or raised by a command, the screen hands the focus on to the add strip's first field.
    void focusInEvent(QFocusEvent* event) override;

private:
    int gridWidth() const;
    bool isFigureColumn(int column) const;
    /// The width a column's heading needs, and a figure column its widest figure, with the cell's margins.
    int headingWidth(int column) const;
    int figureWidth(int column) const;
    void writeGrid();
    void writeRows();
    void formatRow(const RecordView& records, std::vector<GridCell>& cells);
    void beginEdit(int row);
    void headingClicked(int j);
    void gridMouseUp(const QPoint& pos);
    void periodChosen(int index);
    void setUpColumns();
    void selectShownPeriod();
    void watchActivation();
    void styleOverlay();

    // The keyboard (GridScreenKeys.cpp).
    enum class RowAction
    {
        Edit,
        Delete
    };
    bool showShortenedCell(const QHelpEvent& help);
    bool gridKeyPressed(const QKeyEvent& key);
    bool overlayKeyPressed(const QKeyEvent& key);
    void actOnCurrentRow(RowAction action);
    void leaveEditByKey();
    void saveEditByKey();
    void orderTabStops();

    Workspace& workspace_;
    AppContext& app_;
    QFrame* shape_;
    QLabel* title_;
    QComboBox* monthYear_;
    QFrame* frame2_;
    GridTable* fg_;
    QLabel* delete_;
    std::vector<ClickableLabel*> labels_;

    Appearance appearance_; ///< the settings as they were when the screen opened
    MonthYear period_;
    ColumnSpecs columns_; ///< empty until the load builds the grid
    QString sortOrder_;
    RecordSet::Ptr records_;
    int editRow_ = -1;
    std::int32_t editId_ = 0;
    int busyDepth_ = 0; ///< nested markBusy() guards alive
    /// The tables' contents at the load's fill, until control returns to the event loop.
    std::optional<std::vector<RecordSet::Contents>> openingFill_;
    std::vector<RecordSet::Contents> tablesNow() const;
    QWidget* firstField_ = nullptr; ///< the add strip's first field: where the screen's focus goes
    bool closing_ = false; ///< the save question is up: focus coming back ends nothing; set only by a scoped guard
    ChangeSubscription changes_;
};

} // namespace pursekin
