// SPDX-License-Identifier: MIT
#include "screens/fBudget.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cRecurring.h"
#include "common/Cp1252.h"
#include "recurring/DueItems.h"
#include "reports/ReportCommands.h"
#include "reports/fYear.h"
#include "screens/GridTable.h"
#include "screens/TransactionChecks.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>

#include <algorithm>

namespace pursekin {

namespace {

// These values are positions in `defineColumns`: BudgID 0, Month 1, Year 2, then CatID 3 through
// Remaining 7.
enum Column
{
    ColCatID = 3,
    ColCategory = 4,
    ColAmount = 5,
    ColSpent = 6,
    ColRemaining = 7,
};

QPixmap printerPicture(int size)
{
    // The picture is drawn at twice its size with a device pixel ratio of 2. It lays out as `size`
    // logical pixels but stays sharp on dense screens.
    const qreal ratio = 2.0;
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // All shapes sit on a 16 × 16 unit grid: a size of 20 gives u = 1.25 pixels.
    const qreal u = size / 16.0;
    p.setPen(QPen(QColor(40, 40, 40), u * 0.6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4 * u, 1.5 * u, 8 * u, 5 * u)); // paper going in
    p.setBrush(QColor(170, 170, 180));
    p.drawRoundedRect(QRectF(1.5 * u, 6 * u, 13 * u, 6 * u), u, u); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4 * u, 9.5 * u, 8 * u, 5 * u)); // page coming out
    p.setPen(QPen(QColor(90, 90, 90), u * 0.5));
    p.drawLine(QPointF(5.5 * u, 11.5 * u), QPointF(10.5 * u, 11.5 * u));
    p.drawLine(QPointF(5.5 * u, 13 * u), QPointF(10.5 * u, 13 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 180, 75));
    p.drawEllipse(QPointF(12.5 * u, 7.8 * u), 0.7 * u, 0.7 * u);
    return picture;
}

QLineEdit* numberBox(QWidget* parent, const QString& name, const QString& accessibleName, bool enabled)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Disabled boxes here are the display-only figures (spent, remaining and totals), which the
    // user cannot type into.
    box->setEnabled(enabled);
    // Display-only boxes stay readable: dark text on a light grey rather than the faint default.
    QPalette p = box->palette();
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(236, 236, 236));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(40, 40, 40));
    box->setPalette(p);
    return box;
}

/// Paints a category cell as the grid does, its text kept clear of a small bar at the right end that fills with
/// the share of the budget spent: at a glance, how much of each line is gone. Past the whole budget the bar is
/// full and red, the grid's colour for overspending.
class SpentShareDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only cells that carry a spent share get the bar; every other cell is painted as usual.
        const QVariant share = index.data(fBudget::SpentShareRole);
        if (!share.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect bar = barRect(option.rect);
        QStyleOptionViewItem text = option;
        // The text stops half a row height short of the bar. In a 24-pixel row it ends 12 pixels
        // before the bar's left edge.
        text.rect.setRight(bar.left() - option.rect.height() / 2);
        QStyledItemDelegate::paint(painter, text, index);

        const QVariant background = index.data(Qt::BackgroundRole);
        // The narrowed paint covered only the text, so the rest of the cell, gap and bar area, is
        // filled with the cell's own background or the palette base.
        painter->fillRect(QRect(text.rect.right() + 1, option.rect.top(), option.rect.right() - text.rect.right(),
                                option.rect.height()),
                          background.canConvert<QBrush>() ? background.value<QBrush>() : option.palette.base());
        const double value = share.toDouble();
        const bool over = value > 1.0 || value < 0; // below 0: spending without a budget
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(225, 225, 225));
        painter->drawRect(bar);
        painter->setBrush(over ? QColor(255, 0, 0) : QColor(30, 136, 229));
        // Within budget the bar fills in proportion: 0.4 fills 40% in blue. Any share above 1,
        // such as 1.3, or below 0, such as -1, fills the whole bar in red.
        const double filled = over ? 1.0 : std::clamp(value, 0.0, 1.0);
        painter->drawRect(QRectF(bar.left(), bar.top(), bar.width() * filled, bar.height()));
        painter->restore();
    }

    static QRect barRect(const QRect& cell)
    {
        // The bar is 30% of the cell width, capped at 2400 twips, and a quarter of the row height,
        // at least 4 pixels. It sits a third of the row height from the right edge: a 24-pixel row
        // gives 6 pixels high and 8 pixels of margin.
        const int width = std::min(cell.width() * 3 / 10, twipsToPixels(2400));
        const int height = std::max(4, cell.height() / 4);
        const int margin = cell.height() / 3;
        return {cell.right() - margin - width, cell.center().y() - height / 2 + 1, width, height};
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Focus and selection are cleared, so category cells never draw the selection highlight
        // behind the text and bar.
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    }
};

} // namespace

