// SPDX-License-Identifier: MIT
#include "screens/fIncome.h"

#include "budget/AppContext.h"
#include "budget/cIncome.h"
#include "screens/TransactionChecks.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace pursekin {

namespace {

// Column 0 of the grid is the hidden ID (the "IncID" spec with width 0), so the editable columns
// start at 1 and follow the order of defineColumns.
enum Column
{
    ColDate = 1,
    ColDescription = 2,
    ColAmount = 3,
};

} // namespace

// The add strip, the edit boxes and the table must all exist before connectAddStrip and loadScreen
// run, because loaded() and the overlay code use them.
fIncome::fIncome(Workspace& workspace, QWidget* parent)
    : TransactionScreen(workspace, "IncomeTitle", "[Enter Income Description]", 800, parent)
{
    setObjectName("fIncome");
    setWindowTitle("Income");

    QFrame* strip = frame2();
    NewTrxDate = textBox(strip, "NewTrxDate", "New income date", Qt::AlignRight);
    NewTrxDate->setToolTip("Date the income you are entering was received");
    NewTrxDesc = textBox(strip, "NewTrxDesc", "New income description", Qt::AlignLeft);
    NewTrxDesc->setToolTip("Description of the income you are entering");
    NewTrxAmt = textBox(strip, "NewTrxAmt", "New income amount", Qt::AlignRight);
    NewTrxAmt->setToolTip("Cash amount of the income you are entering");
    Add = new QPushButton("Add", strip);
    Add->setObjectName("Add");

    TrxDate = textBox(this, "TrxDate", "Date of the edited income", Qt::AlignRight);
    TrxDesc = textBox(this, "TrxDesc", "Description of the edited income", Qt::AlignLeft);
    TrxAmt = textBox(this, "TrxAmt", "Amount of the edited income", Qt::AlignRight);

    connectAddStrip();

    // The screen works on the table as it is on disk; a file unchanged since it was last read or saved is not
    // read again.
    if (app().gIncome) {
        // A table object kept from an earlier visit is reopened rather than replaced, so other
        // holders of app().gIncome keep the same object.
        app().gIncome->Reopen();
    } else {
        app().gIncome = std::make_unique<cIncome>(app());
    }
    loadScreen();
    addSplitCommand(false);
}

void fIncome::beforeRows()
{
    takeSplitMarks(false);
}

void fIncome::decorateCell(GridCell& cell, const ColumnSpec&, const RecordView& records)
{
    markSplitPart(cell, records);
}

ColumnSpecs fIncome::defineColumns() const
{
    // Widths 0.25 + 0.5 + 0.25 share the visible width; the ID column's 0 keeps it out of sight.
    // The trailing empty spec is part of the list the base class expects.
    return {
        {"IncID", "ID", 0, "Number"},
        {"Date", "IncDate", 0.25, "Date"},
        {"Description", "IncDesc", 0.5, "String"},
        {"Amount", "IncAmt", 0.25, "Money"},
        {},
    };
}

RecordSet::Ptr fIncome::periodRecords()
{
    return app().gIncome->GetMonthIncome(viewMonth(), viewYear());
}

QString fIncome::titleText() const
{
    return periodTitle("Income for ", {viewMonth(), viewYear()});
}

int fIncome::descriptionColumn() const
{
    return ColDescription;
}

std::vector<GridScreen::OverlayControl> fIncome::overlayControls() const
{
    return {{ColDate, TrxDate}, {ColDescription, TrxDesc}, {ColAmount, TrxAmt}};
}

std::vector<TransactionScreen::StripField> fIncome::addStripFields() const
{
    return {{NewTrxDate, ColDate}, {NewTrxDesc, ColDescription}, {NewTrxAmt, ColAmount}};
}

// checkIncomeEntry does the field checks and tells the user of the first refusal. The month
// question is asked only when an id is given and that income still loads; if it cannot be loaded,
// the check passes.
bool fIncome::ValidateIncome(const QString& date, const QString& description, const QString& amount,
                             std::optional<std::int32_t> id)
{
    const std::optional<TransactionValues> fields = checkIncomeEntry(app(), date, description, amount);
    if (!fields) {
        return false;
    }
    if (id) {
        cIncome& income = *app().gIncome;
        if (income.Load(*id) && !confirmMonthChange(app(), "Income", income.IncDate(), fields->date)) {
            return false;
        }
    }
    return true;
}

