// SPDX-License-Identifier: MIT
// Every task of the grid screens and the menus done with the keyboard alone: each key goes where the focus is, as
// it would from a real keyboard, and no mouse event is sent.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "reports/fChartGrid.h"
#include "reports/fPrintable.h"
#include "screens/GridTable.h"
#include "screens/fBudget.h"
#include "screens/fExpense.h"
#include "screens/fExport.h"
#include "screens/fIncome.h"
#include "shell/fOption.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

/// The grid's current row moved to `row` with the arrow keys.
void moveToRow(const GridScreen* screen, int row)
{
    // Ctrl+Home puts the current row at 0, then one Down per row. QCOMPARE failing here returns
    // only from this helper, but the slot is still marked as failed.
    press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i) {
        press(Qt::Key_Down);
    }
    QCOMPARE(screen->grid()->currentRow(), row);
}

template <class Screen> Screen* activeScreen(Main& main)
{
    // The widget of the current MDI subwindow, cast to the screen type. It is null when no
    // subwindow is current or the widget is another screen.
    QMdiSubWindow* sub = main.mdiArea()->currentSubWindow();
    return sub ? qobject_cast<Screen*>(sub->widget()) : nullptr;
}

} // namespace

// Keys go through press, type and tabTo to whatever has the focus. Prompt answers are registered
// before the key that raises them.
class tst_Keyboard : public GuiTestBase
{
    Q_OBJECT

private:
private slots:
    void expensesFromTheKeyboard()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Rent"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800"});
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Groceries|12.5", "2|3/10/2004|2|March rent|800"});
        Main* main = harness().startActive();
        QVERIFY(main);
        // Ctrl+E opens the expense screen as the current subwindow.
        press(Qt::Key_E, Qt::ControlModifier);
        auto* screen = activeScreen<fExpense>(*main);
        QVERIFY(screen);
        GridTable* fg = screen->grid();

        // Add: the screen opens on the add strip's first field.
        QCOMPARE(focusName(), QString("NewTrxDate"));
        type("03/14/2004");
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("NewCatDesc"));
        // Down in the category combo picks Food.
        press(Qt::Key_Down); // Food
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("NewTrxDesc"));
        type("Lunch");
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("NewTrxAmt"));
        type("9.50");
        // Return in the amount box adds the row as id 3, storing 9.50 as 9.5.
        press(Qt::Key_Return);
        QVERIFY(harness().readTable("expense.txt").contains("3|3/14/2004|1|Lunch|9.5"));

        // The grid is one stop after the Add button, whatever its number of cells.
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("Add"));
        // Two Tabs after the add: the Add button, then the grid, which takes a single stop.
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("fg"));
        QCOMPARE(gridRows(*screen, {4}), QStringList({"Groceries", "Lunch", "March rent"}));

        // Edit: Return opens the row in the overlay; Escape leaves it with the save question.
        moveToRow(screen, 1);
        // Return on a grid row opens the overlay and puts the focus on its first field, TrxDate.
        press(Qt::Key_Return);
        QCOMPARE(screen->editRow(), 1);
        QCOMPARE(focusName(), QString("TrxDate"));
        QVERIFY(tabTo("TrxAmt", 3));
        type("15");
        harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Lunch?");
        // Escape after a change asks the save question. Yes stores 15 and returns the focus to the
        // grid.
        press(Qt::Key_Escape);
        QCOMPARE(screen->editRow(), -1);
        QCOMPARE(focusName(), QString("fg"));
        QVERIFY(harness().readTable("expense.txt").contains("3|3/14/2004|1|Lunch|15"));

        // F2 opens it too, and Escape without a change asks nothing.
        moveToRow(screen, 0);
        press(Qt::Key_F2);
        QCOMPARE(screen->editRow(), 0);
        // Escape after no change closes the overlay with no prompt registered.
        press(Qt::Key_Escape);
        QCOMPARE(screen->editRow(), -1);

        // Delete asks as the red cross does.
        moveToRow(screen, 1);
        harness().prompt.answer(PromptAnswer::Yes, "Are you sure you would like to delete the expense for Lunch");
        // Delete on the current row asks the same question as the delete cell. Yes takes three
        // rows down to two.
        press(Qt::Key_Delete);
        QCOMPARE(fg->rowCount(), 2);
        QVERIFY(!harness().readTable("expense.txt").join('\n').contains("Lunch"));

        // Sort: the headings follow the month selector; Space and Return click them.
        QVERIFY(tabTo("cMonthYear"));
        // The first Tab after the month selector lands on the first column heading, Date.
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("ColumnLabel"));
        QCOMPARE(QApplication::focusWidget(), screen->columnLabel(1)); // Date
        // Space sorts ascending by date, and Return on the same heading switches to descending.
        // That puts March rent (3/10) before Groceries (3/2).
        press(Qt::Key_Space);
        QCOMPARE(screen->sortOrder(), QString("TrxDate"));
        press(Qt::Key_Return);
        QCOMPARE(screen->sortOrder(), QString("TrxDate Desc"));
        QCOMPARE(gridRows(*screen, {4}), QStringList({"March rent", "Groceries"}));
    }

    void budgetFromTheKeyboard()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Rent", "3|Fun"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800"});
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Groceries|40"});
        Main* main = harness().startActive();
        QVERIFY(main);
        // Ctrl+B opens the budget screen, whose add strip starts at the category box.
        press(Qt::Key_B, Qt::ControlModifier);
        auto* screen = activeScreen<fBudget>(*main);
        QVERIFY(screen);

        QCOMPARE(focusName(), QString("NewCatDesc"));
        // Typing "Fun" selects that category by its text.
        type("Fun");
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("NewTrxAmt"));
        type("50");
        press(Qt::Key_Return);
        // Rows are ordered by category name, so Fun falls between Food and Rent.
        QCOMPARE(gridRows(*screen, {4, 5}), QStringList({"Food|150.00", "Fun|50.00", "Rent|800.00"}));

        // The display-only boxes are passed over.
        press(Qt::Key_Tab);
        // The Tab from the amount box reaches Add directly, skipping the display-only boxes.
        QCOMPARE(focusName(), QString("Add"));
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("fg"));

        moveToRow(screen, 0);
        // The budget overlay opens on its amount field, since the category of a row cannot change.
        press(Qt::Key_Return);
        QCOMPARE(screen->editRow(), 0);
        QCOMPARE(focusName(), QString("TrxAmt")); // the category cannot change
        type("175");
        // Return saves the change without a question and goes back to the row.
        press(Qt::Key_Return);
        QCOMPARE(screen->editRow(), -1);
        QCOMPARE(focusName(), QString("fg"));
        QCOMPARE(screen->grid()->currentRow(), 0);
        QCOMPARE(gridRows(*screen, {4, 5}), QStringList({"Food|175.00", "Fun|50.00", "Rent|800.00"}));

        moveToRow(screen, 1);
        // Deletes Fun, which is row 1 after the categories are ordered.
        harness().prompt.answer(PromptAnswer::Yes, "Are you sure you would like to delete the Budget for Fun");
        press(Qt::Key_Delete);
        QCOMPARE(gridRows(*screen, {4}), QStringList({"Food", "Rent"}));

        QVERIFY(tabTo("cMonthYear"));
        press(Qt::Key_Tab);
        // The first heading after the month selector here is Category, column 4.
        QCOMPARE(QApplication::focusWidget(), screen->columnLabel(4)); // Category
        // The rows already run ascending by category, so one press switches to "CatDesc Desc".
        press(Qt::Key_Space);
        QCOMPARE(screen->sortOrder(), QString("CatDesc Desc"));
        QCOMPARE(gridRows(*screen, {4}), QStringList({"Rent", "Food"}));

        // The printable picture is a button too.
        QVERIFY(tabTo("Printable"));
        // Return on the Printable picture opens an fPrintable window.
        press(Qt::Key_Return);
        QVERIFY(harness().main().findChild<fPrintable*>());
    }

    void incomeFromTheKeyboard()
    {
        harness().writeTable("income.txt", {"1|3/1/2004|Salary|2000"});
        Main* main = harness().startActive();
        QVERIFY(main);
        press(Qt::Key_I, Qt::ControlModifier);
        auto* screen = activeScreen<fIncome>(*main);
        QVERIFY(screen);

        QCOMPARE(focusName(), QString("NewTrxDate"));
        type("03/12/2004");
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("NewTrxDesc"));
        type("Gift");
        press(Qt::Key_Tab);
        type("100");
        press(Qt::Key_Return);
        // Gift gets id 2 and sorts after Salary by date.
        QCOMPARE(gridRows(*screen, {1, 2, 3}), QStringList({"03/01/2004|Salary|2000.00", "03/12/2004|Gift|100.00"}));

        QVERIFY(tabTo("fg"));
        moveToRow(screen, 1);
        press(Qt::Key_Return);
        QVERIFY(tabTo("TrxAmt", 2));
        type("120");
        harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Gift?");
        // Escape after the change, answered Yes, stores 120 on Gift's line.
        press(Qt::Key_Escape);
        QVERIFY(harness().readTable("income.txt").contains("2|3/12/2004|Gift|120"));

        // Cancel at the save question keeps the overlay and the focus in it.
        moveToRow(screen, 0);
        press(Qt::Key_Return);
        QVERIFY(tabTo("TrxAmt", 2));
        type("1");
        harness().prompt.answer(PromptAnswer::Cancel, "Would you like to save your changes to Salary?");
        // Cancel at the save question keeps the overlay on row 0 with the focus in TrxAmt. A
        // second Escape answered No closes it without saving.
        press(Qt::Key_Escape);
        QCOMPARE(screen->editRow(), 0);
        QCOMPARE(focusName(), QString("TrxAmt"));
        harness().prompt.answer(PromptAnswer::No, "Would you like to save your changes to Salary?");
        press(Qt::Key_Escape);
        QCOMPARE(screen->editRow(), -1);

        moveToRow(screen, 0);
        harness().prompt.answer(PromptAnswer::Yes, "Are you sure you would like to delete the Income for Salary");
        // Deleting Salary leaves only Gift.
        press(Qt::Key_Delete);
        QCOMPARE(gridRows(*screen, {2}), QStringList({"Gift"}));

        QVERIFY(tabTo("cMonthYear"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen->columnLabel(1)); // Date
        // The screen sorts ascending by date, so Return on the Date heading switches to
        // descending.
        press(Qt::Key_Return);
        QCOMPARE(screen->sortOrder(), QString("IncDate Desc"));
        press(Qt::Key_Tab);
        // Tab moves to the next heading, Description. Space sorts by it ascending.
        press(Qt::Key_Space); // Description
        QCOMPARE(screen->sortOrder(), QString("IncDesc"));
    }

    void menusByMnemonic()
    {
        harness().writeTable("category.txt", {"1|Food"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150"});
        Main* main = harness().startActive();
        QVERIFY(main);
        // Alt+F opens the File menu as the active popup. O then runs its Options item.
        press(Qt::Key_F, Qt::AltModifier);
        auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(file);
        QCOMPARE(file->objectName(), QString("mnuFile"));
        press(Qt::Key_O);
        QVERIFY(main->findChild<fOption*>());

        // Alt+T opens the Tools menu, where E opens the expense screen.
        press(Qt::Key_T, Qt::AltModifier);
        QCOMPARE(QApplication::activePopupWidget()->objectName(), QString("mnuTools"));
        press(Qt::Key_E);
        QVERIFY(activeScreen<fExpense>(*main));

        // F10 opens the menu bar at its first menu, as elsewhere on the desktop.
        press(Qt::Key_F10);
        QVERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->objectName(), QString("mnuFile"));
        // Escape closes the menu opened by F10, so no popup stays open.
        press(Qt::Key_Escape);
    }

    void menusShowTheirShortcuts_data()
    {
        // The action's object name, its caption with the mnemonic '&' taken out, and its expected
        // shortcut. An empty QKeySequence means the item has none.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("budget") << "mnuBudget"
                                << "Budget" << QKeySequence(Qt::CTRL | Qt::Key_B);
        QTest::newRow("expenses") << "mnuExpenses"
                                  << "Expenses" << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::newRow("income") << "mnuIncome"
                                << "Income" << QKeySequence(Qt::CTRL | Qt::Key_I);
        QTest::newRow("print") << "mnuPrint"
                               << "Print\u2026" << QKeySequence(Qt::CTRL | Qt::Key_P);
        QTest::newRow("help") << "mnuHelpHelp"
                              << "Help" << QKeySequence(Qt::Key_F1);
        QTest::newRow("close window") << "mnuCloseWindow"
                                      << "Close Window" << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("quit") << "mnuExit"
                              << "Exit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("income vs expenses") << "mnuIncomeVsExpenses"
                                            << "Income vs Expenses" << QKeySequence(Qt::CTRL | Qt::Key_R);
        QTest::newRow("next window") << "mnuNextWindow"
                                     << "Next Window" << QKeySequence(Qt::CTRL | Qt::Key_F6);
        QTest::newRow("main window buttons") << "mnuMainButtons"
                                             << "Main Window Buttons" << QKeySequence(Qt::Key_F6);
        QTest::newRow("options keeps its caption") << "mnuOptions"
                                                   << "Options" << QKeySequence();
        QTest::newRow("allocation keeps its caption") << "mnuBudgetAllocation"
                                                      << "Budget Allocation" << QKeySequence();
    }
    void menusShowTheirShortcuts()
    {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        Main& main = harness().start();
        const QAction* item = main.findChild<QAction*>(action);
        QVERIFY(item);
        // remove changes its string in place, so it works on a copy of the text.
        QCOMPARE(QString(item->text()).remove('&'), caption);
        QVERIFY2(item->text().contains('&'), "every item has a mnemonic");
        QCOMPARE(item->shortcut(), shortcut);
    }

    void shortcutsWorkFromAnyField()
    {
        harness().writeTable("category.txt", {"1|Food"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150"});
        Main* main = harness().startActive();
        QVERIFY(main);
        press(Qt::Key_I, Qt::ControlModifier);
        QVERIFY(activeScreen<fIncome>(*main));
        // Puts the focus in a text box, which has key bindings of its own, before the window
        // shortcuts are pressed.
        QVERIFY(tabTo("NewTrxDesc"));
        // From inside a text box, which has key bindings of its own.
        press(Qt::Key_E, Qt::ControlModifier);
        QVERIFY(activeScreen<fExpense>(*main));
        QVERIFY(tabTo("NewTrxAmt"));
        press(Qt::Key_B, Qt::ControlModifier);
        QVERIFY(activeScreen<fBudget>(*main));

        // Print on the budget screen shows its printable version.
        press(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(main->findChild<fPrintable*>());

        const int open = static_cast<int>(main->mdiArea()->subWindowList().size());
        // Ctrl+W closes the current subwindow. QTRY_COMPARE waits until the count drops by one.
        press(Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(static_cast<int>(main->mdiArea()->subWindowList().size()), open - 1);

        // Ctrl+Q quits. The main window is hidden once the event loop has handled it.
        press(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!main->isVisible());
    }

    void exportOffersOnlyWhatThePeriodUses()
    {
        // No table files are written here. The dialog's period choices do not depend on any
        // records.
        Main* main = harness().startActive();
        QVERIFY(main);
        fExport* dialog = main->exportRecords();
        QVERIFY(dialog);
        auto* period = dialog->findChild<QComboBox*>("cboExportPeriod");
        // Each step is the period shown, then whether the year and month spinners are enabled.
        // Down moves to the next step.
        const struct
        {
            const char* period;
            bool year, month;
        } steps[] = {{"All time", false, false}, {"One year", true, false}, {"One month", true, true}};
        for (const auto& step : steps) {
            QCOMPARE(period->currentText(), QString(step.period));
            QCOMPARE(dialog->findChild<QWidget*>("spnExportYear")->isEnabled(), step.year);
            QCOMPARE(dialog->findChild<QWidget*>("spnExportMonth")->isEnabled(), step.month);
            QTest::keyClick(period, Qt::Key_Down);
        }
        // Closes the dialog without exporting.
        dialog->reject();
    }

    void betweenWindowsAndBackToTheMainButtons()
    {
        harness().writeTable("category.txt", {"1|Food"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150"});
        Main* main = harness().startActive();
        QVERIFY(main);
        press(Qt::Key_E, Qt::ControlModifier);
        // Two screens are open, and the income screen is current with the focus on its first
        // field.
        press(Qt::Key_I, Qt::ControlModifier);
        QVERIFY(activeScreen<fIncome>(*main));
        QCOMPARE(focusName(), QString("NewTrxDate"));

        // Tab stays in the window; Ctrl+F6 goes on to the next one, where its first field takes the keys.
        QVERIFY(!tabTo("Main_Command_0", 20));
        // Ctrl+F6 makes the expense screen current with the focus inside it. Ctrl+Shift+F6 goes
        // back to income.
        press(Qt::Key_F6, Qt::ControlModifier);
        QVERIFY(activeScreen<fExpense>(*main));
        QVERIFY(activeScreen<fExpense>(*main)->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(activeScreen<fIncome>(*main));

        // F6 reaches the main window's own buttons; Return there runs the command.
        press(Qt::Key_F6);
        QCOMPARE(focusName(), QString("Main_Command_0"));
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("Main_Command_1"));

        // The chart has a shortcut of its own.
        press(Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(main->findChild<fChartGrid*>());
        // Its table takes the focus, so a screen reader reads the figures.
        QVERIFY(tabTo("fg"));
        QVERIFY(main->findChild<fChartGrid*>()->isAncestorOf(QApplication::focusWidget()));
    }
};

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
