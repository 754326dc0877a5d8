// SPDX-License-Identifier: MIT
// The Find window from the keyboard: Ctrl+F from anywhere, results as the user types, a result edited in place and
// the edit undone, Return into the month's screen, the filters, a delete and the export of what was found.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "screens/GridTable.h"
#include "screens/fExpense.h"
#include "screens/fFind.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

/// Lets what follows a key run: the editor's commit, the save after it, the refresh after the save.
void settle()
{
    // Each processEvents pass runs only what was posted before it, so a step posted during one
    // pass waits for the next; four passes leave room for a chain of that length.
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::processEvents();
    }
}

/// Each row of the results as "date|kind|category|description|amount".
QStringList resultRows(const fFind& find)
{
    QStringList rows;
    // Reads each cell's display text, so an empty cell gives an empty field: an income row has no
    // category and shows as "Income||Plumber refund".
    const QAbstractItemModel* model = find.grid()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            cells << model->index(r, c).data().toString();
        }
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

class tst_Find : public GuiTestBase
{
    Q_OBJECT

private:
    // Seeds three expenses and two incomes over February and March 2004; the Plumber visit of 2/20
    // is the only record outside March.
    Main* startWithRecords()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Home"});
        harness().writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800", "3|2|2004|2|800"});
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Groceries|12.5", "2|3/14/2004|2|Plumber repair|85",
                                             "3|2/20/2004|2|Plumber visit|120"});
        harness().writeTable("income.txt", {"1|3/1/2004|Salary|2000", "2|3/10/2004|Plumber refund|12.50"});
        return harness().startActive();
    }

private slots:
    void typeMoveEditUndoAndOpenTheMonth()
    {
        Main* main = startWithRecords();
        QVERIFY(main);
        // Ctrl+F from wherever the focus is: here the expense screen's add strip.
        press(Qt::Key_E, Qt::ControlModifier);
        press(Qt::Key_F, Qt::ControlModifier);
        auto* find = main->findChild<fFind*>();
        QVERIFY(find);
        QCOMPARE(focusName(), QString("txtFind"));
        // Both words must appear, with case ignored, in either order: Plumber visit lacks "re" and
        // Groceries lacks "plumb", so only the repair and the refund stay, newest first.
        type("PLUMB re");
        QCOMPARE(resultRows(*find), (QStringList{"03/14/2004|Expense|Home|Plumber repair|85.00",
                                                 "03/10/2004|Income||Plumber refund|12.50"}));
        // The totals are kept apart by kind: the one expense gives 85.00 and the one income gives
        // 12.50.
        QCOMPARE(find->summary()->text(), QString("2 found: expenses 85.00, income 12.50."));
        QCOMPARE(find->summary()->accessibleName(), find->summary()->text());

        // Every filter lies between the box and the grid, each one Tab stop.
        QVERIFY(tabTo("grdFind"));
        // Three moves right take the current cell from the date, column 0, to the description,
        // column 3; F2 then opens its editor and Ctrl+A selects the old text so typing replaces
        // it.
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        type("Plumber, tap repair");
        press(Qt::Key_Return);
        settle();
        // The comma is stored as typed and the record keeps its id 2 and its amount.
        QVERIFY(harness().readTable("expense.txt").contains("2|3/14/2004|2|Plumber, tap repair|85"));
        QCOMPARE(resultRows(*find).first(), QString("03/14/2004|Expense|Home|Plumber, tap repair|85.00"));
        QCOMPARE(main->findChild<QAction*>("mnuUndo")->text(),
                 QString("&Undo Change Expense \u201CPlumber, tap repair\u201D 85.00"));

        // Undo writes the old description back to the file, and the result row follows.
        press(Qt::Key_Z, Qt::ControlModifier);
        settle();
        QVERIFY(harness().readTable("expense.txt").contains("2|3/14/2004|2|Plumber repair|85"));
        QCOMPARE(resultRows(*find).first(), QString("03/14/2004|Expense|Home|Plumber repair|85.00"));

        // Return on a result opens its month's screen on its row.
        find->grid()->setFocus();
        // Down then Up brings the current row back to the first result, the expense with id 2,
        // which Return then opens.
        press(Qt::Key_Down);
        press(Qt::Key_Up);
        press(Qt::Key_Return);
        settle();
        auto* expense = main->findChild<fExpense*>();
        QVERIFY(expense);
        // The month comes from the record's date, 3/14/2004.
        QCOMPARE(expense->viewMonth(), std::int16_t(3));
        QCOMPARE(expense->grid()->cellText(expense->grid()->currentRow(), 0), QString("2"));
        QCOMPARE(focusName(), QString("fg"));
    }

    void filtersDeleteAndExport()
    {
        Main* main = startWithRecords();
        QVERIFY(main);
        press(Qt::Key_F, Qt::ControlModifier);
        auto* find = main->findChild<fFind*>();
        QVERIFY(find);
        // With the box empty, every record of both kinds is found.
        QCOMPARE(resultRows(*find).size(), 5);
        QVERIFY(tabTo("cboDates"));
        // The first choice below the default is this month; it drops February's visit and fills
        // the from date with the month's first day.
        press(Qt::Key_Down); // this month
        QCOMPARE(resultRows(*find).size(), 4);
        QCOMPARE(find->findChild<QLineEdit*>("txtDateFrom")->text(), QString("03/01/2004"));
        QVERIFY(tabTo("txtAmount"));
        // 12.5 matches the stored 12.5 and 12.50 alike, so amounts are compared as numbers and not
        // as text.
        type("12.5");
        QCOMPARE(resultRows(*find),
                 (QStringList{"03/10/2004|Income||Plumber refund|12.50", "03/02/2004|Expense|Food|Groceries|12.50"}));
        QVERIFY(tabTo("cboSort"));
        // End picks the last sort; both rows are 12.50, so they keep the date order shown before.
        press(Qt::Key_End); // amount, largest first: equal amounts keep their order
        QCOMPARE(resultRows(*find).first(), QString("03/10/2004|Income||Plumber refund|12.50"));

        const QString file = harness().path("found.csv");
        // The export dialog returns the queued path instead of asking the user.
        harness().dialogs.exportFiles.push_back(file);
        expectPrompts(harness(), {"Exported to " + file + "."});
        find->findChild<QPushButton*>("cmdExport")->click();
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The export writes ISO dates and CRLF line ends, and leaves both category fields empty
        // for an income.
        QCOMPARE(QString::fromUtf8(csv.readAll()), QString("Kind,ID,Date,CategoryID,Category,Description,Amount\r\n"
                                                           "Income,2,2004-03-10,,,Plumber refund,12.50\r\n"
                                                           "Expense,1,2004-03-02,1,Food,Groceries,12.50\r\n"));

        QVERIFY(tabTo("grdFind"));
        // The current result is the refund, so the delete prompt names it; the answer given is
        // Yes.
        expectPrompts(harness(), {"Yes: Are you sure you would like to delete the Income for Plumber refund"});
        press(Qt::Key_Delete);
        settle();
        QVERIFY(!harness().readTable("income.txt").join('\n').contains("Plumber refund"));
        QCOMPARE(resultRows(*find), (QStringList{"03/02/2004|Expense|Food|Groceries|12.50"}));
        QCOMPARE(find->summary()->text(), QString("1 found: expenses 12.50, income 0.00."));
        // Undo restores the deleted income, which still matches the filters, so two rows show
        // again.
        press(Qt::Key_Z, Qt::ControlModifier);
        settle();
        QCOMPARE(resultRows(*find).size(), 2);
    }
};

QTEST_MAIN(tst_Find)
#include "tst_find.moc"