fBudget::fBudget(Workspace& workspace, QWidget* parent) : GridScreen(workspace, "BudgetTitle", parent)
{
    setObjectName("fBudget");
    setWindowTitle("Budget");

    QFrame* strip = frame2();
    NewCatDesc = new QComboBox(strip);
    NewCatDesc->setObjectName("NewCatDesc");
    NewCatDesc->setAccessibleName("New category");
    NewCatDesc->setEditable(true);
    // What is typed is not added to the drop-down list.
    NewCatDesc->setInsertPolicy(QComboBox::NoInsert);
    NewCatDesc->setCompleter(nullptr); // what is typed is the category; no completion behind the user's back
    NewCatDesc->lineEdit()->setAccessibleName(NewCatDesc->accessibleName()); // the typing part is what gets focus
    NewCatDesc->setToolTip("Type a new category, or select a previously entered one that is not used in the current "
                           "month from the drop down list");
    NewTrxAmt = numberBox(strip, "NewTrxAmt", "New amount", true);
    NewTrxAmt->setToolTip("Enter the monthly budgeted amount for this category");
    NewSpentAmt = numberBox(strip, "NewSpentAmt", "New spent amount", false);
    NewRemaining = numberBox(strip, "NewRemaining", "New remaining amount", false);
    // A new line has no expenses yet, so its spent and remaining show 0 until it is saved.
    for (QLineEdit* box : {NewSpentAmt, NewRemaining}) {
        box->setText("0");
        box->setToolTip("Amount spent will be dynamically generated as you enter expenses");
    }
    Add = new QPushButton("Add", strip);
    Add->setObjectName("Add");

    CatDesc = new QComboBox(this);
    CatDesc->setObjectName("CatDesc");
    CatDesc->setAccessibleName("Category of the edited budget line");
    // The edited line's category is shown but cannot change; only its amount is editable.
    CatDesc->setEnabled(false);
    TrxAmt = numberBox(this, "TrxAmt", "Amount of the edited budget line", true);
    SpentAmt = numberBox(this, "SpentAmt", "Spent on the edited budget line", false);
    Remaining = numberBox(this, "Remaining", "Remaining of the edited budget line", false);

    Totals = new QLabel("Totals", this);
    Totals->setObjectName("Totals");
    Totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TotalTrxAmt = numberBox(this, "TotalTrxAmt", "Total amount", false);
    TotalSpentAmt = numberBox(this, "TotalSpentAmt", "Total spent", false);
    TotalRemaining = numberBox(this, "TotalRemaining", "Total remaining", false);

    Printable = new ClickableLabel(this);
    Printable->setObjectName("Printable");
    Printable->setToolTip("Click to view printable version");
    Printable->setAccessibleName("Printable version");
    Printable->setCursor(Qt::PointingHandCursor);
    Printable->setGeometry(0, 0, twipsToPixels(480), twipsToPixels(480));
    Printable->setAlignment(Qt::AlignCenter);
    Printable->setPixmap(printerPicture(twipsToPixels(400)));

    connect(Add, &QPushButton::clicked, this, &fBudget::addLine);
    connect(NewTrxAmt, &QLineEdit::returnPressed, this, &fBudget::addLine);
    connect(Printable, &ClickableLabel::clicked, this,
            [this] { showPrintableReport(this->workspace(), *records(), title()->text()); });
    for (QWidget* widget : std::initializer_list<QWidget*>{NewCatDesc, NewTrxAmt, NewSpentAmt, NewRemaining, Add}) {
        endEditOnFocus(widget);
    }

    // Only the category column paints the spent-share bar.
    grid()->setItemDelegateForColumn(ColCategory, new SpentShareDelegate(grid()));

    auto* yearKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    yearKey->setObjectName("yearKey");
    yearKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(yearKey, &QShortcut::activated, this, &fBudget::openYearView);

    // The screen works on the table as it is on disk; a file unchanged since it was last read or saved is not
    // read again.
    if (app().gBudget) {
        app().gBudget->Reopen();
    } else {
        // The first opening creates the table, which `loadScreen` below reads.
        app().gBudget = std::make_unique<cBudget>(app());
    }
    loadScreen();
}

