// SPDX-License-Identifier: MIT
// The year view from the keyboard: opened from the budget screen, a cell edited in place, "Fill to the End of the
// Year" and Undo of each as one step; carry-over switched on, shown in the year and in the budget screen's tool
// tip; a cell's expenses; the CSV and PDF copies.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "reports/fYear.h"
#include "screens/GridTable.h"
#include "screens/fBudget.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Drives the year-at-a-glance window with key presses and menu actions against a small 2004
// budget, then checks the model's display and accessible text, the table files on disk, the Undo
// menu text and the exported files. Each test starts its own main window from the harness, so the
// tests share nothing beyond the helpers. cell reads one model cell as text for a row, column and
// role, so the checks compare what the grid would show rather than what is painted. The last test
// runs once per font size and measures every figure against its column width and row height at the
// window's smallest size.
QString cell(const fYear& year, int row, int column, int role = Qt::DisplayRole)
{
    return year.model()->data(year.model()->index(row, column), role).toString();
}

} // namespace

class tst_YearView : public GuiTestBase
{
    Q_OBJECT

private:
    // Writes the categories Clothes (1) and Food (2), Clothes lines of 100 for January to April, a
    // Food line of 200 for March, a 30 Clothes coat on 3/2, 5 of Food bread on 3/5 and one income,
    // then starts an active main window.
    Main* startWithClothes()
    {
        harness().writeTable("category.txt", {"1|Clothes", "2|Food"});
        harness().writeTable(
            "budget.txt", {"1|1|2004|1|100", "2|2|2004|1|100", "3|3|2004|1|100", "4|4|2004|1|100", "5|3|2004|2|200"});
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Coat|30", "2|3/5/2004|2|Bread|5"});
        harness().writeTable("income.txt", {"1|3/1/2004|Salary|2000"});
        return harness().startActive();
    }

private slots:
    // One edit, one fill and two Undos, each checked on disk and in the model, so every action
    // must be a single undo step.
    void editFillAndUndoFromTheKeyboard()
    {
        Main* main = startWithClothes();
        QVERIFY(main);
        press(Qt::Key_B, Qt::ControlModifier);
        QVERIFY(main->findChild<fBudget*>());
        // Ctrl+G from the budget screen opens the year view with the focus on its grid, named fg.
        press(Qt::Key_G, Qt::ControlModifier);
        auto* year = main->findChild<fYear*>();
        QVERIFY(year);
        QCOMPARE(focusName(), QString("fg"));
        QCOMPARE(cell(*year, 0, 0), QString("Clothes"));
        // One row per category and then the total: Clothes is row 0, Food row 1 and Total row 2.
        QCOMPARE(cell(*year, 2, 0), QString("Total"));

        // To Clothes, January.
        year->grid()->setCurrentIndex({});
        // The current index is cleared first, so Ctrl+Home lands on the first cell whatever was
        // current before; Right then moves from the category column 0 to column 1, January.
        press(Qt::Key_Home, Qt::ControlModifier);
        press(Qt::Key_Right);
        QCOMPARE(year->grid()->currentIndex().row(), 0);
        QCOMPARE(year->grid()->currentIndex().column(), 1);
        QCOMPARE(cell(*year, 0, 1, Qt::AccessibleTextRole),
                 QString("Clothes, January 2004: budgeted 100.00, spent 0.00, remaining 100.00"));

        // F2 edits the budgeted amount in place; Return saves it as one step.
        press(Qt::Key_F2);
        type("120");
        press(Qt::Key_Return);
        // letRefreshRun lets the view's refresh run before the file and the model are read.
        letRefreshRun();
        // Budget records read id|month|year|category|amount here, so record 1, Clothes in January,
        // goes from 100 to 120.
        QVERIFY(harness().readTable("budget.txt").contains("1|1|2004|1|120"));
        QCOMPARE(cell(*year, 0, 1), QString("120.00"));
        QCOMPARE(focusName(), QString("fg"));

        // Fill to the End of the Year: the later months with a line, in one step.
        press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        letRefreshRun();
        // The fill copies 120 into the later Clothes lines that exist, February to April.
        for (const char* line : {"2|2|2004|1|120", "3|3|2004|1|120", "4|4|2004|1|120"}) {
            QVERIFY2(harness().readTable("budget.txt").contains(line), line);
        }
        QCOMPARE(cell(*year, 0, 5), QString("-")); // May has no line, and gets none
        // The Undo text names the whole fill as one step, with the category, the amount and the
        // starting month.
        QCOMPARE(main->findChild<QAction*>("mnuUndo")->text(),
                 QString("&Undo Fill to the End of the Year \u201CClothes\u201D 120.00 from January 2004"));

        press(Qt::Key_Z, Qt::ControlModifier);
        letRefreshRun();
        // The first Undo takes back only the fill: February to April return to 100, while January
        // keeps the edit's 120.
        for (const char* line : {"1|1|2004|1|120", "2|2|2004|1|100", "3|3|2004|1|100", "4|4|2004|1|100"}) {
            QVERIFY2(harness().readTable("budget.txt").contains(line), line);
        }
        QCOMPARE(cell(*year, 0, 4), QString("100.00"));
        // The second Undo takes back the in-place edit.
        press(Qt::Key_Z, Qt::ControlModifier);
        letRefreshRun();
        QVERIFY(harness().readTable("budget.txt").contains("1|1|2004|1|100"));
        QCOMPARE(cell(*year, 0, 1), QString("100.00"));
        // The year column sums the months: four lines of 100 make 400.
        QCOMPARE(cell(*year, 0, YearModel::YearColumn), QString("400.00"));
    }

