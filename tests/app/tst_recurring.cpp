// SPDX-License-Identifier: MIT
// Recurring items from the keyboard: adding one in the Recurring window, "Repeat…" from an expense, the due list
// at start-up, posting it as one step and taking that step back with Undo.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "screens/GridTable.h"
#include "screens/fBudget.h"
#include "screens/fDueItems.h"
#include "screens/fExpense.h"
#include "screens/fRecurring.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Adds, repeats, lists, posts and undoes recurring items by key presses through press, type, tabTo
// and letRefreshRun, then checks the rows written to recurring.txt, expense.txt and income.txt and
// the lists shown. menuCommand opens a menu by its Alt letter and picks an item by its letter.
// listRows flattens a QTreeWidget's top-level rows to pipe-joined text, so a whole list compares
// in one QCOMPARE. Prompts are answered ahead with harness().prompt.answer, naming the message
// expected.
void menuCommand(Qt::Key menu, Qt::Key item)
{
    press(menu, Qt::AltModifier);
    // The Alt letter must have opened a popup menu before the item letter is pressed.
    QVERIFY(QApplication::activePopupWidget());
    press(item);
    letRefreshRun();
    // The offscreen platform may leave the closed menu as the active popup; the keys then go to the window again.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    letRefreshRun();
}

// Reads only the first columns cells of each top-level item and ignores any child items.
QStringList listRows(const QTreeWidget* list, int columns)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            cells << list->topLevelItem(i)->text(c);
        }
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

