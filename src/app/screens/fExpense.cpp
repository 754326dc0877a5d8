// SPDX-License-Identifier: MIT
#include "screens/fExpense.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "change/ChangePath.h"
#include "common/Calendar.h"
#include "screens/TransactionChecks.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace pursekin {

namespace {

// Grid column positions, matching the order of the list defineColumns returns: 0 is ExpID, 1 Date,
// 2 CatID, 3 Category, 4 Description, 5 Amount. Reordering that list means changing these numbers
// too.
enum Column
{
    ColDate = 1,
    ColCategory = 3,
    ColDescription = 4,
    ColAmount = 5,
};

// The box is not editable, so a category can only be picked from the list, never typed in.
QComboBox* dropDownList(QWidget* parent, const QString& name, const QString& accessibleName)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setEditable(false);
    return list;
}

} // namespace

// The add strip's widgets go into frame2 and the overlay editors onto the screen itself, all
// before connectAddStrip. The expense table object must exist before loadScreen, because
// periodRecords dereferences app().gExpense.
fExpense::fExpense(Workspace& workspace, QWidget* parent)
    : TransactionScreen(workspace, "ExpenseTitle", "[Enter Expense Description]", 600, parent)
{
    setObjectName("fExpense");
    setWindowTitle("Expenses");

    QFrame* strip = frame2();
    NewTrxDate = textBox(strip, "NewTrxDate", "New expense date", Qt::AlignRight);
    NewTrxDate->setToolTip("Enter date of the expense");
    NewCatDesc = dropDownList(strip, "NewCatDesc", "New expense category");
    NewCatDesc->setToolTip("Select the budget category that the expense falls under");
    NewTrxDesc = textBox(strip, "NewTrxDesc", "New expense description", Qt::AlignLeft);
    NewTrxDesc->setToolTip("Enter a description of the expense");
    NewTrxAmt = textBox(strip, "NewTrxAmt", "New expense amount", Qt::AlignRight);
    NewTrxAmt->setToolTip("Enter the Amount of the expense");
    Add = new QPushButton("Add", strip);
    Add->setObjectName("Add");

    TrxDate = textBox(this, "TrxDate", "Date of the edited expense", Qt::AlignRight);
    CatDesc = dropDownList(this, "CatDesc", "Category of the edited expense");
    TrxDesc = textBox(this, "TrxDesc", "Description of the edited expense", Qt::AlignLeft);
    TrxAmt = textBox(this, "TrxAmt", "Amount of the edited expense", Qt::AlignRight);

    connectAddStrip();

    // The screen works on the table as it is on disk; a file unchanged since it was last read or saved is not
    // read again.
    if (app().gExpense) {
        app().gExpense->Reopen();
    } else {
        // Made on the first opening and kept in the shared AppContext, where other screens such as
        // Find use the same object.
        app().gExpense = std::make_unique<cExpense>(app());
    }
    loadScreen();
    addSplitCommand(true);
}

// Visible widths add up to 1 (0.2 + 0.3 + 0.35 + 0.15). The two ID columns have width 0, so they
// carry the record and category ids without showing them.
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
    // Month 0 stands for the whole year of viewYear(), as gridClicksAllowed and resetAddStrip
    // treat it.
    return app().gExpense->GetMonthExpense(viewMonth(), viewYear());
}

QString fExpense::titleText() const
{
    return periodTitle("Expenses for ", {viewMonth(), viewYear()});
}

int fExpense::descriptionColumn() const
{
    return ColDescription;
}

std::vector<GridScreen::OverlayControl> fExpense::overlayControls() const
{
    return {{ColDate, TrxDate}, {ColCategory, CatDesc}, {ColDescription, TrxDesc}, {ColAmount, TrxAmt}};
}

std::vector<TransactionScreen::StripField> fExpense::addStripFields() const
{
    return {{NewTrxDate, ColDate}, {NewCatDesc, ColCategory}, {NewTrxDesc, ColDescription}, {NewTrxAmt, ColAmount}};
}

