// SPDX-License-Identifier: MIT
// What the budget screen shows: the whole year, sorted columns, totals beyond the money range, colours, the
// printable picture, the spent-share bars and the lined-up column labels.
// Qt's headers come first: moc cannot parse the standard library's concepts when it meets them before Qt's own.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/BudgetScreenTest.h"
#include "reports/fPrintable.h"
#include "screens/GridTable.h"
#include "screens/fExpense.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

// The largest whole amount the entry screens take; two of them make a total beyond the money range.
const QString Largest = "922337203685477";

// The exact text of the refusal the scripted prompt expects when a budget line that has spending
// is deleted.
const QString CannotDeleteFood =
    "You cannot delete Food from the current month budget because there are expense transactions associated with "
    "it.  If you would like to delete it you must change the category for all expenses associated with Food for "
    "the current month.";

} // namespace

class tst_BudgetDisplay : public BudgetScreenTest
{
    Q_OBJECT

private slots:
    // With the shared March data the year gives Food 250.00, from 100 in February and 150 in
    // March, and 70.00 spent, of which 40 is March's. The total 1050.00 is 250 plus Rent's 800.
    // Clicks on an amount cell and on a delete cell open no edit, and the add strip stays disabled
    // and empty.
    void wholeYearIsSummedAndReadOnly()
    {
        writeMarch(harness());
        QVERIFY(open());
        choosePeriod(screen, "2004 Overall");
        QCOMPARE(child<QLabel>("BudgetTitle")->text(), QString("Budget for  2004"));
        QCOMPARE(rows(screen), QStringList({"Food|250.00|70.00|180.00", "Rent|800.00|0.00|800.00"}));
        QCOMPARE(child<QLineEdit>("TotalTrxAmt")->text(), QString("1050.00"));
        QVERIFY(!child<QComboBox>("NewCatDesc")->isEnabled());
        QVERIFY(!child<QLineEdit>("NewTrxAmt")->isEnabled());
        QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
        clickCell(screen, 0, 5);
        clickCell(screen, 1, 8);
        QCOMPARE(screen->editRow(), -1);
        QVERIFY(!child<QLineEdit>("TrxAmt")->isVisible());
        saveScreenshot(harness().main().window(), "budget-year");

        // On a single month again, the add strip is enabled and the month's two lines return.
        choosePeriod(screen, "2004 March");
        QVERIFY(child<QLineEdit>("NewTrxAmt")->isEnabled());
        QCOMPARE(rows(screen).size(), 2);
    }

    // Columns 4, 5 and 7 are category, amount and remaining. The screen opens sorted by category,
    // so a first click there turns the order descending. A click on another column sorts it
    // ascending, and a second click reverses it. With Food 150, Rent 800 and Fun 20, and 40 spent
    // on Food, remaining is Fun 20, Food 110, Rent 800.
    void headingClicksSort_data()
    {
        QTest::addColumn<QList<int>>("headings");
        QTest::addColumn<QString>("sortOrder");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("category once") << QList<int>{4} << "CatDesc Desc" << QStringList{"Rent", "Fun", "Food"};
        QTest::newRow("category twice") << QList<int>{4, 4} << "CatDesc" << QStringList{"Food", "Fun", "Rent"};
        QTest::newRow("amount") << QList<int>{5} << "Amount" << QStringList{"Fun", "Food", "Rent"};
        QTest::newRow("amount twice") << QList<int>{5, 5} << "Amount Desc" << QStringList{"Rent", "Food", "Fun"};
        QTest::newRow("amount then remaining") << QList<int>{5, 7} << "Remaining" << QStringList{"Fun", "Food", "Rent"};
    }
    void headingClicksSort()
    {
        QFETCH(QList<int>, headings);
        QFETCH(QString, sortOrder);
        QFETCH(QStringList, categories);
        writeMarch(harness());
        harness().writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800", "3|3|2004|3|20"});
        QVERIFY(open());
        // The headings are clicked in the row's order, then sortOrder gives the resulting order
        // and the category column is read top to bottom.
        for (int j : headings) {
            QTest::mouseClick(screen->columnLabel(j), Qt::LeftButton);
        }
        QCOMPARE(screen->sortOrder(), sortOrder);
        QStringList shown;
        for (int row = 0; row < screen->grid()->rowCount(); ++row) {
            shown << screen->grid()->cellText(row, 4);
        }
        QCOMPARE(shown, categories);
    }

