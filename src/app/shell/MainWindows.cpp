// SPDX-License-Identifier: MIT
// The main window's windows: the one of each kind, opened or brought forward through the child area's registry
// (ChildWindows), the page views and the dialogs.
#include "shell/Main.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "find/FindIndex.h"
#include "import/StatementReader.h"
#include "reports/WebView.h"
#include "reports/fChartGrid.h"
#include "reports/fPrintable.h"
#include "reports/fYear.h"
#include "screens/GridTable.h"
#include "screens/fBudget.h"
#include "screens/fDueItems.h"
#include "screens/fExpense.h"
#include "screens/fExport.h"
#include "screens/fFind.h"
#include "screens/fGenericCat.h"
#include "screens/fImport.h"
#include "screens/fIncome.h"
#include "screens/fRecurring.h"
#include "shell/Dialogs.h"
#include "shell/FaultBoundary.h"
#include "shell/Ui.h"
#include "shell/fHistory.h"
#include "shell/fOption.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace pursekin {

// The tables are checked in the order given, and only the first one that cannot be read is
// reported; an empty list passes.
bool Main::tablesReadable(std::initializer_list<const cTextTable*> tables, const char* screen)
{
    for (const cTextTable* table : tables) {
        if (!table->formatLoaded()) {
            // For example, a screen of "expense screen" gives "The expense screen cannot be
            // opened: " followed by the table's own load problem.
            app_.prompt.show(std::string("The ") + screen + " cannot be opened: " + table->loadProblem() +
                                 "\n\nNothing in your data files was changed. Once the file is repaired or "
                                 "reinstalled, start Pursekin again.",
                             "", PromptButtons::Ok, PromptIcon::Warning);
            return false;
        }
    }
    return true;
}

template <class Window, class Make>
Window* Main::openReadable(WindowKind kind, Placement placement, std::initializer_list<const cTextTable*> tables,
                           const char* name, const Make& make)
{
    // The readability check sits inside the factory, so it runs only when a new window would be
    // made; a window already open is brought forward without checking again.
    return windows_.open<Window>(kind, placement,
                                 [&]() -> Window* { return tablesReadable(tables, name) ? make() : nullptr; });
}

QMdiSubWindow* Main::addChild(QWidget* window, bool show)
{
    return windows_.add(window, show);
}

fBudget* Main::openBudget()
{
    // The budget screen needs its budget, category and expense tables all loaded before it is
    // built.
    return openReadable<fBudget>(WindowKind::Budget, Placement::Maximised,
                                 {&app_.gBudget->table(), &app_.gCategory->table(), &app_.gExpense->table()},
                                 "budget screen", [this] { return new fBudget(*this); });
}

fExpense* Main::openExpense()
{
    return openReadable<fExpense>(WindowKind::Expenses, Placement::Maximised,
                                  {&app_.gExpense->table(), &app_.gBudget->table(), &app_.gCategory->table()},
                                  "expense screen", [this] { return new fExpense(*this); });
}

fIncome* Main::openIncome()
{
    return openReadable<fIncome>(WindowKind::Income, Placement::Maximised,
                                 {&app_.gIncome->table(), &app_.gBudget->table()}, "income screen",
                                 [this] { return new fIncome(*this); });
}

fOption* Main::openOptions()
{
    // Options, the chart grid, the printable budget, History, Recurring and Due Items open without
    // any table check.
    return windows_.open<fOption>(WindowKind::Options, Placement::Fixed, [this] { return new fOption(*this); });
}

fGenericCat* Main::openGenericCat()
{
    // The set-up screen is handed a callback that opens the budget screen through openBudget,
    // readability check included.
    return openReadable<fGenericCat>(WindowKind::BudgetSetUp, Placement::AsMade,
                                     {&app_.gBudget->table(), &app_.gCategory->table()}, "budget set-up screen",
                                     [this] { return new fGenericCat(app_, [this] { return openBudget(); }); });
}

fChartGrid* Main::openChartGrid()
{
    return windows_.open<fChartGrid>(WindowKind::IncomeVsExpenses, Placement::AsMade,
                                     [this] { return new fChartGrid(*this); });
}

fPrintable* Main::openPrintable()
{
    return windows_.open<fPrintable>(WindowKind::PrintableBudget, Placement::AsMade,
                                     [this] { return new fPrintable(*this); });
}

fYear* Main::openYearView()
{
    return openReadable<fYear>(WindowKind::YearAtAGlance, Placement::AsMade,
                               {&app_.gBudget->table(), &app_.gExpense->table()}, "year view",
                               [this] { return new fYear(*this); });
}

fHistory* Main::openHistory()
{
    return windows_.open<fHistory>(WindowKind::History, Placement::AsMade, [this] { return new fHistory(app_); });
}

fFind* Main::openFind()
{
    fFind* window = openReadable<fFind>(WindowKind::Find, Placement::AsMade,
                                        {&app_.gExpense->table(), &app_.gIncome->table(), &app_.gCategory->table()},
                                        "Find window", [this] {
                                            // The index is built by the first Find that makes a
                                            // window and reused after that; the shared pointer
                                            // lets the Find window hold its own reference to it.
                                            if (!findIndex_) {
                                                findIndex_ = std::make_shared<FindIndex>(app_);
                                            }
                                            return new fFind(*this, findIndex_);
                                        });
    if (window) {
        // Selecting the text lets a new search be typed over the last one, whether the window is
        // new or was brought forward.
        window->findBox()->selectAll();
    }
    return window;
}

