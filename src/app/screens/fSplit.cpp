// SPDX-License-Identifier: MIT
#include "screens/fSplit.h"

#include "budget/AppContext.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "common/Cp1252.h"
#include "screens/GridRoutines.h"
#include "screens/TransactionChecks.h"
#include "shell/Ui.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace pursekin {

namespace {

// Runs the split dialog. The constructor loads the whole payment, and any split it already belongs
// to, through takeRecord. It then builds the entry row, the parts table and the OK/Cancel box and
// connects them. Each added or removed part changes entry_.parts and then calls showParts, which
// redraws the table, offers what is left as the next amount and calls showRemainder; that enables
// OK only when the listed parts add up to the whole and there are at least two of them. save asks
// about categories without a budget line and about a future date before handing entry_ to
// saveSplit as one step.
template <class W> W* named(W* widget, const char* name, const QString& accessibleName)
{
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

// Parts, the whole and the remainder are all formatted through this one routine, so they read
// alike on screen.
QString amountText(MoneyTotal amount)
{
    return qs(amount.format());
}

} // namespace

// When takeRecord fails, the constructor returns before building any widget and ready_ stays
// false, so a caller must check ready() before showing the dialog.
fSplit::fSplit(AppContext& app, bool expense, std::int32_t recordId, QWidget* parent) : QDialog(parent), app_(app)
{
    setObjectName("fSplit");
    // Set before title() and takeRecord, which both branch on it.
    entry_.expense = expense;
    setWindowTitle(title());
    if (!takeRecord(recordId)) {
        return;
    }
    // The record is loaded again only for its category name; takeRecord may have loaded the
    // split's other parts since, leaving the table on a different record.
    std::string firstCategory;
    if (expense && app_.gExpense->Load(recordId)) {
        firstCategory = app_.gExpense->CatDesc();
    }

    auto* whole = named(new QLabel(this), "SplitWhole", "Whole payment");
    whole->setText(qs(entry_.date.format()) + "   " + qs(entry_.description) + "   " + amountText(entry_.whole));

    category_ = named(new QComboBox(this), "SplitCategory", "Category of the part");
    if (expense) {
        FillBudgetCategoryList(app_, static_cast<std::int16_t>(entry_.date.month()),
                               static_cast<std::int16_t>(entry_.date.year()), *category_);
        // findText gives -1 when the category is not in that month's budget list, so no item is
        // chosen and addPart refuses until the user picks one.
        category_->setCurrentIndex(category_->findText(qs(firstCategory), Qt::MatchExactly));
    }
    amount_ = named(new QLineEdit(this), "SplitAmount", "Amount of the part");
    amount_->setAlignment(Qt::AlignRight);
    note_ = named(new QLineEdit(this), "SplitNote", "Note for the part");
    note_->setPlaceholderText("(the whole payment's description)");
    add_ = named(new QPushButton("&Add Part", this), "SplitAddPart", "Add the part");
    add_->setAutoDefault(false);

    parts_ = named(new QTableWidget(0, 3, this), "SplitParts", "Parts of the payment");
    parts_->setHorizontalHeaderLabels({"Category", "Amount", "Note"});
    // Column 0 holds the category; for income every part carries category 0, so the column is
    // hidden rather than removed.
    parts_->setColumnHidden(0, !expense);
    parts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    parts_->setSelectionBehavior(QAbstractItemView::SelectRows);
    parts_->setSelectionMode(QAbstractItemView::SingleSelection);
    parts_->horizontalHeader()->setStretchLastSection(true);
    parts_->setToolTip("Delete removes the chosen part");
    remainder_ = named(new QLabel(this), "SplitRemainder", "Still to assign");
    buttons_ = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "SplitButtons",
                     "Save or cancel the split");
    buttons_->button(QDialogButtonBox::Ok)->setObjectName("SplitOk");
    buttons_->button(QDialogButtonBox::Ok)->setAccessibleName("Save the split");
    buttons_->button(QDialogButtonBox::Cancel)->setObjectName("SplitCancel");
    buttons_->button(QDialogButtonBox::Cancel)->setAccessibleName("Cancel the split");