    void totalsBeyondTheRangeInTheFilesShowAsText()
    {
        writeMarch(harness());
        // Rent's January and February lines together make 1,000,000,000,000,000, and the two Food
        // expenses of Largest each take March's spending past the range. March's budget amounts
        // stay in range, so the amount total is 950.00 while spent, remaining and their totals
        // read Out of range.
        harness().writeTable("budget.txt", {"1|2|2004|1|100", "2|3|2004|1|150", "3|3|2004|2|800",
                                            "4|1|2004|2|500000000000000", "5|2|2004|2|500000000000000"});
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Big|" + Largest, "2|3/3/2004|1|Big|" + Largest});
        QVERIFY(open());
        QCOMPARE(rows(screen), QStringList({"Food|150.00|Out of range|Out of range", "Rent|800.00|0.00|800.00"}));
        // An out-of-range figure is drawn in plain black, not in the red used for a negative
        // amount.
        QCOMPARE(screen->grid()->cellData(0, 6, Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
        QCOMPARE(child<QLineEdit>("TotalTrxAmt")->text(), QString("950.00"));
        QCOMPARE(child<QLineEdit>("TotalSpentAmt")->text(), QString("Out of range"));
        QCOMPARE(child<QLineEdit>("TotalRemaining")->text(), QString("Out of range"));

        // Spending beyond the range is still spending: the line cannot be deleted.
        harness().prompt.answer(PromptAnswer::Ok, CannotDeleteFood.toStdString());
        // Column 8 is delete, and after the refusal the file still has all five lines.
        clickCell(screen, 0, 8);
        QCOMPARE(harness().readTable("budget.txt").size(), 5);

        choosePeriod(screen, "2004 Overall");
        // For the year, Rent's amount is 1,000,000,000,000,800, past the range, so its amount, its
        // remaining and the amount total become text as well.
        QCOMPARE(rows(screen),
                 QStringList({"Food|250.00|Out of range|Out of range", "Rent|Out of range|0.00|Out of range"}));
        QCOMPARE(child<QLineEdit>("TotalTrxAmt")->text(), QString("Out of range"));
        // The harness's prompt script must report no failures and no unused answer.
        QVERIFY2(harness().prompt.failures().empty(), qPrintable(failures(harness())));
        QVERIFY2(harness().prompt.allAnswered(), "a scripted answer was not used");
    }

    void amountsWhoseTotalLeavesTheRangeAreTakenAndShown()
    {
        writeMarch(harness());
        Main& main = harness().start();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        fExpense* expenses = main.openExpense();
        // Two expenses of Largest each go in through the expense screen's add strip, typed as a
        // user would. Each one alone is accepted, although their sum is beyond the range.
        for (int i = 0; i < 2; ++i) {
            typeInto(expenses->findChild<QLineEdit*>("NewTrxDate"), "3/12/2004");
            auto* categories = expenses->findChild<QComboBox*>("NewCatDesc");
            categories->setCurrentIndex(categories->findText("Food"));
            expenses->findChild<QLineEdit*>("NewTrxDesc")->setFocus(Qt::TabFocusReason);
            expenses->findChild<QLineEdit*>("NewTrxDesc")->setText("Big");
            typeInto(expenses->findChild<QLineEdit*>("NewTrxAmt"), Largest);
            QTest::mouseClick(expenses->findChild<QPushButton*>("Add"), Qt::LeftButton);
        }
        // Four lines: the two that the shared March data writes and the two just added.
        QCOMPARE(harness().readTable("expense.txt").size(), 4);
        screen = main.openBudget();
        QCOMPARE(rows(screen).first(), QString("Food|150.00|Out of range|Out of range"));
        QCOMPARE(child<QLineEdit>("TotalSpentAmt")->text(), QString("Out of range"));
    }

    void negativeMoneyIsRedAndBold()
    {
        // Food's 150 budget against a single 200 expense leaves -50.00, red and bold in the
        // remaining column. The amount column stays black and normal, and the remaining total is
        // 950 - 200 = 750.00.
        writeMarch(harness());
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Party|200"});
        QVERIFY(open());
        const GridTable* fg = screen->grid();
        QCOMPARE(fg->cellText(0, 7), QString("-50.00"));
        QCOMPARE(fg->cellData(0, 7, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        QVERIFY(fg->cellData(0, 7, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(fg->cellData(0, 5, Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
        QVERIFY(!fg->cellData(0, 5, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(child<QLineEdit>("TotalRemaining")->text(), QString("750.00"));
    }

    void printablePictureShowsTheMonthOnDisplay()
    {
        writeMarch(harness());
        QVERIFY(open());
        // Clicking the Printable label opens the printable window and writes report.dat, which for
        // February must hold Food's 100.00.
        choosePeriod(screen, "2004 February");
        QTest::mouseClick(child<ClickableLabel>("Printable"), Qt::LeftButton);
        QVERIFY(harness().main().findChild<fPrintable*>());
        QFile report(harness().path("report.dat"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray data = report.readAll();
        QVERIFY(data.contains("Food"));
        QVERIFY(data.contains("100.00"));
        report.close();

        // The report keeps the order the screen shows: by amount, largest first, after two heading clicks.
        choosePeriod(screen, "2004 March");
        // Two clicks on the amount heading give amount descending, so Rent's 800 comes before
        // Food's 150 in the written report.
        QTest::mouseClick(screen->columnLabel(5), Qt::LeftButton);
        QTest::mouseClick(screen->columnLabel(5), Qt::LeftButton);
        QTest::mouseClick(child<ClickableLabel>("Printable"), Qt::LeftButton);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray march = report.readAll();
        QVERIFY(march.indexOf("Rent") >= 0 && march.indexOf("Rent") < march.indexOf("Food"));
    }

    void spentShareBarsFollowAnEdit()
    {
        writeMarch(harness());
        // Food's budget of 150 against 40 + 80 = 120 spent gives a share of 0.8, held in the
        // category cell under SpentShareRole.
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Groceries|40", "2|3/9/2004|1|Groceries|80"});
        QVERIFY(open());
        const auto share = [&](int row) { return screen->grid()->cellData(row, 4, fBudget::SpentShareRole); };
        // Red pixels of the bar in a category cell: the overspent colour of the grid.
        const auto redInCell = [&](int row) {
            // Grabs the cell's area of the viewport as an image and counts the pixels that are
            // exactly pure red.
            GridTable* fg = screen->grid();
            const QRect cell = fg->visualRect(fg->model()->index(row, 4));
            const QImage picture = fg->viewport()->grab(cell).toImage();
            int red = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    red += picture.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
                }
            }
            return red;
        };
        QCOMPARE(share(0).toDouble(), 120.0 / 150.0);
        QCOMPARE(share(1).toDouble(), 0.0);
        QCOMPARE(redInCell(0), 0);
        QCOMPARE(rows(screen), QStringList({"Food|150.00|120.00|30.00", "Rent|800.00|0.00|800.00"}));
        saveScreenshot(harness().main().window(), "budget-bars");

        // The edit lowers Food to 100. Clicking a Rent cell ends it and the scripted Yes saves, so
        // the share becomes 120 / 100 = 1.2 and red appears in Food's cell only.
        clickCell(screen, 0, 5);
        typeInto(child<QLineEdit>("TrxAmt"), "100");
        harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Food?");
        clickCell(screen, 1, 5);
        QCOMPARE(share(0).toDouble(), 1.2);
        QVERIFY(redInCell(0) > 0);
        QCOMPARE(redInCell(1), 0);
        // The texts are the grid's own, whatever the bar shows.
        QCOMPARE(rows(screen), QStringList({"Food|100.00|120.00|-20.00", "Rent|800.00|0.00|800.00"}));
        saveScreenshot(harness().main().window(), "budget-bars-over");
    }

    void columnsAndLabelsLineUp()
    {
        writeMarch(harness());
        QVERIFY(open());
        const GridTable* fg = screen->grid();
        // Columns 0 to 3 are hidden, and so are their labels. Column 0 still holds the identifier
        // of Food's March line, 2.
        for (int j = 0; j < 4; ++j) {
            QVERIFY(!screen->columnLabel(j)->isVisible());
            QVERIFY(fg->isColumnHidden(j));
        }
        QCOMPARE(fg->cellText(0, 0), QString("2")); // the hidden identifier column is still written
        // Each visible label sits over its column within one pixel in both position and width, and
        // its tooltip names the label's own text.
        for (int j = 4; j < 8; ++j) {
            const ClickableLabel* label = screen->columnLabel(j);
            QVERIFY(label->isVisible());
            QCOMPARE(label->toolTip(), "Click here to order the data by " + label->text());
            QVERIFY(qAbs(label->x() - fg->columnViewportPosition(j)) <= 1);
            QVERIFY(qAbs(label->width() - fg->columnWidth(j)) <= 1);
        }
    }
};

QTEST_MAIN(tst_BudgetDisplay)
#include "tst_budgetdisplay.moc"