ColumnSpecs fBudget::defineColumns() const
{
    // The visible shares add up to 1 (0.55 + 3 × 0.15). The ID, month, year and CatID columns get
    // a share of 0.
    return {
        {"BudgID", "ID", 0, "Number"},
        {"Month", "Month", 0, "Number"},
        {"Year", "Year", 0, "Number"},
        {"CatID", "CatID", 0, "Number"},
        {"Category", "CatDesc", 0.55, "String"},
        {"Amount", "Amount", 0.15, "Money"},
        {"Spent", "SpentAmt", 0.15, "Money"},
        {"Remaining", "Remaining", 0.15, "Money"},
        {},
    };
}

RecordSet::Ptr fBudget::periodRecords()
{
    return app().gBudget->GetMonthBudget(viewMonth(), viewYear(), true);
}

QString fBudget::titleText() const
{
    return periodTitle("Budget for ", {viewMonth(), viewYear()});
}

int fBudget::descriptionColumn() const
{
    return ColCategory;
}

std::vector<GridScreen::OverlayControl> fBudget::overlayControls() const
{
    return {{ColCategory, CatDesc}, {ColAmount, TrxAmt}, {ColSpent, SpentAmt}, {ColRemaining, Remaining}};
}

bool fBudget::gridClicksAllowed() const
{
    // A view month of 0, the period that is not a single month, takes no grid clicks;
    // `enableAddStrip` disables adding there too.
    return viewMonth() != 0;
}

void fBudget::beforeRows()
{
    // The add list offers only categories that have no line in the month on display.
    FillUnusedCategoryList(app(), viewMonth(), viewYear(), *NewCatDesc);
    // Only when a category carries over is the year gathered: the written figures need nothing of it.
    carried_.clear();
    if (viewMonth() != 0) {
        const CarryOverSettings carry = readCarryOver(app());
        if (!carry.empty()) {
            const YearFigures figures = yearFigures(app(), viewYear(), carry);
            for (const CategoryYear& row : figures.rows) {
                // Months are counted as year × 12 + month − 1, so March 2024 is 24290. `months` is
                // indexed 0 to 11, so March reads index 2.
                if (row.carry && row.carry->carriesIn(viewYear() * 12 + viewMonth() - 1)) {
                    carried_[row.catId] = row.months[static_cast<std::size_t>(viewMonth() - 1)];
                }
            }
        }
    }
}

void fBudget::openYearView()
{
    // A row of −1 means nothing is chosen; the year view then opens with no cell selected.
    const int row = grid()->currentIndex().row();
    fYear* year = workspace().openYearView();
    if (!year) {
        return;
    }
    year->showYear(viewYear());
    if (row >= 0) {
        // The category is identified by the hidden CatID column's text, not its name.
        year->selectCell(cellText(row, ColCatID).toInt(), viewMonth());
    }
    year->grid()->setFocus();
}