class tst_Recurring : public GuiTestBase
{
    Q_OBJECT

private slots:
    // Tabs through the Recurring window's fields in their order, each tabTo allowing up to 20
    // presses to reach the named field.
    void addAnItemFromTheKeyboard()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Rent"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800"});
        Main* main = harness().startActive();
        QVERIFY(main);
        // Tools > Recurring… (the menu by its letters is taken in repeatAnExpense).
        main->findChild<QAction*>("mnuRecurring")->trigger();
        letRefreshRun();
        auto* screen = main->findChild<fRecurring*>();
        QVERIFY(screen);
        QVERIFY(tabTo("cboCategory", 20));
        type("Rent");
        QVERIFY(tabTo("txtDescription", 20));
        type("Rent");
        press(Qt::Key_Tab);
        type("800");
        QVERIFY(tabTo("spnDay", 20));
        press(Qt::Key_Up); // the 1st
        QVERIFY(tabTo("txtFirstDate", 20));
        // Ctrl+A selects the prefilled date so that typing replaces it.
        press(Qt::Key_A, Qt::ControlModifier);
        type("04/01/2004");
        QVERIFY(tabTo("cmdAddRecurring", 20));
        press(Qt::Key_Space);
        letRefreshRun();
        // The whole record is compared, with Rent stored by its category number 2 and the amount
        // as typed.
        QCOMPARE(harness().readTable("recurring.txt"),
                 QStringList({"1|Expense|2|Rent|800|1|Months|1|4/1/2004|12/31/2700|0|12/31/1989"}));
        // The list shows the date with two-digit month and day, the amount with two decimals and
        // the repeat rule in words.
        QCOMPARE(listRows(screen->list(), 5), QStringList({"04/01/2004|Rent|Rent|800.00|Every month on the 1st"}));

        // Entries are checked as an expense's are: nothing is written for an amount that is no number.
        QVERIFY(tabTo("txtAmount", 20));
        press(Qt::Key_A, Qt::ControlModifier);
        type("lots");
        // Answered before the press, since the message appears while the add is handled.
        harness().prompt.answer(PromptAnswer::Ok, "The expense amount must be numeric");
        QVERIFY(tabTo("cmdAddRecurring", 20));
        press(Qt::Key_Space);
        letRefreshRun();
        // Still one row: the rejected amount wrote nothing.
        QCOMPARE(harness().readTable("recurring.txt").size(), 1);

        // Delete from the list, with its question.
        screen->list()->setFocus();
        // Delete on the focused list asks first; the Yes answer lets it remove the only row.
        harness().prompt.answer(PromptAnswer::Yes, "Are you sure you would like to delete the recurring item Rent?");
        press(Qt::Key_Delete);
        letRefreshRun();
        QCOMPARE(harness().readTable("recurring.txt"), QStringList());
    }

    void repeatAnExpense()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Phone"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|40"});
        harness().writeTable("expense.txt", {"1|3/12/2004|2|Phone bill|35.5"});
        Main* main = harness().startActive();
        QVERIFY(main);
        // Ctrl+E opens the expenses screen.
        press(Qt::Key_E, Qt::ControlModifier);
        letRefreshRun();
        auto* expenses = main->findChild<fExpense*>();
        QVERIFY(expenses);
        expenses->grid()->setFocus();
        // Row 0 is the phone bill, the expense that Repeat is expected to copy.
        expenses->grid()->setCurrentCell(0, 1);
        // Alt+T then P is the menu's Repeat command, which opens the Recurring window filled from
        // the selected expense.
        menuCommand(Qt::Key_T, Qt::Key_P);
        auto* screen = main->findChild<fRecurring*>();
        QVERIFY(screen);
        QCOMPARE(screen->findChild<QLineEdit*>("txtDescription")->text(), QString("Phone bill"));
        QCOMPARE(screen->findChild<QComboBox*>("cboCategory")->currentText(), QString("Phone"));
        // The stored 35.5 is shown with two decimals in the form.
        QCOMPARE(screen->findChild<QLineEdit*>("txtAmount")->text(), QString("35.50"));
        QCOMPARE(screen->findChild<QLineEdit*>("txtFirstDate")->text(), QString("03/12/2004"));
        QCOMPARE(screen->findChild<QComboBox*>("cboUnit")->currentText(), QString("Months"));
        QVERIFY(tabTo("cmdAddRecurring", 20));
        press(Qt::Key_Space);
        letRefreshRun();
        // The record keeps the amount as 35.5 and the expense's own date as its first date.
        QCOMPARE(harness().readTable("recurring.txt"),
                 QStringList({"1|Expense|2|Phone bill|35.5|1|Months|0|3/12/2004|12/31/2700|0|12/31/1989"}));
    }

    void postTheDueItemsAndUndo()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Rent"});
        harness().writeTable("budget.txt", {"1|2|2004|2|800", "2|3|2004|1|150", "3|3|2004|2|800"});
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Groceries|12.5"});
        // Two rents missed while Pursekin was not run, and one already imported from the bank.
        harness().writeTable("recurring.txt", {"1|Expense|2|Rent|800|1|Months|1|1/1/2004|12/31/2700|0|1/1/2004",
                                               "2|Income|0|Salary|1000|1|Months|20|1/20/2004|12/31/2700|0|2/20/2004"});
        Main& main = harness().start();
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // completeStartUp must succeed before the due list is looked for.
        QVERIFY(main.completeStartUp());
        letRefreshRun();
        auto* due = main.findChild<fDueItems*>();
        QVERIFY2(due, "something is due, so the list opens at start-up");
        // The two missed rents come first by date, then the salary.
        QCOMPARE(listRows(due->list(), 4), QStringList({"02/01/2004|Rent|Rent|800.00", "03/01/2004|Rent|Rent|800.00",
                                                        "03/20/2004|Salary|Income|1000.00"}));
        // The salary is not yet due, so it is marked Coming and left unticked.
        QCOMPARE(due->list()->topLevelItem(2)->text(4), QString("Coming"));
        QCOMPARE(due->list()->topLevelItem(2)->checkState(0), Qt::Unchecked);
        // Space ticks the coming salary too.
        due->list()->setFocus();
        // Two Down presses move from the first row to the salary.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        QCOMPARE(due->list()->topLevelItem(2)->checkState(0), Qt::Checked);
        QVERIFY(tabTo("cmdPostDue", 20));
        press(Qt::Key_Space);
        letRefreshRun();
        // The posted rents are appended after the existing expense with the next ids, 2 and 3.
        QCOMPARE(harness().readTable("expense.txt"),
                 QStringList({"1|3/2/2004|1|Groceries|12.5", "2|2/1/2004|2|Rent|800", "3|3/1/2004|2|Rent|800"}));
        QCOMPARE(harness().readTable("income.txt"), QStringList({"1|3/20/2004|Salary|1000"}));
        QCOMPARE(due->list()->topLevelItemCount(), 0);
        // One undo step names the counts of everything that was posted.
        QCOMPARE(main.findChild<QAction*>("mnuUndo")->text(), QString("&Undo Post Due 2 Expenses and 1 Income"));

        // A single Ctrl+Z takes back all three postings at once and refills the due list.
        press(Qt::Key_Z, Qt::ControlModifier);
        letRefreshRun();
        QCOMPARE(harness().readTable("expense.txt"), QStringList({"1|3/2/2004|1|Groceries|12.5"}));
        QCOMPARE(harness().readTable("income.txt"), QStringList());
        QCOMPARE(due->list()->topLevelItemCount(), 3);

        // Switched off, the list stays closed at start-up, and the choice is kept in a section of its own.
        QCheckBox* atStart = due->findChild<QCheckBox*>("chkShowDueAtStart");
        QVERIFY(atStart->isChecked());
        // Unticking writes the setting at once, under its own [Recurring] section.
        atStart->setChecked(false);
        QVERIFY(harness().readSettings().contains("[Recurring]"));
        // Undo turns the switch back, and the open list shows it.
        press(Qt::Key_Z, Qt::ControlModifier);
        letRefreshRun();
        QVERIFY(atStart->isChecked());
        // Ctrl+Y redoes the switch, unticking the box again.
        press(Qt::Key_Y, Qt::ControlModifier);
        letRefreshRun();
        QVERIFY(!atStart->isChecked());
        main.mdiArea()->closeAllSubWindows();
        // Deleting the closed windows now keeps findChild from finding the old due list below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With the switch off, start-up must not open the due list again.
        main.showDueItemsAtStart();
        QVERIFY(!main.findChild<fDueItems*>());
    }

    // The budget screen keeps its written totals and tells, beside the remaining one, what the month's recurring
    // items will still take and bring.
    void theBudgetScreenTellsWhatIsStillToCome()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Rent"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800"});
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Groceries|12.5"});
        // Both items were last posted in February, so March's rent and salary are still to come.
        harness().writeTable("recurring.txt", {"1|Expense|2|Rent|800|1|Months|1|1/1/2004|12/31/2700|0|2/1/2004",
                                               "2|Income|0|Salary|1000|1|Months|20|1/20/2004|12/31/2700|0|2/20/2004"});
        Main& main = harness().start();
        main.show();
        auto* total = main.openBudget()->findChild<QLineEdit*>("TotalRemaining");
        // 150 + 800 budgeted less the 12.50 spent gives 937.50.
        QCOMPARE(total->text(), QString("937.50"));
        const QString ahead("Still to come this month from recurring items: expenses 800.00, income 1000.00. "
                            "Remaining after them: 137.50.");
        // 937.50 less the 800.00 of expenses to come gives 137.50; the income is stated but does
        // not enter that figure.
        QCOMPARE(total->toolTip(), ahead);
        QCOMPARE(total->accessibleDescription(), ahead);
    }
};

QTEST_MAIN(tst_Recurring)
#include "tst_recurring.moc"