int fExpense::stripFieldHeight() const
{
    return NewCatDesc->sizeHint().height();
}

bool fExpense::gridClicksAllowed() const
{
    // Only a single month's view takes clicks on the grid. The whole-year view (month 0) stays
    // read only.
    return viewMonth() > 0;
}

// Split marks are taken, then the overlay's category box is refilled from the viewed month's
// budget. The chosen text is saved first because the refill replaces the box's items.
void fExpense::beforeRows()
{
    takeSplitMarks(true);
    const QString chosen = CatDesc->currentText();
    FillBudgetCategoryList(app(), viewMonth(), viewYear(), *CatDesc);
    if (editRow() >= 0) {
        // A refill while a row is in edit (activation) keeps the category chosen in the overlay, even one the
        // month has not budgeted.
        if (CatDesc->findText(chosen, Qt::MatchExactly) < 0 && !chosen.isEmpty()) {
            CatDesc->addItem(chosen);
        }
        // For example, a row being edited is charged to a category that this month's budget lacks.
        // The refilled list has no such entry, so it is appended and then chosen again. An empty
        // choice adds nothing.
        CatDesc->setCurrentIndex(CatDesc->findText(chosen, Qt::MatchExactly));
    }
}

// Every cell, whatever its column, only gets the split-part marking.
void fExpense::decorateCell(GridCell& cell, const ColumnSpec&, const RecordView& records)
{
    markSplitPart(cell, records);
}

bool fExpense::ValidateExpense(const QString& date, const QString& category, const QString& description,
                               const QString& amount, std::optional<std::int32_t> id)
{
    // Cleared first, so a refused check never leaves a budget line accepted by an earlier attempt.
    // It is set again only when every check has passed.
    lineToAdd_.reset();
    const std::optional<CheckedExpense> checked = checkExpenseEntry(app(), date, category, description, amount);
    if (!checked) {
        return false;
    }
    if (id) {
        cExpense& expense = *app().gExpense;
        // For an existing expense, the stored date is loaded to compare with the new one. If the
        // record cannot be loaded, the month-move question is skipped.
        if (expense.Load(*id) && !confirmMonthChange(app(), "expense", expense.TrxDate(), checked->values.date)) {
            return false;
        }
    }
    lineToAdd_ = checked->lineToAdd;
    return true;
}

void fExpense::addTransaction()
{
    // No id is passed: a new expense cannot move between months.
    if (!ValidateExpense(NewTrxDate->text(), NewCatDesc->currentText(), NewTrxDesc->text(), NewTrxAmt->text())) {
        return;
    }
    cExpense& expense = *app().gExpense;
    expense.AddNew();
    // The parsed date and amount are dereferenced without a check. This relies on ValidateExpense
    // having just accepted the same text.
    expense.setTrxDate(*dateOf(NewTrxDate->text()));
    expense.setCatDesc(us(NewCatDesc->currentText()));
    expense.setTrxAmt(*amountOf(NewTrxAmt->text()));
    expense.setTrxDesc(us(NewTrxDesc->text()));
    // The strip is cleared and the grid refilled only on success. A failed save keeps what the
    // user typed.
    if (saveExpense(expense, true)) {
        resetAddStrip();
        fillGrid();
    }
}

bool fExpense::saveExpense(cExpense& expense, bool added)
{
    // std::exchange hands the pending budget line to this save and empties lineToAdd_ in one step.
    // The line is therefore used at most once, even when the save fails.
    const Done saved = saveCheckedExpense(app(), expense, std::exchange(lineToAdd_, std::nullopt));
    if (!saved) {
        const QString why = qs(saved.message());
        ask(added ? "Changes not saved: " + why : why, {}, PromptButtons::Ok, PromptIcon::Critical);
    }
    return saved.ok();
}

