// SPDX-License-Identifier: MIT
// Undo and Redo from the keyboard on every entry screen, with other windows refreshing from the one change
// notification; Undo after a restart, refused after an outside change; the History window; a failed copy of last
// month's budget said plainly.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "budget/cCategory.h"
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "screens/fBudget.h"
#include "screens/fExpense.h"
#include "screens/fGenericCat.h"
#include "screens/fIncome.h"
#include "shell/RefreshAfterChanges.h"
#include "shell/fHistory.h"
#endif

#include <memory>

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Returns the Undo menu entry's text, with its & mnemonic, which names the step that Undo would
// take back next.
QString undoCaption(Main& main)
{
    return main.findChild<QAction*>("mnuUndo")->text();
}

} // namespace

class tst_Undo : public GuiTestBase
{
    Q_OBJECT

private slots:
    // Each row gives the shortcut that opens a screen, the values for its add strip (an empty
    // value means Down in the category list), the table written, the expected stored line and the
    // expected Undo caption.
    void undoAndRedoFromTheKeyboardOnEveryScreen_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("keys"); ///< typed into the add strip's fields, Tab between them
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("caption");
        // The new expense gets id 3 after the two seeded ones. 9.50 is stored as 9.5, while the
        // caption shows 9.50.
        QTest::newRow("expense") << int(Qt::Key_E) << QStringList{"03/14/2004", "", "Lunch", "9.50"} << "expense.txt"
                                 << "3|3/14/2004|1|Lunch|9.5"
                                 << "&Undo Add Expense \u201CLunch\u201D 9.50";
        QTest::newRow("income") << int(Qt::Key_I) << QStringList{"03/12/2004", "Gift", "100"} << "income.txt"
                                << "2|3/12/2004|Gift|100"
                                << "&Undo Add Income \u201CGift\u201D 100.00";
        QTest::newRow("budget") << int(Qt::Key_B) << QStringList{"Fun", "50"} << "budget.txt"
                                << "3|3|2004|3|50"
                                << "&Undo Add Budget Line \u201CFun\u201D March 2004";
    }
    void undoAndRedoFromTheKeyboardOnEveryScreen()
    {
        QFETCH(int, key);
        QFETCH(QStringList, keys);
        QFETCH(QString, table);
        QFETCH(QString, added);
        QFETCH(QString, caption);
        harness().writeTable("category.txt", {"1|Food", "2|Rent"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800"});
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Groceries|12.5", "2|3/10/2004|2|March rent|800"});
        harness().writeTable("income.txt", {"1|3/1/2004|Salary|2000"});
        Main* main = harness().startActive();
        QVERIFY(main);
        // The budget screen stays open beside the others, and shows what each change does to it.
        press(Qt::Key_B, Qt::ControlModifier);
        auto* budget = main->findChild<fBudget*>();
        QVERIFY(budget);
        // Columns 4 to 6 of the budget grid are kept, to compare after each Undo and Redo.
        const QStringList budgetBefore = gridRows(*budget, {4, 5, 6});
        // The screen opens on its add strip's first field.
        press(Qt::Key(key), Qt::ControlModifier);
        // Tab is pressed only between fields, never before the first, because the screen opens
        // with focus already there.
        for (int i = 0; i < keys.size(); ++i) {
            if (i > 0) {
                press(Qt::Key_Tab);
            }
            if (keys[i].isEmpty()) {
                press(Qt::Key_Down); // the first category of the month
            } else {
                type(keys[i]);
            }
        }
        press(Qt::Key_Return);
        // Other windows refresh only when the deferred refresh runs, so the budget grid is read
        // after it.
        letRefreshRun();
        QVERIFY(harness().readTable(table).contains(added));
        QCOMPARE(undoCaption(*main), caption);
        const QStringList budgetAfter = gridRows(*budget, {4, 5, 6});
        // Adding an income does not change the budget grid, so the change is required only for the
        // expense and budget rows.
        if (table != "income.txt") {
            QVERIFY(budgetAfter != budgetBefore);
        }

        press(Qt::Key_Z, Qt::ControlModifier);
        letRefreshRun();
        QVERIFY(!harness().readTable(table).contains(added));
        QCOMPARE(gridRows(*budget, {4, 5, 6}), budgetBefore);
        // The description is the value typed just before the amount: "Lunch", "Gift" or "Fun".
        const QString description = keys[keys.size() - 2];
        // On the budget screen, the plain text view is not checked for the description.
        if (table != "budget.txt") {
            QVERIFY(!main->findChild<QPlainTextEdit*>()->toPlainText().contains(description));
        }
        // After Undo, the Redo entry names the same step, with &Redo in place of &Undo.
        QCOMPARE(main->findChild<QAction*>("mnuRedo")->text(), QString(caption).replace("&Undo", "&Redo"));

        // Ctrl+Shift+Z redoes the step. The budget grid comes back to its state after the add.
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        letRefreshRun();
        QVERIFY(harness().readTable(table).contains(added));
        QCOMPARE(gridRows(*budget, {4, 5, 6}), budgetAfter);
        if (table != "budget.txt") {
            QVERIFY(main->findChild<QPlainTextEdit*>()->toPlainText().contains(description));
        }
        press(Qt::Key_Z, Qt::ControlModifier);
        // Ctrl+Y is a second Redo key. After Undo and then Ctrl+Y, the row is back and Undo names
        // the same step again.
        press(Qt::Key_Y, Qt::ControlModifier);
        letRefreshRun();
        QVERIFY(harness().readTable(table).contains(added));
        QCOMPARE(undoCaption(*main), caption);

        // Typing of a box's own is what Ctrl+Z takes back first; a box with nothing to take back passes it on.
        auto* amount = main->mdiArea()->currentSubWindow()->widget()->findChild<QLineEdit*>("NewTrxAmt");
        // The amount box of the active window's add strip is used to test Ctrl+Z inside a box.
        QVERIFY(amount);
        amount->setFocus();
        type("12");
        // The first Ctrl+Z clears the "12" typed in the box and leaves the stored table alone.
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(amount->text(), QString());
        QVERIFY(harness().readTable(table).contains(added));
        // The box now has nothing to undo, so Ctrl+Z reaches the app's Undo and removes the added
        // row.
        press(Qt::Key_Z, Qt::ControlModifier);
        letRefreshRun();
        QVERIFY(!harness().readTable(table).contains(added));
    }

    void undoAfterARestartAndRefusedAfterAnOutsideChange()
    {
        harness().writeTable("category.txt", {"1|Food"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150"});
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Groceries|12.5"});
        Main* main = harness().startActive();
        QVERIFY(main);
        press(Qt::Key_E, Qt::ControlModifier);
        auto* screen = main->findChild<fExpense*>();
        QVERIFY(screen);
        QVERIFY(tabTo("NewTrxDate"));
        type("03/14/2004");
        press(Qt::Key_Tab);
        press(Qt::Key_Down);
        press(Qt::Key_Tab);
        type("Lunch");
        press(Qt::Key_Tab);
        type("9.50");
        press(Qt::Key_Return);
        QVERIFY(tabTo("NewTrxDate"));
        type("03/15/2004");
        press(Qt::Key_Tab);
        press(Qt::Key_Down);
        press(Qt::Key_Tab);
        type("Dinner");
        press(Qt::Key_Tab);
        type("20");
        press(Qt::Key_Return);
        // One seeded expense, plus Lunch and Dinner.
        QCOMPARE(harness().readTable("expense.txt").size(), 3);

        // Yesterday's change is still there to take back after a restart.
        main = harness().startActive();
        // A second start over the same data folder still has both adds in its history, with Dinner
        // next to undo.
        QVERIFY(main);
        QCOMPARE(undoCaption(*main), QString("&Undo Add Expense \u201CDinner\u201D 20.00"));
        press(Qt::Key_Z, Qt::ControlModifier);
        letRefreshRun();
        // Dinner is gone and Lunch stays.
        QCOMPARE(harness().readTable("expense.txt").size(), 2);

        // Another program changed the lunch: Undo says so and changes nothing.
        QStringList lines = harness().readTable("expense.txt");
        // The Lunch row is rewritten outside the app. Undoing its add would now remove a row that
        // no longer matches the step.
        lines.replaceInStrings("Lunch", "Brunch");
        harness().writeTable("expense.txt", lines);
        // The queued Ok answers only this exact message, which names the step and the changed row.
        harness().prompt.answer(PromptAnswer::Ok,
                                "Could not undo \u201CAdd Expense \u201CLunch\u201D 9.50\u201D: the Expense "
                                "\u201CLunch\u201D 9.50 has been changed since, outside Pursekin. Nothing was "
                                "changed.");
        press(Qt::Key_Z, Qt::ControlModifier);
        // The refused Undo leaves the table as the outside change wrote it.
        QCOMPARE(harness().readTable("expense.txt"), lines);
        // The refused step is kept and is still offered as the next Undo.
        QCOMPARE(undoCaption(*main), QString("&Undo Add Expense \u201CLunch\u201D 9.50"));
    }

    void historyWindowUndoesToTheChosenStep()
    {
        harness().writeTable("category.txt", {"1|Food"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150"});
        harness().writeTable("income.txt", {});
        Main* main = harness().startActive();
        QVERIFY(main);
        // Three incomes are added, one after another, each a separate step in the history.
        for (const char* gift : {"One", "Two", "Three"}) {
            press(Qt::Key_I, Qt::ControlModifier);
            QVERIFY(main->findChild<fIncome*>());
            QVERIFY(tabTo("NewTrxDate"));
            type("03/12/2004");
            press(Qt::Key_Tab);
            type(gift);
            press(Qt::Key_Tab);
            type("10");
            press(Qt::Key_Return);
        }
        QCOMPARE(harness().readTable("income.txt").size(), 3);
        // Alt+E opens the menu and H chooses History.
        press(Qt::Key_E, Qt::AltModifier);
        press(Qt::Key_H);
        auto* history = main->findChild<fHistory*>();
        QVERIFY(history);
        QTreeWidget* list = history->list();
        QCOMPARE(list->topLevelItemCount(), 3);
        // The list is newest first, so item 0 is the last add, "Three".
        QCOMPARE(list->topLevelItem(0)->text(2), QString("Add Income \u201CThree\u201D 10.00"));
        list->setFocus();
        // From "Three", two Downs reach "One".
        press(Qt::Key_Down);
        press(Qt::Key_Down); // the first gift
        QVERIFY(tabTo("cmdUndoToHere"));
        // Space presses the focused "Undo to here" button, which undoes every step after the
        // chosen one.
        press(Qt::Key_Space);
        letRefreshRun();
        // The steps after "One" are taken back, so "Two" and "Three" are gone.
        QCOMPARE(harness().readTable("income.txt"), QStringList({"1|3/12/2004|One|10"}));
        // Undoing to a step is itself recorded as one new step at the top, so the list grows from
        // 3 to 4.
        QCOMPARE(list->topLevelItemCount(), 4);
        QVERIFY(list->topLevelItem(0)->text(2).startsWith("Undo Everything After"));
        // One Ctrl+Z takes back that combined step and brings back both incomes.
        press(Qt::Key_Z, Qt::ControlModifier);
        letRefreshRun();
        QCOMPARE(harness().readTable("income.txt").size(), 3);
    }

    void aFailedCopyOfLastMonthIsSaidAndTheSetUpScreenStaysClosed()
    {
        harness().writeTable("category.txt", {"1|Food"});
        // Only February has a budget, which start-up tries to copy into March 2004.
        harness().writeTable("budget.txt", {"1|2|2004|1|150"});
        // The disk refuses the new budget file: the copy cannot be written.
        harness().files.failPath(harness().path("DataFiles/budget.txt_TEMP").toStdString());
        // The copy is written to budget.txt_TEMP first. Making that path fail makes the save fail.
        Main& main = harness().start();
        // Ok is queued for the next prompt, the one that reports the failed copy.
        harness().prompt.answer(PromptAnswer::Ok);
        // Start-up still completes when the copy fails.
        QVERIFY(main.completeStartUp());
        const auto& shown = harness().prompt.prompts();
        QVERIFY(!shown.empty());
        QVERIFY2(QString::fromStdString(shown.back().text)
                     .startsWith("Last month's budget could not be copied into March 2004: Could not save"),
                 shown.back().text.c_str());
        // The set-up screen stays closed after the failure.
        QVERIFY(!main.findChild<fGenericCat*>());
        // The budget file still holds only the February line, because the failed write left it
        // unchanged.
        QCOMPARE(harness().readTable("budget.txt"), QStringList({"1|2|2004|1|150"}));
    }

    // How a view refreshes after changes: once the action that made them has finished, once however many changes it
    // announced, and never once the view is gone.
    void aViewRefreshesOnceAfterTheActionAndNeverOnceGone()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Rent"});
        harness().start();
        AppContext& app = harness().app();
        // Adds and saves one category, and returns what Save reports. Each call announces a
        // change.
        const auto addCategory = [&app](const std::string& name) {
            app.gCategory->AddNew();
            app.gCategory->setCatDesc(name);
            return app.gCategory->Save();
        };
        // A plain QObject stands for the view. The unique_ptr lets the test destroy it partway
        // through.
        auto view = std::make_unique<QObject>();
        int refreshes = 0;
        // The subscription is kept for the whole test, so any refresh that stops running does so
        // because the view is gone, not because the subscription ended.
        const ChangeSubscription refresh = refreshAfterChanges(*view, *app.changes, [&refreshes] { ++refreshes; });
        QVERIFY(addCategory("Fun"));
        QVERIFY(addCategory("Travel"));
        // Two changes are announced, and nothing runs until the deferred refresh is allowed to
        // run.
        QCOMPARE(refreshes, 0); // not while the action goes on
        letRefreshRun();
        // The two changes together give one refresh.
        QCOMPARE(refreshes, 1);
        letRefreshRun();
        // With no new changes, another turn runs no refresh.
        QCOMPARE(refreshes, 1);

        // Gone after the change was announced and before its refresh ran: nothing runs.
        QVERIFY(addCategory("Gifts"));
        // The view is destroyed after "Gifts" was announced and before its refresh could run.
        view.reset();
        letRefreshRun();
        QVERIFY(addCategory("Books"));
        letRefreshRun();
        // Neither the pending refresh nor the one for "Books" runs on the destroyed view, so the
        // count stays at 1.
        QCOMPARE(refreshes, 1);
    }
};

QTEST_MAIN(tst_Undo)
#include "tst_undo.moc"