void fBudget::decorateCell(GridCell& item, const ColumnSpec& column, const RecordView& records)
{
    if (column.Field == "CatDesc") {
        const Money budgeted = records.GetMoney("Amount");
        const Money spent = records.GetMoney("SpentAmt");
        // A budget of 200 with 50 spent gives 0.25. No positive budget but some spending gives −1,
        // drawn as a full red bar; no budget and no spending gives 0.
        const double share = budgeted > Money() ? spent.toDouble() / budgeted.toDouble() : spent > Money() ? -1 : 0;
        item.setData(SpentShareRole, share);
    }
    if (column.Field == "Remaining") {
        // `carried_` is filled in `beforeRows` and stays empty outside a single month or without
        // carry-over settings.
        if (const auto it = carried_.find(static_cast<std::int32_t>(records.GetInt("CatID"))); it != carried_.end()) {
            // The written figures stay; what carries over is told beside them.
            const QString carry = "Carried from the month before: " + qs(it->second.carried.format(2)) +
                                  "; available this month: " + qs(it->second.available().format(2)) +
                                  "; left after spending: " + qs(it->second.remaining().format(2));
            item.setData(Qt::ToolTipRole, carry);
            item.setData(Qt::AccessibleDescriptionRole, carry);
        }
    }
    if (column.Kind != "Money") {
        return;
    }
    // An unknown total replaces the cell with the out-of-range text. `amountOf` then fails on it,
    // so such a cell is drawn black and not bold.
    if (!totalField(records, us(column.Field)).known()) {
        item.setText(qs(OutOfRangeText));
    }
    const std::optional<Money> amount = amountOf(item.text());
    const bool negative = amount && *amount < Money();
    // Negative amounts are drawn red and bold in the settings font; all others black and regular.
    item.setForeground(negative ? QColor(255, 0, 0) : QColor(0, 0, 0));
    QFont font = settingsFont();
    font.setBold(negative);
    item.setFont(font);
}

void fBudget::describeMoneyAhead(MoneyTotal remaining)
{
    // What recurring items will still take or bring this month, beside the written total rather than in it: the
    // remaining after the bills. Only today's month has bills still to come, and only a user with recurring items.
    QString ahead;
    const Date today = app().today();
    if (viewMonth() == static_cast<int>(today.month()) && viewYear() == today.year() && app().gRecurring &&
        app().gRecurring->table().rs().RecordCount() > 0) {
        const MoneyAhead due = moneyAhead(app(), viewMonth(), viewYear());
        if (!due.expenses.isZero() || !due.income.isZero()) {
            ahead = "Still to come this month from recurring items: expenses " + qs(due.expenses.format(2)) +
                    ", income " + qs(due.income.format(2)) +
                    ". Remaining after them: " + qs((remaining - due.expenses).format(2)) + ".";
        }
    }
    // Setting an empty text clears any earlier tooltip when the month is not the current one or
    // nothing is due.
    TotalRemaining->setToolTip(ahead);
    TotalRemaining->setAccessibleDescription(ahead);
}

void fBudget::afterRows()
{
    MoneyTotal amount;
    MoneyTotal spent;
    MoneyTotal remaining;
    RecordSet& lines = *records();
    // The totals are summed over every line of the period, not just the rows in view.
    for (lines.MoveFirst(); !lines.Eof(); lines.MoveNext()) {
        amount += totalField(lines, "Amount");
        spent += totalField(lines, "SpentAmt");
        remaining += totalField(lines, "Remaining");
    }
    TotalTrxAmt->setText(qs(amount.format(2)));
    TotalSpentAmt->setText(qs(spent.format(2)));
    TotalRemaining->setText(qs(remaining.format(2)));
    describeMoneyAhead(remaining);
    // The overlay's category list is refilled after the rows so it matches the month just filled.
    FillBudgetCategoryList(app(), viewMonth(), viewYear(), *CatDesc);
    if (editRow() >= 0) {
        // A refill while a line is in edit (activation) keeps the overlay showing that line's category.
        CatDesc->setCurrentIndex(CatDesc->findText(cellText(editRow(), ColCategory), Qt::MatchExactly));
    }
}

