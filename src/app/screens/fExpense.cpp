// SPDX-License-Identifier: MIT
#include "screens/fExpense.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "screens/TransactionChecks.h"
#include "shell/Main.h"
#include "shell/Ui.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

namespace pursekin {

namespace {

enum Column
{
    ColDate = 1,
    ColCategory = 3,
    ColDescription = 4,
    ColAmount = 5,
};

const QString Placeholder = QStringLiteral("[Enter Expense Description]");

QLineEdit* textBox(QWidget* parent, const QString& name, const QString& accessibleName, bool rightAligned)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    if (rightAligned) {
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return box;
}

QComboBox* dropDownList(QWidget* parent, const QString& name, const QString& accessibleName)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setEditable(false);
    return list;
}

} // namespace

fExpense::fExpense(Main& main, QWidget* parent) : GridScreen(main, "ExpenseTitle", parent)
{
    setObjectName("fExpense");
    setWindowTitle("Expenses");

    QFrame* strip = frame2();
    NewTrxDate = textBox(strip, "NewTrxDate", "New expense date", true);
    NewTrxDate->setToolTip("Enter date of the expense");
    NewCatDesc = dropDownList(strip, "NewCatDesc", "New expense category");
    NewCatDesc->setToolTip("Select the budget category that the expense falls under");
    NewTrxDesc = textBox(strip, "NewTrxDesc", "New expense description", false);
    NewTrxDesc->setToolTip("Enter a description of the expense");
    NewTrxAmt = textBox(strip, "NewTrxAmt", "New expense amount", true);
    NewTrxAmt->setToolTip("Enter the Amount of the expense");
    Add = new QPushButton("Add", strip);
    Add->setObjectName("Add");

    TrxDate = textBox(this, "TrxDate", "Date", true);
    CatDesc = dropDownList(this, "CatDesc", "Category");
    TrxDesc = textBox(this, "TrxDesc", "Description", false);
    TrxAmt = textBox(this, "TrxAmt", "Amount", true);

    connect(Add, &QPushButton::clicked, this, &fExpense::addExpense);
    connect(NewTrxAmt, &QLineEdit::returnPressed, this, &fExpense::addExpense);
    for (QWidget* widget : std::initializer_list<QWidget*>{NewTrxDate, NewCatDesc, NewTrxDesc, NewTrxAmt, Add}) {
        endEditOnFocus(widget);
    }

    // The screen works on the table as it is on disk.
    app().gExpense = std::make_unique<cExpense>(app());
    loadScreen();
}

ColumnSpecs fExpense::defineColumns() const
{
    return {
        {"ExpID", "ID", 0, "Number"},
        {"Date", "TrxDate", 0.2, "Date"},
        {"CatID", "CatID", 0, "Number"},
        {"Category", "CatDesc", 0.3, "String"},
        {"Description", "TrxDesc", 0.35, "String"},
        {"Amount", "TrxAmt", 0.15, "Money"},
        {},
    };
}

RecordSet::Ptr fExpense::periodRecords()
{
    return app().gExpense->GetMonthExpense(viewMonth(), viewYear());
}

QString fExpense::titleText() const
{
    return periodTitle("Expenses for ", {viewMonth(), viewYear()});
}

std::vector<GridScreen::OverlayControl> fExpense::overlayControls() const
{
    return {{ColDate, TrxDate}, {ColCategory, CatDesc}, {ColDescription, TrxDesc}, {ColAmount, TrxAmt}};
}

bool fExpense::gridClicksAllowed() const
{
    return viewMonth() > 0;
}

void fExpense::beforeRows()
{
    const QString chosen = CatDesc->currentText();
    FillBudgetCategoryList(app(), viewMonth(), viewYear(), *CatDesc);
    if (editRow() >= 0) {
        // A refill while a row is in edit (activation) keeps the category chosen in the overlay.
        CatDesc->setCurrentIndex(CatDesc->findText(chosen, Qt::MatchExactly));
    }
}

void fExpense::afterRows()
{
    main().ShowRecentActivity();
}