// Compares the overlay's text with the stored record. A date or amount that does not parse counts
// as a change, so that saveEdit runs and its checks tell the user. For example, "12.5x" in the
// amount gives no amount, and the result is true.
bool fExpense::editChanged(int)
{
    cExpense& expense = *app().gExpense;
    if (!expense.Load(editId())) {
        return false; // the expense is gone: there is nothing to save it to
    }
    const std::optional<Date> date = dateOf(TrxDate->text());
    const std::optional<Money> amount = amountOf(TrxAmt->text());
    // A change in any of the four fields is enough.
    return !date || !amount || *date != expense.TrxDate() || expense.TrxDesc() != us(TrxDesc->text()) ||
           *amount != expense.TrxAmt() || expense.CatDesc() != us(CatDesc->currentText());
}

bool fExpense::saveEdit(int)
{
    // The edited record's id is passed, so moving the expense into another month asks for
    // confirmation.
    if (!ValidateExpense(TrxDate->text(), CatDesc->currentText(), TrxDesc->text(), TrxAmt->text(), editId())) {
        return false;
    }
    cExpense& expense = *app().gExpense;
    if (!expense.Load(editId())) {
        // The record is gone, so there is nothing to write. True lets the edit close.
        return true;
    }
    // The last argument says whether the amount changed, for example 12.50 stored and 15.00 typed.
    if (refusedAsSplitPart(editId(), true, *amountOf(TrxAmt->text()) != expense.TrxAmt())) {
        return false;
    }
    expense.setTrxDate(*dateOf(TrxDate->text()));
    expense.setTrxDesc(us(TrxDesc->text()));
    expense.setTrxAmt(*amountOf(TrxAmt->text()));
    expense.setCatDesc(us(CatDesc->currentText()));
    return saveExpense(expense, false);
}

void fExpense::deleteRow(int row)
{
    // Split rows are dealt with first. When deletedAsSplit has handled the row, the plain delete
    // below does not run.
    if (deletedAsSplit(row, true)) {
        return;
    }
    if (ask("Are you sure you would like to delete the expense for " + cellText(row, ColDescription), "Delete Expense",
            PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    cExpense& expense = *app().gExpense;
    // Save is not attempted when Delete fails. The grid is refilled in either case.
    if (!expense.Delete(rowId(row)) || !expense.Save()) {
        // Said aloud, unlike a refused change: the user must know the row is still there.
        ask(qs(expense.ErrorDescription()), {}, PromptButtons::Ok, PromptIcon::Critical);
    }
    fillGrid();
}

// In the whole-year view (month 0), the strip is emptied and disabled. In a month view it gets
// today's date and that month's budgeted categories.
void fExpense::resetAddStrip()
{
    showPlaceholder();
    NewTrxAmt->setText(QString());
    const bool month = viewMonth() > 0;
    if (!month) {
        NewTrxDate->setText(QString());
        NewCatDesc->setCurrentIndex(-1);
    } else {
        NewTrxDate->setText(qs(app().today().format()));
        FillBudgetCategoryList(app(), viewMonth(), viewYear(), *NewCatDesc);
        if (NewCatDesc->count() == 0) {
            // An empty list has two causes told apart here: no budget records at all, or just none
            // for this month.
            const bool noBudgetAtAll = app().gBudget->table().rs().RecordCount() == 0;
            ask(noBudgetAtAll ? "In order to add a new expense you need to add categories to your budget on the "
                                "budget screen."
                              : "Your budget has not yet been set up for this month.  Each month, your budget from "
                                "the previous month is copied over.  Because the month prior to this one has not "
                                "yet been set up there is no data available.",
                {}, PromptButtons::Ok, PromptIcon::Information);
        }
    }
    // Every field of the strip is enabled only in a single month's view.
    for (QWidget* widget : std::initializer_list<QWidget*>{NewTrxDate, NewCatDesc, NewTrxDesc, NewTrxAmt}) {
        widget->setEnabled(month);
    }
}

void fExpense::styleAddStrip()
{
    TransactionScreen::styleAddStrip();
    // The description box is emptied after the base class has styled the strip.
    NewTrxDesc->clear();
}

void fExpense::loaded()
{
    styleAddStrip();
}

void fExpense::activated()
{
    // The strip is reset before the grid is filled for this activation.
    resetAddStrip();
    fillOnActivation();
}

} // namespace pursekin