fRecurring* Main::openRecurring()
{
    return windows_.open<fRecurring>(WindowKind::Recurring, Placement::ThreeQuarters,
                                     [this] { return new fRecurring(app_); });
}

fDueItems* Main::openDueItems()
{
    return windows_.open<fDueItems>(WindowKind::DueItems, Placement::ThreeQuartersWideTwoThirdsHigh,
                                    [this] { return new fDueItems(app_); });
}

void Main::showDueItemsAtStart()
{
    bool show = false;
    // show stays false if the guarded call does not finish, so then the due items are not opened.
    runGuarded(app_.prompt, [&] { show = dueItemsToShowAtStart(app_); });
    if (show) {
        openDueItems();
    }
}

void Main::repeatChosenTransaction()
{
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    // This is null for a child window that is not a GridScreen, and so is every flag and the id
    // worked out below.
    auto* screen = sub ? qobject_cast<GridScreen*>(sub->widget()) : nullptr;
    const bool expense = screen && qobject_cast<fExpense*>(screen);
    const bool income = screen && qobject_cast<fIncome*>(screen);
    // The row is -1 when there is no grid screen or no current row.
    const int row = screen ? screen->grid()->currentRow() : -1;
    // The first column's text is taken as the record id; toInt gives 0 for text that is not a
    // number, and the id > 0 tests below then turn it away. For example, a row showing "42" gives
    // 42.
    const std::int32_t id = row >= 0 ? screen->grid()->cellText(row, 0).toInt() : 0;
    // Load fills the shared expense record, and its fields are copied into locals before the
    // Recurring window is opened.
    if (expense && id > 0 && app_.gExpense->Load(id)) {
        cExpense& e = *app_.gExpense;
        const std::int32_t catId = e.CatID();
        const QString description = qs(e.TrxDesc());
        const Money amount = e.TrxAmt();
        const Date date = e.TrxDate();
        // true marks an expense, which carries its category id.
        openRecurring()->startFrom(true, catId, description, amount, date);
        return;
    }
    if (income && id > 0 && app_.gIncome->Load(id)) {
        cIncome& i = *app_.gIncome;
        const QString description = qs(i.IncDesc());
        const Money amount = i.IncAmt();
        const Date date = i.IncDate();
        // An income carries no category, so it passes false with a category of 0.
        openRecurring()->startFrom(false, 0, description, amount, date);
        return;
    }
    // Reached when no expense or income screen is active, no valid row is chosen, or the record
    // could not be loaded.
    app_.prompt.show("Choose an expense or an income on the expense or income screen, then Repeat\u2026 makes a "
                     "recurring item of it.",
                     "", PromptButtons::Ok, PromptIcon::Information);
}

WebView* Main::makeWebView()
{
    QString error;
    // create returns null on failure and fills error, which is added to the warning.
    WebView* view = WebView::create(*this, error);
    if (!view) {
        app_.prompt.show("The page view could not be loaded. " + us(error), "", PromptButtons::Ok, PromptIcon::Warning);
    }
    return view;
}

WebView* Main::newWebView()
{
    WebView* view = makeWebView();
    if (view) {
        // Report views bypass the one-of-each registry and delete themselves on close, so several
        // can be open at once.
        view->setAttribute(Qt::WA_DeleteOnClose);
        addChild(view);
    }
    return view;
}

WebView* Main::sharedWebView()
{
    // Help and Version reuse the one HelpPages view; when makeWebView fails, no view is registered
    // and nullptr is returned.
    return windows_.open<WebView>(WindowKind::HelpPages, Placement::AsMade, [this] { return makeWebView(); });
}

fImport* Main::importStatement()
{
    // All four tables are checked before the file is asked for, so the user is not asked for a
    // statement that could not be imported.
    if (!tablesReadable(
            {&app_.gExpense->table(), &app_.gIncome->table(), &app_.gBudget->table(), &app_.gCategory->table()},
            "import")) {
        return nullptr;
    }
    const std::optional<QString> file = dialogs_.chooseStatementFile(this);
    if (!file) {
        return nullptr;
    }
    Result<std::string> bytes = readStatementFile(app_.files, us(*file));
    if (!bytes) {
        app_.prompt.show(bytes.message(), "Import Statement", PromptButtons::Ok, PromptIcon::Warning);
        return nullptr;
    }
    auto* dialog = new fImport(app_, *file, std::move(bytes.value()), this);
    // A dialog that is not ready is deleted here at once; delete-on-close is only set after this
    // point, so the dialog is never deleted twice.
    if (!dialog->ready()) {
        delete dialog;
        return nullptr;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

fExport* Main::exportRecords()
{
    // The export dialog opens with no readability check and, like the others, deletes itself when
    // it is closed.
    auto* dialog = new fExport(*this, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace pursekin