bool fExpense::ValidateExpense(const QString& date, const QString& category, const QString& description,
                               const QString& amount, std::optional<std::int32_t> id)
{
    const std::optional<TransactionFields> fields = checkTransactionFields(app(), "expense", date, description, amount);
    if (!fields) {
        return false;
    }
    // Without a category there is nothing to look up: looking up an empty text would append a nameless category.
    bool budgeted = false;
    if (!category.isEmpty()) {
        const std::int16_t catId = app().gCategory->Get_CatID_From_CatDesc(us(category));
        budgeted = app().gBudget->Does_Month_Year_CatID_Exist(static_cast<std::int16_t>(fields->date.month()),
                                                              static_cast<std::int16_t>(fields->date.year()), catId);
    }
    if (!budgeted) {
        ask(category.toUpper() + " does not exist as a category in the month you indicated this transaction occured.",
            "Validation Error", PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    if (!confirmFutureDate(app(), fields->date)) {
        return false;
    }
    if (id) {
        cExpense& expense = *app().gExpense;
        if (expense.Load(*id) && !confirmMonthChange(app(), "expense", expense.TrxDate(), fields->date)) {
            return false;
        }
    }
    return true;
}

void fExpense::addExpense()
{
    if (!ValidateExpense(NewTrxDate->text(), NewCatDesc->currentText(), NewTrxDesc->text(), NewTrxAmt->text())) {
        return;
    }
    cExpense& expense = *app().gExpense;
    expense.AddNew();
    expense.setTrxDate(*dateOf(NewTrxDate->text()));
    expense.setCatID(app().gCategory->Get_CatID_From_CatDesc(us(NewCatDesc->currentText())));
    expense.setTrxAmt(*amountOf(NewTrxAmt->text()));
    expense.setTrxDesc(us(NewTrxDesc->text()));
    if (expense.Save()) {
        resetAddStrip();
        fillGrid();
    } else {
        const QString why =
            qs(expense.ErrorDescription().empty() ? expense.table().errorText() : expense.ErrorDescription());
        saveFailed();
        ask("Changes not saved: " + why, {}, PromptButtons::Ok, PromptIcon::Critical);
    }
}

bool fExpense::saveFailed()
{
    // What is in memory must not differ from the file: a later save would write the failed change unasked.
    app().gExpense = std::make_unique<cExpense>(app());
    return false;
}

bool fExpense::editChanged(int)
{
    cExpense& expense = *app().gExpense;
    if (!expense.Load(editId())) {
        return false; // the expense is gone: there is nothing to save it to
    }
    const std::optional<Date> date = dateOf(TrxDate->text());
    const std::optional<Money> amount = amountOf(TrxAmt->text());
    return !date || !amount || *date != expense.TrxDate() || expense.TrxDesc() != us(TrxDesc->text()) ||
           *amount != expense.TrxAmt() || expense.CatDesc() != us(CatDesc->currentText());
}

QString fExpense::editDescription(int) const
{
    return TrxDesc->text();
}

bool fExpense::saveEdit(int)
{
    if (!ValidateExpense(TrxDate->text(), CatDesc->currentText(), TrxDesc->text(), TrxAmt->text(), editId())) {
        return false;
    }
    cExpense& expense = *app().gExpense;
    if (!expense.Load(editId())) {
        return true;
    }
    expense.setTrxDate(*dateOf(TrxDate->text()));
    expense.setTrxDesc(us(TrxDesc->text()));
    expense.setTrxAmt(*amountOf(TrxAmt->text()));
    expense.setCatID(app().gCategory->Get_CatID_From_CatDesc(us(CatDesc->currentText())));
    if (!expense.Save()) {
        const QString why =
            qs(expense.ErrorDescription().empty() ? expense.table().errorText() : expense.ErrorDescription());
        ask(why, {}, PromptButtons::Ok, PromptIcon::Critical);
        return saveFailed();
    }
    return true;
}

void fExpense::deleteRow(int row)
{
    if (ask("Are you sure you would like to delete the expense for " + cellText(row, ColDescription), "Delete Expense",
            PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    cExpense& expense = *app().gExpense;
    expense.Delete(rowId(row));
    if (!expense.Save()) {
        // Said aloud, unlike a refused change: the row would vanish from the grid yet stay in the file.
        const QString why = qs(expense.table().errorText());
        saveFailed();
        ask(why, {}, PromptButtons::Ok, PromptIcon::Critical);
    }
    fillGrid();
}

void fExpense::resetAddStrip()
{
    NewTrxDesc->setText(Placeholder);
    NewTrxAmt->clear();
    const bool month = viewMonth() > 0;
    if (!month) {
        NewTrxDate->clear();
        NewCatDesc->setCurrentIndex(-1);
    } else {
        NewTrxDate->setText(qs(app().today().format()));
        FillBudgetCategoryList(app(), viewMonth(), viewYear(), *NewCatDesc);
        if (NewCatDesc->count() == 0) {
            const bool noBudgetAtAll = app().gBudget->table().rs->RecordCount() == 0;
            ask(noBudgetAtAll ? "In order to add a new expense you need to add categories to your budget on the "
                                "budget screen."
                              : "Your budget has not yet been set up for this month.  Each month, your budget from "
                                "the previous month is copied over.  Because the month prior to this one has not "
                                "yet been set up there is no data available.",
                {}, PromptButtons::Ok, PromptIcon::Information);
        }
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{NewTrxDate, NewCatDesc, NewTrxDesc, NewTrxAmt}) {
        widget->setEnabled(month);
    }
}

void fExpense::styleAddStrip()
{
    frame2()->move(frame2()->x(), shape()->y() + shape()->height());
    setColors(frame2(), mainColor(), fontColor());
    const QFont font = settingsFont();
    for (QWidget* widget : std::initializer_list<QWidget*>{NewTrxDate, NewCatDesc, NewTrxDesc, NewTrxAmt}) {
        widget->setFont(font);
    }
    NewTrxAmt->clear();
    NewTrxDesc->clear();
}

void fExpense::periodChanged()
{
    resetAddStrip();
}

void fExpense::loaded()
{
    styleAddStrip();
}

void fExpense::activated()
{
    resetAddStrip();
    fillGrid();
}

bool fExpense::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NewTrxDesc && event->type() == QEvent::FocusIn && NewTrxDesc->text() == Placeholder) {
        NewTrxDesc->clear();
    }
    return GridScreen::eventFilter(watched, event);
}

void fExpense::resizeEvent(QResizeEvent* event)
{
    // Only the user's resizes: those of a hidden screen are its child window being maximised on opening, or set
    // aside and maximised again while another child window is the active one.
    if (isVisible()) {
        styleAddStrip();
    }
    GridScreen::resizeEvent(event);
}

void fExpense::showEvent(QShowEvent* event)
{
    GridScreen::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (QMdiSubWindow* sub = subWindow()) {
            sub->showMaximized();
        }
    }
}

void fExpense::arrangeControls()
{
    const auto tw = [](double twips) { return twipsToPixels(twips); };
    QTableWidget* fg = grid();
    const int gridWidth = std::max(0, width() - tw(400));
    const int left = tw(200);

    // The add strip: the heading labels along its top, the new-expense fields under them.
    QFont labelFont = settingsFont();
    labelFont.setBold(true);
    labelFont.setUnderline(true);
    const int controlsTop = QFontMetrics(labelFont).height() + tw(40) + tw(20);
    const int controlHeight = NewCatDesc->sizeHint().height();
    frame2()->setGeometry(left, shape()->y() + shape()->height(), gridWidth, controlsTop + controlHeight);

    const int gridTop = frame2()->y() + frame2()->height();
    int gridHeight = fg->height();
    if (height() > gridTop + tw(800)) {
        gridHeight = height() - gridTop - tw(600);
    }
    fg->setGeometry(left, gridTop, gridWidth, gridHeight);
    setMinimumHeight(gridTop + tw(1000));
    sizeColumns();

    const std::pair<QWidget*, int> fields[] = {
        {NewTrxDate, ColDate}, {NewCatDesc, ColCategory}, {NewTrxDesc, ColDescription}, {NewTrxAmt, ColAmount}};
    for (const auto& [field, column] : fields) {
        field->setGeometry(columnLeft(column), controlsTop, std::max(0, columnWidth(column) - tw(10)), controlHeight);
    }
    const int addLeft = columnLeft(deleteColumn());
    Add->setGeometry(addLeft, controlsTop, gridWidth - addLeft > 0 ? gridWidth - addLeft : Add->width(),
                     NewTrxAmt->height());

    // Laid over its row again; a hidden screen is only being set aside or brought back, which must not lose what
    // was typed into the overlay.
    const QStringList typed{TrxDate->text(), TrxDesc->text(), TrxAmt->text()};
    const int category = CatDesc->currentIndex();
    layOverlay();
    if (!isVisible()) {
        TrxDate->setText(typed[0]);
        TrxDesc->setText(typed[1]);
        TrxAmt->setText(typed[2]);
        CatDesc->setCurrentIndex(category);
    }
    layoutBannerAndLabels();
}

} // namespace pursekin