    void carryOverShowsInTheYearAndOnTheBudgetScreen()
    {
        Main* main = startWithClothes();
        QVERIFY(main);
        main->findChild<QAction*>("mnuYearAtAGlance")->trigger();
        auto* year = main->findChild<fYear*>();
        QVERIFY(year);
        // Clothes, March becomes current. Tabbing then reaches the carry-over check box, and Space
        // switches it on.
        year->selectCell(1, 3);
        QVERIFY(tabTo("chkCarry"));
        press(Qt::Key_Space);
        letRefreshRun();
        // Switched on today, in March: March's 70 left carries into April.
        QVERIFY(harness().readSettings().contains("[CarryOver]\r\n1=2004-03"));
        QCOMPARE(cell(*year, 0, 0), QString("Clothes (carries)"));
        QCOMPARE(cell(*year, 0, 4, Qt::AccessibleTextRole),
                 QString("Clothes, April 2004: budgeted 100.00, carried 70.00, available 170.00, spent 0.00, "
                         "remaining 170.00"));
        // March is the first carrying month, so it receives 0.
        QCOMPARE(cell(*year, 0, 3, Qt::AccessibleTextRole),
                 QString("Clothes, March 2004: budgeted 100.00, carried 0.00, available 100.00, spent 30.00, "
                         "remaining 70.00"));
        year->findChild<QComboBox*>("cShow")->setCurrentIndex(3);
        // Show index 3 puts every figure in the cell, one per line: budgeted, carried, available,
        // spent and remaining.
        QCOMPARE(cell(*year, 0, 4), QString("B 100.00\nC 70.00\nA 170.00\nS 0.00\nR 170.00"));

        // The budget screen's written figures stay; the Remaining cell tells what carried.
        press(Qt::Key_B, Qt::ControlModifier);
        auto* budget = main->findChild<fBudget*>();
        QVERIFY(budget);
        choosePeriod(budget, "2004 April");
        // In April, columns 4 to 7 show 100 budgeted, 0 spent and 100 remaining; the 170 appears
        // nowhere in them.
        QCOMPARE(gridRows(*budget, {4, 5, 6, 7}), QStringList{"Clothes|100.00|0.00|100.00"});
        const QString tip =
            budget->grid()->model()->data(budget->grid()->model()->index(0, 7), Qt::ToolTipRole).toString();
        QCOMPARE(tip, QString("Carried from the month before: 70.00; available this month: 170.00; left after "
                              "spending: 170.00"));
        // The accessible description has the same text as the tool tip, so the carried amount is
        // not reachable only by hovering.
        QCOMPARE(budget->grid()
                     ->model()
                     ->data(budget->grid()->model()->index(0, 7), Qt::AccessibleDescriptionRole)
                     .toString(),
                 tip);
    }

    void aCellOpensItsExpensesAndTheYearIsExported()
    {
        Main* main = startWithClothes();
        QVERIFY(main);
        main->findChild<QAction*>("mnuYearAtAGlance")->trigger();
        auto* year = main->findChild<fYear*>();
        QVERIFY(year);
        // Return on Clothes, March opens that cell's expenses: only the coat, since the bread
        // belongs to Food.
        year->selectCell(1, 3);
        year->grid()->setFocus();
        press(Qt::Key_Return);
        auto* expenses = main->findChild<QTableWidget*>("fYearExpenses");
        QVERIFY(expenses);
        QCOMPARE(expenses->windowTitle(), QString("Expenses: Clothes, March 2004"));
        QCOMPARE(expenses->rowCount(), 1);
        QCOMPARE(expenses->item(0, 1)->text(), QString("Coat"));

        const QString csv = harness().path("year.csv");
        // The chosen path is queued on the harness's dialogs, so the export opens no real file
        // dialog.
        harness().dialogs.exportFiles.push_back(csv);
        year->findChild<QPushButton*>("cmdExportCsv")->click();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("Category,Figure,January,"));
        // The Spent row has 30 in March, 0 in every other month and 30 as the year total, and its
        // line ends in CRLF.
        QVERIFY(bytes.contains("Clothes,Spent,0,0,30,0,0,0,0,0,0,0,0,0,30\r\n"));