    auto* entryRow = new QGridLayout;
    int column = 0;
    // The captions go in row 0, columns 0 to 2, in the same order as their fields in row 1, so
    // each label sits above its field.
    for (const auto& [caption, field] :
         {std::pair<const char*, QWidget*>{"&Category", category_}, {"A&mount", amount_}, {"N&ote", note_}}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        // Income has no category: its column is not shown.
        label->setVisible(expense || field != category_);
        entryRow->addWidget(label, 0, column++);
    }
    category_->setVisible(expense);
    entryRow->addWidget(category_, 1, 0);
    entryRow->addWidget(amount_, 1, 1);
    entryRow->addWidget(note_, 1, 2);
    entryRow->addWidget(add_, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(whole);
    layout->addLayout(entryRow);
    layout->addWidget(parts_);
    layout->addWidget(remainder_);
    layout->addWidget(buttons_);
    setTabOrder(category_, amount_);
    setTabOrder(amount_, note_);
    setTabOrder(note_, add_);
    setTabOrder(add_, parts_);
    setTabOrder(parts_, buttons_);

    // eventFilter handles Return in the entry fields and Delete in the table; without the filter
    // those keys would go to the dialog's default button.
    for (QWidget* field : std::initializer_list<QWidget*>{category_, amount_, note_, parts_}) {
        field->installEventFilter(this);
    }
    connect(add_, &QPushButton::clicked, this, &fSplit::addPart);
    // The remainder line follows each keystroke, showing what would be left after the amount being
    // typed.
    connect(amount_, &QLineEdit::textChanged, this, &fSplit::showRemainder);
    connect(buttons_, &QDialogButtonBox::accepted, this, &fSplit::save);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An existing split's parts are already in entry_.parts here, so its rows, the offered amount
    // and the state of OK are set at once.
    showParts();
    (expense ? static_cast<QWidget*>(category_) : amount_)->setFocus(Qt::OtherFocusReason);
    resize(560, 360);
    // Set last, so ready() is true only when every widget exists.
    ready_ = true;
}

QString fSplit::title() const
{
    return entry_.expense ? "Split Expense" : "Split Income";
}

// Loads the record as the whole. When splitOf reports that the record is a part of a split, the
// whole becomes the split's description and total, and every part record that still loads is
// added. A part that fails to load is skipped without a message.
bool fSplit::takeRecord(std::int32_t recordId)
{
    cExpense& expenses = *app_.gExpense;
    cIncome& income = *app_.gIncome;
    if (entry_.expense ? !expenses.Load(recordId) : !income.Load(recordId)) {
        app_.prompt.show(entry_.expense ? expenses.ErrorDescription() : income.ErrDesc(), us(title()),
                         PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    entry_.date = entry_.expense ? expenses.TrxDate() : income.IncDate();
    entry_.description = entry_.expense ? expenses.TrxDesc() : income.IncDesc();
    entry_.whole = entry_.expense ? expenses.TrxAmt() : income.IncAmt();
    entry_.replacing = recordId;
    // Without a split the dialog starts with no parts, and the record's own amount is the whole.
    const std::optional<SplitInfo> split = splitOf(app_, entry_.expense, recordId);
    if (!split) {
        return true;
    }
    entry_.description = split->description;
    entry_.whole = split->whole;
    for (const std::int32_t id : split->recordIds) {
        if (entry_.expense ? !expenses.Load(id) : !income.Load(id)) {
            continue;
        }
        const std::string text = entry_.expense ? expenses.TrxDesc() : income.IncDesc();
        // A note equal to the whole's description is stored empty, so it shows as the placeholder.
        // For example, parts described "Groceries" under a whole "Groceries" get empty notes.
        entry_.parts.push_back({entry_.expense ? expenses.CatID() : 0,
                                entry_.expense ? expenses.TrxAmt() : income.IncAmt(),
                                text == entry_.description ? std::string() : text});
    }
    return true;
}

bool fSplit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == parts_ && key->key() == Qt::Key_Delete) {
        removePart();
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so masking it out lets both Enter keys count; Return
    // with Shift or Ctrl, and any key in the table, go on to the dialog.
    if (watched == parts_ || !enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return QDialog::eventFilter(watched, event);
    }
    // Return adds the part being entered; with nothing entered and nothing left to assign, it saves.
    if (amount_->text().trimmed().isEmpty() && remainder(false).isZero()) {
        save();
    } else {
        addPart();
    }
    return true;
}

MoneyTotal fSplit::remainder(bool typed) const
{
    MoneyTotal left = splitRemainder(entry_.whole, entry_.parts);
    if (typed) {
        if (const std::optional<Money> amount = amountOf(amount_->text())) {
            left -= MoneyTotal(*amount);
        }
    }
    return left;
}

void fSplit::addPart()
{
    const std::int32_t catId = entry_.expense ? app_.gCategory->FindCatID(us(category_->currentText())) : 0;
    const std::optional<Money> amount = amountOf(amount_->text());
    // FindCatID gives 0 when the shown name matches no category, so 0 is refused just like having
    // no choice.
    if (entry_.expense && (category_->currentIndex() < 0 || catId == 0)) {
        app_.prompt.show("Choose a category for the part.", us(title()), PromptButtons::Ok, PromptIcon::Warning);
        category_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An amount that does not parse, or one that is exactly zero, is refused before anything is
    // added.
    if (!amount || amount->raw() == 0) {
        app_.prompt.show("Enter the amount of the part.", us(title()), PromptButtons::Ok, PromptIcon::Warning);
        amount_->setFocus(Qt::OtherFocusReason);
        return;
    }
    entry_.parts.push_back({catId, *amount, us(note_->text().trimmed())});
    // Only the note is cleared: the category stays chosen, and showParts replaces the amount with
    // what is left.
    note_->clear();
    showParts();
    (entry_.expense ? static_cast<QWidget*>(category_) : amount_)->setFocus(Qt::OtherFocusReason);
}

void fSplit::removePart()
{
    // showParts writes the rows in the order of entry_.parts, so the current row is the index into
    // the vector; -1 (no row chosen) returns here.
    const int row = parts_->currentRow();
    if (row < 0 || row >= static_cast<int>(entry_.parts.size())) {
        return;
    }
    entry_.parts.erase(entry_.parts.begin() + row);
    showParts();
}

void fSplit::showParts()
{
    // The category names are read once per redraw rather than once per row.
    const CategoryDescriptions names = app_.gCategory->DescriptionsById();
    parts_->setRowCount(static_cast<int>(entry_.parts.size()));
    for (int row = 0; row < parts_->rowCount(); ++row) {
        const SplitPart& part = entry_.parts[static_cast<std::size_t>(row)];
        // Income rows get a category cell as well, for catId 0, which stays in the hidden column.
        parts_->setItem(row, 0, new QTableWidgetItem(qs(describeCategory(names, part.catId))));
        auto* amount = new QTableWidgetItem(amountText(part.amount));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        parts_->setItem(row, 1, amount);
        parts_->setItem(row, 2, new QTableWidgetItem(qs(part.note)));
    }
    // Once a part is listed, what is left is offered as the next part's amount, ready to be typed over.
    const MoneyTotal left = remainder(false);
    // Example: whole 100.00 with one part of 60.00 offers 40.00. With no parts, or nothing left,
    // the field is empty, which lets Return save once all is assigned.
    amount_->setText(left.isZero() || entry_.parts.empty() ? QString() : amountText(left));
    amount_->selectAll();
    showRemainder();
}

void fSplit::showRemainder()
{
    const auto said = [](MoneyTotal left) {
        // Subtracting from a zero MoneyTotal gives the size of the excess: a remainder of -5.00
        // reads "over by 5.00".
        return left.isNegative() ? "over by " + amountText(MoneyTotal() - left) : amountText(left);
    };
    const MoneyTotal listed = remainder(false);
    QString text = "Still to assign: " + said(listed);
    if (const std::optional<Money> typed = amountOf(amount_->text()); typed && typed->raw() != 0) {
        text += " (" + said(remainder(true)) + " after this part)";
    }
    remainder_->setText(text);
    // A single part equal to the whole would be no split, so at least two are needed besides a
    // zero remainder.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(listed.isZero() && entry_.parts.size() >= 2);
}

void fSplit::save()
{
    // Return reaches save through eventFilter without going through the button, so this check
    // keeps an unbalanced split from being saved.
    if (!buttons_->button(QDialogButtonBox::Ok)->isEnabled()) {
        return;
    }
    const CategoryDescriptions names = app_.gCategory->DescriptionsById();
    // Cleared so that the choices of an earlier attempt the user abandoned do not carry over.
    entry_.linesToAdd.clear();
    for (const std::int32_t catId : unbudgetedSplitCategories(app_, entry_)) {
        // As for a single expense: a month with a budget may take the line, with the user's leave.
        const std::string name = describeCategory(names, catId);
        if (app_.prompt.show(upperCaseText(name) +
                                 " does not exist as a category in the month you indicated this transaction "
                                 "occured. Add it to that month's budget and save the split?",
                             "Add to Budget", PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
            // A No for any category abandons the whole save; nothing has been written yet.
            return;
        }
        entry_.linesToAdd.insert(catId);
    }
    if (!confirmFutureDate(app_, entry_.date)) {
        return;
    }
    // The old record or split is replaced by the parts inside saveSplit; the parts are not saved
    // one by one here.
    const Result<std::int32_t> saved = saveSplit(app_, entry_);
    if (!saved) {
        app_.prompt.show("Changes not saved: " + saved.message(), us(title()), PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    // The dialog closes only after a successful save; after any refusal or failure it stays open
    // with the parts intact.
    accept();
}

} // namespace pursekin