QStringList fBudget::extraFigures(int column) const
{
    // A total box shows the whole total, never its last digits only.
    switch (column) {
    case ColAmount:
        return {TotalTrxAmt->text()};
    case ColSpent:
        return {TotalSpentAmt->text()};
    case ColRemaining:
        return {TotalRemaining->text()};
    default:
        return {};
    }
}

bool fBudget::editChanged(int)
{
    cBudget& budget = *app().gBudget;
    if (!budget.Load(editId())) {
        return false; // the line is gone: there is nothing to save it to
    }
    const std::optional<Money> amount = amountOf(TrxAmt->text());
    // An amount that cannot be read counts as a change, so `saveEdit` runs and its check shows the
    // refusal.
    return !amount || *amount != budget.Amount();
}

QString fBudget::editDescription(int row) const
{
    return cellText(row, ColCategory);
}

bool fBudget::saveEdit(int)
{
    // The amount is checked before the line is loaded, so a bad amount keeps the edit open.
    const std::optional<Money> amount = passes(app(), checkBudgetAmount(amountOf(TrxAmt->text())));
    if (!amount) {
        return false;
    }
    cBudget& budget = *app().gBudget;
    if (!budget.Load(editId())) {
        // A line that has vanished returns true, so the edit closes with nothing saved.
        return true;
    }
    // The month and year are rewritten from the view, so the saved line stays in the period on
    // display.
    budget.setMnth(viewMonth());
    budget.setYr(viewYear());
    budget.setAmount(*amount);
    if (!budget.Save()) {
        ask(qs(budget.ErrDesc()), {}, PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    return true;
}

void fBudget::deleteRow(int row)
{
    const QString category = cellText(row, ColCategory);
    // A spent amount beyond the range shows as a text, and is not nothing.
    if (amountOf(cellText(row, ColSpent)) != Money()) {
        ask("You cannot delete " + category +
                " from the current month budget because there are expense transactions associated with it.  If "
                "you would like to delete it you must change the category for all expenses associated with " +
                category + " for the current month.",
            "Error", PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    if (ask("Are you sure you would like to delete the Budget for " + category, "Delete Budget", PromptButtons::YesNo,
            PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    cBudget& budget = *app().gBudget;
    // Either a failed delete or a failed save shows the table's error, and the grid is not
    // refilled.
    if (!budget.Delete(rowId(row)) || !budget.Save()) {
        // The table is as its file holds it: the line is still there, and so it stays in the grid.
        ask(qs(budget.ErrDesc()), {}, PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    fillGrid();
}

void fBudget::addLine()
{
    const std::optional<Money> amount = passes(app(), checkBudgetAmount(amountOf(NewTrxAmt->text())));
    if (!amount) {
        return;
    }
    // A description the category table cannot hold would otherwise become a category without a name.
    const std::string category = us(NewCatDesc->currentText());
    if (const Checked described = checkCategory(category, textFieldSize(app().gCategory->table(), "CatDesc"));
        !described) {
        ask("Changes not saved: " + qs(described.message()));
        return;
    }
    cBudget& budget = *app().gBudget;
    // The new record is filled from the strip: the view's month and year, the typed category and
    // the checked amount.
    budget.AddNew();
    budget.setMnth(viewMonth());
    budget.setYr(viewYear());
    budget.setCatDesc(category);
    budget.setAmount(*amount);
    if (budget.Save()) {
        // The strip is reset before the refill, so the unused list is rebuilt from the saved table
        // and no longer offers the category just added.
        resetAddStrip();
        fillGrid();
    } else {
        ask("Changes not saved: " + qs(budget.ErrDesc()));
    }
}

void fBudget::resetAddStrip()
{
    FillUnusedCategoryList(app(), viewMonth(), viewYear(), *NewCatDesc);
    NewTrxAmt->setText(QString());
}

void fBudget::enableAddStrip()
{
    // Without a single month the strip is emptied and disabled. Back in a month, an empty spent
    // box gets 0 again in both figures.
    const bool month = viewMonth() != 0;
    if (!month) {
        // The first category is chosen, or none when the list is empty.
        NewCatDesc->setCurrentIndex(NewCatDesc->count() > 0 ? 0 : -1);
        NewTrxAmt->setText(QString());
        NewSpentAmt->setText(QString());
        NewRemaining->setText(QString());
    } else if (NewSpentAmt->text().isEmpty()) {
        NewSpentAmt->setText("0");
        NewRemaining->setText("0");
    }
    NewCatDesc->setEnabled(month);
    NewTrxAmt->setEnabled(month);
}

void fBudget::periodChanged()
{
    resetAddStrip();
    enableAddStrip();
}

void fBudget::loaded()
{
    resetAddStrip();
}

void fBudget::activated()
{
    resetAddStrip();
    // The strip is reset before the activation fill, so its category list reflects the table as it
    // is now.
    fillOnActivation();
}

void fBudget::arrangeControls()
{
    const auto tw = [](double twips) { return twipsToPixels(twips); };
    const QFont font = settingsFont();
    for (QWidget* widget : std::initializer_list<QWidget*>{NewCatDesc, NewTrxAmt, NewSpentAmt, NewRemaining, Totals,
                                                           TotalTrxAmt, TotalSpentAmt, TotalRemaining}) {
        widget->setFont(font);
    }
    setColors(Totals, mainColor(), fontColor());
    setColors(frame2(), mainColor(), fontColor());

    const GridTable* fg = grid();
    // The screen never shrinks below 1500 twips.
    setMinimumWidth(tw(1500));
    const int controlHeight = NewCatDesc->sizeHint().height();
    // The grid keeps 800 twips below it, where the totals row goes.
    const int controlsTop = arrangeStripAndGrid(controlHeight, 800);
    const std::pair<QWidget*, int> newControls[] = {
        {NewCatDesc, ColCategory}, {NewTrxAmt, ColAmount}, {NewSpentAmt, ColSpent}, {NewRemaining, ColRemaining}};
    for (const auto& [control, column] : newControls) {
        placeUnderColumn(*control, column, controlsTop, controlHeight);
    }

    // The Add button, totals, overlay and banner are laid out only when the MDI area is wider than
    // 4000 twips. In a narrower area they keep their last places.
    if (pixelsToTwips(workspace().mdiArea()->width()) > 4000) {
        placeAddButton(*Add, controlsTop, controlHeight);

        const int totalsTop = fg->y() + fg->height() + tw(20);
        const std::pair<QLineEdit*, int> totalBoxes[] = {
            {TotalTrxAmt, ColAmount}, {TotalSpentAmt, ColSpent}, {TotalRemaining, ColRemaining}};
        for (const auto& [box, column] : totalBoxes) {
            // Each total sits under its column, 20 twips below the grid and 10 twips narrower than
            // the column.
            box->setGeometry(frame2()->x() + columnLeft(column), totalsTop, std::max(0, columnWidth(column) - tw(10)),
                             controlHeight);
        }
        // The caption ends 100 twips before the Amount column; where the category column has given way to the
        // figures, it reaches further left rather than lose its first letters.
        const int captionWidth = QFontMetrics(Totals->font()).horizontalAdvance(Totals->text()) + tw(60);
        // A 3000-twip category column gives 2045 twips of caption, unless the caption's text plus
        // 60 twips is wider.
        const int totalsWidth = std::max(columnWidth(ColCategory) - tw(955), captionWidth);
        Totals->setGeometry(frame2()->x() + columnLeft(ColAmount) - tw(100) - totalsWidth, totalsTop, totalsWidth,
                            controlHeight);

        layOverlayKeepingTyped();
        layoutBannerAndLabels();
    }
    // The printer picture is raised so the controls laid out above never cover it.
    Printable->raise();
    // Enabling the strip runs on every arrangement, even when the area is too narrow for the rest.
    enableAddStrip();
}

} // namespace pursekin