void fIncome::addTransaction()
{
    // Validation comes before AddNew, so a refused entry never starts a new record.
    if (!ValidateIncome(NewTrxDate->text(), NewTrxDesc->text(), NewTrxAmt->text())) {
        return;
    }
    cIncome& income = *app().gIncome;
    income.AddNew();
    // These dereferences rely on ValidateIncome having just accepted the same texts.
    income.setIncDate(*dateOf(NewTrxDate->text()));
    income.setIncAmt(*amountOf(NewTrxAmt->text()));
    income.setIncDesc(us(NewTrxDesc->text()));
    // On a failed save the strip keeps what was typed, so the user can try again.
    if (income.Save()) {
        resetAddStrip();
        fillGrid();
    } else {
        ask("Changes not saved: " + qs(income.ErrDesc()), {}, PromptButtons::Ok, PromptIcon::Critical);
    }
}

// Unparsable date or amount text counts as a change, so saveEdit runs and its validation reports
// the problem. For example, "13/45/2020" in the date box returns true without comparing anything.
bool fIncome::editChanged(int)
{
    cIncome& income = *app().gIncome;
    if (!income.Load(editId())) {
        return false; // the income is gone: there is nothing to save it to
    }
    const std::optional<Date> date = dateOf(TrxDate->text());
    const std::optional<Money> amount = amountOf(TrxAmt->text());
    return !date || !amount || *date != income.IncDate() || income.IncDesc() != us(TrxDesc->text()) ||
           *amount != income.IncAmt();
}

bool fIncome::saveEdit(int)
{
    if (!ValidateIncome(TrxDate->text(), TrxDesc->text(), TrxAmt->text(), editId())) {
        return false;
    }
    cIncome& income = *app().gIncome;
    // The income vanished after validation: there is nothing to write, and returning true ends the
    // edit.
    if (!income.Load(editId())) {
        return true;
    }
    // The last argument says whether the amount differs from the stored one, so split parts are
    // refused only for the changes that matter to them.
    if (refusedAsSplitPart(editId(), false, *amountOf(TrxAmt->text()) != income.IncAmt())) {
        return false;
    }
    income.setIncDate(*dateOf(TrxDate->text()));
    income.setIncDesc(us(TrxDesc->text()));
    income.setIncAmt(*amountOf(TrxAmt->text()));
    // Returning false keeps the edit open with the user's text.
    if (!income.Save()) {
        ask(qs(income.ErrDesc()), {}, PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    return true;
}

void fIncome::deleteRow(int row)
{
    if (deletedAsSplit(row, false)) {
        return;
    }
    if (ask("Are you sure you would like to delete the Income for " + cellText(row, ColDescription), "Delete Income",
            PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    cIncome& income = *app().gIncome;
    // The grid is refilled whether or not the delete and the save succeed, so it shows what the
    // table really holds.
    if (!income.Delete(rowId(row)) || !income.Save()) {
        // Said aloud: the user must know the row is still there.
        ask(qs(income.ErrDesc()), {}, PromptButtons::Ok, PromptIcon::Critical);
    }
    fillGrid();
}

void fIncome::resetAddStrip()
{
    // The description box is not cleared here; showPlaceholder takes care of it.
    NewTrxAmt->setText(QString());
    NewTrxDate->setText(qs(app().today().format()));
    for (QWidget* widget : std::initializer_list<QWidget*>{NewTrxDate, NewTrxAmt, NewTrxDesc}) {
        widget->setEnabled(true);
    }
    showPlaceholder();
}

void fIncome::styleAddStrip()
{
    TransactionScreen::styleAddStrip();
    showPlaceholder();
}

// Styling comes before the reset, so the reset's placeholder is shown over the final style.
void fIncome::loaded()
{
    styleAddStrip();
    resetAddStrip();
}

} // namespace pursekin
