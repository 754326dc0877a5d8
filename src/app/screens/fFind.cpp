// SPDX-License-Identifier: MIT
#include "screens/fFind.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "find/FindExport.h"
#include "screens/FindFilterBar.h"
#include "screens/FindResults.h"
#include "screens/GridTable.h"
#include "screens/TransactionChecks.h"
#include "screens/fExpense.h"
#include "screens/fIncome.h"
#include "shell/Dialogs.h"
#include "shell/RefreshAfterChanges.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"
#include "storage/FileOps.h"

#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace pursekin {

namespace {

/// Shows the month of `date` on a grid screen (else its year as a whole, when the month is not listed) with the row
/// of record `id` current and the focus on the grid. False when the record is not on display.
bool showRecord(GridScreen& screen, Date date, std::int32_t id)
{
    // An edit that cannot be closed leaves the screen as it is, and the period is not changed.
    if (!screen.closeEdit()) {
        return false;
    }
    const auto year = static_cast<std::int16_t>(date.year());
    const auto month = static_cast<std::int16_t>(date.month());
    // Looks for the record's month in the period list. An exact month entry wins, while the
    // year-as-a-whole entry (month 0) is taken only while nothing is chosen. Example: the list
    // holds "2024" then "March 2024", and the date is in March 2024. The year entry is chosen
    // first, then the month entry replaces it.
    if (screen.viewYear() != year || screen.viewMonth() != month) {
        QComboBox* periods = screen.monthYear();
        int chosen = -1;
        for (int i = 0; i < periods->count(); ++i) {
            const std::optional<MonthYear> entry = parseMonthYearEntry(us(periods->itemText(i)));
            if (entry && entry->year == year && (entry->month == month || (chosen < 0 && entry->month == 0))) {
                chosen = i;
            }
        }
        if (chosen < 0) {
            return false;
        }
        // As the user's choice in the list: the screen takes the period and fills its grid.
        periods->setCurrentIndex(chosen);
        // setCurrentIndex alone does not emit activated, which only user choices send, so it is
        // emitted here.
        emit periods->activated(chosen);
    }
    GridTable* grid = screen.grid();
    // Finds the row whose first column, read as an integer, equals the record id.
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->cellText(row, 0).toInt() == id) {
            grid->setCurrentCell(row, grid->firstVisibleColumn());
            grid->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace

// Each of these reads a member set earlier in this list, such as find_ from filters_ and index_
// from model_. C++ initializes members in declaration order, so that order must match this list.
fFind::fFind(Workspace& workspace, std::shared_ptr<FindIndex> index, QWidget* parent)
    : QWidget(parent), workspace_(workspace), app_(workspace.app()),
      filters_(new FindFilterBar([&app = app_] { return app.today(); })), find_(filters_->findBox()),
      kind_(filters_->kind()), category_(filters_->category()), dateFrom_(filters_->dateFrom()),
      dateTo_(filters_->dateTo()), amountFrom_(filters_->amountFrom()), amountTo_(filters_->amountTo()),
      grid_(new FindResultGrid(*this, std::move(index))), model_(grid_->results()), index_(model_->findIndex()),
      summary_(new QLabel), open_(new QPushButton("&Open in Month")), delete_(new QPushButton("&Delete")),
      export_(new QPushButton("E&xport\u2026"))
{
    setObjectName("fFind");
    setWindowTitle("Find");
    // Lets eventFilter take Return and Delete pressed on the grid.
    grid_->installEventFilter(this);
    summary_->setObjectName("lblFindSummary");
    // Starts matched to "nothing", and showSummary renames the label with each new summary.
    summary_->setAccessibleName("Nothing found");
    open_->setObjectName("cmdOpen");
    open_->setToolTip("Open the result's month with its row chosen (Return)");
    delete_->setObjectName("cmdDelete");
    delete_->setToolTip("Delete the result (Delete)");
    export_->setObjectName("cmdExport");
    export_->setToolTip("Write the results to a CSV file");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    buttons->addWidget(open_);
    buttons->addWidget(delete_);
    buttons->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    // Each widget is chained to the next for Tab, from the find box down to the Export button.
    QWidget* tabOrder[] = {find_,   kind_,       category_, filters_->dates(),  dateFrom_,
                           dateTo_, amountFrom_, amountTo_, filters_->sortBy(), grid_,
                           open_,   delete_,     export_};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    // Focus given to the window goes to the find box.
    setFocusProxy(find_);
    resize(860, 520);

    connect(filters_, &FindFilterBar::changed, this, &fFind::search);
    // The sort choice drives the grid. Sorting from the header is reflected back into the choice
    // with its signals blocked, so the grid is not sorted a second time.
    connect(filters_->sortBy(), &QComboBox::currentIndexChanged, grid_, &FindResultGrid::sortByChoice);
    connect(grid_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                // A negative choice means no entry of the sort list matches that column and order,
                // and the list is left alone.
                if (const int choice = FindResultGrid::choiceOf(column, order); choice >= 0) {
                    const QSignalBlocker quiet(filters_->sortBy());
                    filters_->sortBy()->setCurrentIndex(choice);
                }
            });
    connect(open_, &QPushButton::clicked, this, &fFind::openCurrent);
    connect(delete_, &QPushButton::clicked, this, &fFind::deleteCurrent);
    connect(export_, &QPushButton::clicked, this, &fFind::exportResults);
    // Every change, made here or anywhere else, shows here once the action that made it has finished.
    changes_ = refreshAfterChanges(*this, *app_.changes, [this] {
        filters_->fillCategories(app_.gCategory->DescriptionsById());
        search();
    });
    // The first filling and search, since the subscription only reacts to later changes.
    filters_->fillCategories(app_.gCategory->DescriptionsById());
    search();
}

std::optional<FindQuery> fFind::query(QString& problem) const
{
    // Returns nothing, with problem set, when a date or amount box does not read. Empty boxes
    // leave their bound unset.
    FindQuery q;
    q.text = us(find_->text());
    // A kind list with nothing chosen (index -1) counts as the first kind.
    q.kind = static_cast<FindKind>(std::max(0, kind_->currentIndex()));
    // An entry without item data leaves the category filter unset.
    if (category_->currentData().isValid()) {
        q.category = category_->currentData().toInt();
    }
    // Pairs each date box with the bound it fills, so both run through the same check.
    for (const auto& [edit, date] : {std::pair{dateFrom_, &q.dates.from}, std::pair{dateTo_, &q.dates.to}}) {
        if (!edit->text().trimmed().isEmpty()) {
            *date = dateOf(edit->text());
            if (!*date) {
                problem = "\u201C" + edit->text().trimmed() + "\u201D is not a date: type it as MM/DD/YYYY.";
                return std::nullopt;
            }
        }
    }
    if (!readAmountFilter(us(amountFrom_->text()), us(amountTo_->text()), q)) {
        problem = "The amount does not read as an amount: type it as 12.50.";
        return std::nullopt;
    }
    return q;
}

void fFind::search()
{
    // The current result is remembered by table and id, not by row, because rows move when the
    // results change.
    std::optional<std::pair<TableKind, std::int32_t>> current;
    if (const QModelIndex at = grid_->currentIndex(); at.isValid()) {
        const std::uint32_t h = model_->hit(at.row());
        current = {index_.table(h), index_.id(h)};
    }
    const int column = std::max(0, grid_->currentIndex().column());
    QString problem;
    const std::optional<FindQuery> q = query(problem);
    // A query that does not read yields empty results, so the grid empties while the problem is
    // shown.
    model_->setResults(q ? index_.search(*q) : FindResults{}, app_.gCategory->DescriptionsById());
    const FindResults& found = model_->results();
    if (!found.hits.empty()) {
        const int row = current ? model_->rowOf(current->first, current->second) : -1;
        // Restores the remembered result, keeping the current column. A negative row falls back to
        // the first row.
        grid_->setCurrentIndex(model_->index(std::max(0, row), column));
    }
    // A problem with the filters is shown in place of any count.
    if (!problem.isEmpty()) {
        showSummary(problem);
    } else if (found.hits.empty()) {
        showSummary("Nothing found.");
    } else {
        showSummary(QString("%1 found: expenses %2, income %3.")
                        .arg(found.hits.size())
                        .arg(qs(found.expenses.format()), qs(found.income.format())));
    }
    // Open, Delete and Export work only with at least one result.
    const bool any = !found.hits.empty();
    open_->setEnabled(any);
    delete_->setEnabled(any);
    export_->setEnabled(any);
}

QTableView* fFind::grid() const
{
    return grid_;
}

void fFind::showSummary(const QString& text)
{
    // An unchanged text sends no accessibility event, so a screen reader does not repeat the same
    // count.
    if (summary_->text() == text) {
        return;
    }
    summary_->setText(text);
    // The label names itself by what it says, and says so, so that a screen reader speaks the count as it changes.
    summary_->setAccessibleName(text);
    QAccessibleEvent changed(summary_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

bool fFind::eventFilter(QObject* watched, QEvent* event)
{
    // A key an open editor leaves (its Return, which commits the edit) reaches the grid too: only the keys pressed
    // on the grid itself are meant for the row.
    if (watched == grid_ && event->type() == QEvent::KeyPress && grid_->hasFocus()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only an unmodified key or a keypad key counts, so combinations such as Shift+Delete are
        // not taken over.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                openCurrent();
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                deleteCurrent();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fFind::openCurrent()
{
    // Acts on the grid's current result only.
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) {
        return;
    }
    const std::uint32_t h = model_->hit(at.row());
    const Date date = index_.date(h);
    const std::int32_t id = index_.id(h);
    const bool expense = index_.table(h) == TableKind::Expense;
    // Both branches are cast to GridScreen so the conditional has one type. The QPointer notices
    // if the screen is destroyed before the queued call runs.
    const QPointer<GridScreen> screen = expense ? static_cast<GridScreen*>(workspace_.openExpense())
                                                : static_cast<GridScreen*>(workspace_.openIncome());
    if (!screen) {
        return;
    }
    // Once the screen's window has become the active one, which hands the focus to its add strip.
    QMetaObject::invokeMethod(
        screen,
        [this, screen, date, id, expense] {
            // Runs from the event queue, after the events already waiting. The screen is checked
            // again because it may be gone by then.
            if (screen && !showRecord(*screen, date, id)) {
                app_.prompt.show("The " + std::string(expense ? "expense" : "income") + " of " + date.format() +
                                     " is not shown: its month is not listed on the screen.",
                                 "", PromptButtons::Ok, PromptIcon::Information);
            }
        },
        Qt::QueuedConnection);
}

void fFind::deleteCurrent()
{
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) {
        return;
    }
    const std::uint32_t h = model_->hit(at.row());
    const std::int32_t id = index_.id(h);
    const QString description = model_->text(h, ColDescription);
    if (index_.table(h) == TableKind::Expense) {
        // Expenses and income are deleted through their own table objects. Neither path refreshes
        // the results here: the change subscription does that once the action has finished.
        if (app_.prompt.show(us("Are you sure you would like to delete the expense for " + description),
                             "Delete Expense", PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
            return;
        }
        cExpense& expense = *app_.gExpense;
        // Save is not attempted when Delete fails, and either failure is reported with the table's
        // own error text.
        if (!expense.Delete(id) || !expense.Save()) {
            app_.prompt.show(expense.ErrorDescription(), "", PromptButtons::Ok, PromptIcon::Critical);
        }
        return;
    }
    if (app_.prompt.show(us("Are you sure you would like to delete the Income for " + description), "Delete Income",
                         PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    cIncome& income = *app_.gIncome;
    if (!income.Delete(id) || !income.Save()) {
        app_.prompt.show(income.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Critical);
    }
}

// Takes all four fields from the result's current text and replaces the edited one. The whole
// entry then goes through the entry screens' checks. Example: editing the amount to "20" keeps the
// row's date, category and description. Income passes no category, and its edits never change one.
bool fFind::saveField(std::uint32_t hit, int column, const QString& text)
{
    const bool expense = index_.table(hit) == TableKind::Expense;
    const std::int32_t id = index_.id(hit);
    QString date = model_->text(hit, ColDate);
    QString category = model_->text(hit, ColCategory);
    QString description = model_->text(hit, ColDescription);
    QString amount = model_->text(hit, ColAmount);
    (column == ColDate          ? date
     : column == ColCategory    ? category
     : column == ColDescription ? description
                                : amount) = text;
    // The checks of the entry screens, in their order.
    const std::optional<CheckedExpense> checked =
        expense ? checkExpenseEntry(app_, date, category, description, amount) : std::nullopt;
    // For expenses, only the checked values are kept here. checked stays in scope for its budget
    // line.
    const std::optional<TransactionValues> fields = expense ? (checked ? std::optional(checked->values) : std::nullopt)
                                                            : checkIncomeEntry(app_, date, description, amount);
    if (!fields) {
        return false;
    }
    if (expense) {
        cExpense& e = *app_.gExpense;
        // The record is loaded again after confirmMonthChange, so the setters below act on this id
        // whatever that call left loaded. Declining the move returns false and writes nothing.
        if (!e.Load(id) || !confirmMonthChange(app_, "expense", e.TrxDate(), fields->date) || !e.Load(id)) {
            return false;
        }
        e.setTrxDate(fields->date);
        e.setTrxDesc(us(description));
        e.setTrxAmt(fields->amount);
        e.setCatDesc(us(category));
        // The budget line the user accepted while checking is passed along, so the expense and the
        // line are saved together. checked is set here, since fields came from it.
        if (const Done saved = saveCheckedExpense(app_, e, checked->lineToAdd); !saved) {
            app_.prompt.show(saved.message(), "", PromptButtons::Ok, PromptIcon::Critical);
            return false;
        }
        return true;
    }
    cIncome& i = *app_.gIncome;
    // Same order as for expenses: load, confirm a move into another month, then load again.
    if (!i.Load(id) || !confirmMonthChange(app_, "Income", i.IncDate(), fields->date) || !i.Load(id)) {
        return false;
    }
    i.setIncDate(fields->date);
    i.setIncDesc(us(description));
    i.setIncAmt(fields->amount);
    if (!i.Save()) {
        app_.prompt.show(i.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    return true;
}

void fFind::exportResults()
{
    // The results are written as the grid holds them now.
    const std::optional<QString> chosen = workspace_.dialogs().chooseExportFile("pursekin-found.csv", this);
    if (!chosen) {
        return;
    }
    std::string error;
    try {
        // A failed write and an exception while building the CSV give the same message, and the
        // file is not reported as written.
        if (!writeFileAtomically(app_.files, us(*chosen), exportFoundCsv(app_, index_, model_->results().hits),
                                 error)) {
            app_.prompt.show("The export was not written: " + error, "Export", PromptButtons::Ok, PromptIcon::Warning);
            return;
        }
    } catch (const std::exception& e) {
        app_.prompt.show(std::string("The export was not written: ") + e.what(), "Export", PromptButtons::Ok,
                         PromptIcon::Warning);
        return;
    }
    // Reached only after a successful write.
    app_.prompt.show("Exported to " + us(*chosen) + ".", "Export", PromptButtons::Ok, PromptIcon::Information);
}

} // namespace pursekin