        const QString pdf = harness().path("year.pdf");
        harness().dialogs.savePdfAs = pdf;
        year->findChild<QPushButton*>("cmdSavePdf")->click();
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Only the first five bytes, the PDF header, are checked.
        QVERIFY(written.read(5) == "%PDF-");
    }

    void everyFigureWholeAtTheSmallestSize_data()
    {
        // The test runs once at 8 points and once at 12.
        QTest::addColumn<int>("fontSize");
        QTest::newRow("Small") << 8;
        QTest::newRow("Large") << 12;
    }
    void everyFigureWholeAtTheSmallestSize()
    {
        QFETCH(int, fontSize);
        // The settings give the data row's font size and a carry-over entry for category 1 from
        // 2004-01, so carried figures appear in the cells as well.
        harness().writeSettings({"[Variables]", "AGREEMENT=1", "MAIN_COLOR=16115932", "FONT_COLOR=5253140",
                                 QString("FONT_SIZE=%1").arg(fontSize), "FONT_NAME=DejaVu Sans", "[CarryOver]",
                                 "1=2004-01 overspending"});
        // The widest figures come from a fifty-letter category, 9999999.99 budgeted for both
        // categories in every month, and expenses of -99999999.99 and 99999999.99. The budgeted
        // year total thus reaches 12 × 9999999.99 = 119999999.88, and negative figures appear too.
        const QString fifty = "A description that runs to exactly fifty letters..";
        harness().writeTable("category.txt", {"1|" + fifty, "2|Rent"});
        QStringList budget;
        for (int m = 1; m <= 12; ++m) {
            // Category 1 takes record ids 1 to 12 and category 2 takes ids 13 to 24, with month m
            // in each.
            budget << QString("%1|%1|2004|1|9999999.99").arg(m)
                   << QString("%1|%2|2004|2|9999999.99").arg(m + 12).arg(m);
        }
        harness().writeTable("budget.txt", budget);
        harness().writeTable("expense.txt", {"1|1/31/2004|1|Big|-99999999.99", "2|2/1/2004|2|Rent|99999999.99"});
        Main* main = harness().startActive();
        QVERIFY(main);
        fYear* year = main->openYearView();
        QVERIFY(year);
        year->findChild<QComboBox*>("cShow")->setCurrentIndex(3); // every figure, the tallest cells
        auto* sub = qobject_cast<QMdiSubWindow*>(year->parentWidget());
        QVERIFY(sub);
        // The sub-window is shown normal, not maximised, so it can take its minimum size. Events
        // are processed after each step so the layout settles before anything is measured.
        sub->showNormal();
        QApplication::processEvents();
        sub->resize(sub->minimumSizeHint());
        QApplication::processEvents();
        const QTableView* fg = year->grid();
        QStringList cut;
        for (int row = 0; row < year->model()->rowCount(); ++row) {
            for (int column = 0; column < year->model()->columnCount(); ++column) {
                const QModelIndex index = year->model()->index(row, column);
                const QVariant cellFont = index.data(Qt::FontRole);
                // A cell's own FontRole font is used for measuring where it has one; otherwise the
                // grid's font is used.
                const QFontMetrics metrics(cellFont.isValid() ? cellFont.value<QFont>() : fg->font());
                const QStringList lines = index.data().toString().split('\n');
                // Each line of a multi-line cell is measured on its own. A cut line is recorded
                // with its row, column and text, so a failure names every one.
                for (const QString& line : lines) {
                    if (metrics.horizontalAdvance(line) + 6 > fg->columnWidth(column)) {
                        cut << QString("%1, %2: %3").arg(row).arg(column).arg(line);
                    }
                }
                // The number of lines times the line spacing must fit the row height; cells
                // showing every figure have five lines.
                if (lines.size() * metrics.lineSpacing() > fg->rowHeight(row)) {
                    cut << QString("%1, %2: %3 lines in %4 px")
                               .arg(row)
                               .arg(column)
                               .arg(lines.size())
                               .arg(fg->rowHeight(row));
                }
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        // Two whole rows at the least; the rest scroll.
        QVERIFY2(fg->viewport()->height() >= fg->rowHeight(0) + fg->rowHeight(1),
                 qPrintable(QString("%1 px for rows of %2 px").arg(fg->viewport()->height()).arg(fg->rowHeight(0))));
        // The screenshot is saved only for the large font.
        if (fontSize == 12) {
            saveScreenshot(main->window(), "year-smallest-large");
        }
    }
};

QTEST_MAIN(tst_YearView)
#include "tst_yearview.moc"
