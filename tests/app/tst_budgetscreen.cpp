// SPDX-License-Identifier: MIT
// Qt's headers come first: moc cannot parse the standard library's concepts when it meets them before Qt's own.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

#include "guisupport/GuiHarness.h"
#include "guisupport/ScreenTestHelpers.h"
#include "reports/fPrintable.h"
#include "screens/fBudget.h"

using namespace pursekin;
using namespace pursekin::test;

namespace {

/// Food, Rent and Fun; March 2004 budgets Food 150 and Rent 800, with 40 spent on Food; February budgets Food 100.
void writeMarch(GuiHarness& h)
{
    h.writeTable("category.txt", {"1|Food", "2|Rent", "3|Fun"});
    h.writeTable("budget.txt", {"1|2|2004|1|100", "2|3|2004|1|150", "3|3|2004|2|800"});
    h.writeTable("expense.txt", {"1|3/2/2004|1|Groceries|40", "2|2/9/2004|1|Groceries|30"});
}

/// The visible cells of each row: "Food|150.00|40.00|110.00".
QStringList rows(const fBudget* screen)
{
    return gridRows(*screen, {4, 5, 6, 7});
}

} // namespace

class tst_BudgetScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<GuiHarness> h;
    fBudget* screen = nullptr;

    fBudget* open()
    {
        Main& main = h->start();
        main.show();
        if (!QTest::qWaitForWindowExposed(&main)) {
            return nullptr;
        }
        screen = main.openBudget();
        return screen;
    }
    template <class T> T* child(const char* name) const { return screen->findChild<T*>(name); }

private slots:
    void init() { h = std::make_unique<GuiHarness>(); }
    void cleanup()
    {
        if (h) {
            QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
            QVERIFY2(h->prompt.allAnswered(), "a scripted answer was not used");
        }
        screen = nullptr;
        h.reset();
    }

    void opensTodaysMonthSortedByCategory()
    {
        writeMarch(*h);
        QVERIFY(open());
        QCOMPARE(child<QLabel>("BudgetTitle")->text(), QString("Budget for March 2004"));
        QCOMPARE(rows(screen), QStringList({"Food|150.00|40.00|110.00", "Rent|800.00|0.00|800.00"}));
        QCOMPARE(child<QLineEdit>("TotalTrxAmt")->text(), QString("950.00"));
        QCOMPARE(child<QLineEdit>("TotalSpentAmt")->text(), QString("40.00"));
        QCOMPARE(child<QLineEdit>("TotalRemaining")->text(), QString("910.00"));
        QCOMPARE(entries(screen->monthYear()), QStringList({"2004 Overall", "2004 February", "2004 March"}));
        QCOMPARE(screen->monthYear()->currentText(), QString("2004 March"));
        QCOMPARE(entries(child<QComboBox>("NewCatDesc")), QStringList({"Fun"}));
        QCOMPARE(child<QComboBox>("NewCatDesc")->currentText(), QString());
        saveScreenshot(h->main().window(), "budget-month");
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

    void copiesLastMonthForwardOnOpening()
    {
        h->writeTable("category.txt", {"1|Food", "2|Rent"});
        h->writeTable("budget.txt", {"1|2|2004|1|100", "2|2|2004|2|800"});
        QVERIFY(open());
        QCOMPARE(rows(screen), QStringList({"Food|100.00|0.00|100.00", "Rent|800.00|0.00|800.00"}));
        QCOMPARE(h->readTable("budget.txt"),
                 QStringList({"1|2|2004|1|100", "2|2|2004|2|800", "3|3|2004|1|100", "4|3|2004|2|800"}));
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

    void addLine_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("expected");
        const QString food = "Food|150.00|40.00|110.00";
        const QString rent = "Rent|800.00|0.00|800.00";
        QTest::newRow("unused category") << "Fun"
                                         << "30"
                                         << "" << QStringList{food, "Fun|30.00|0.00|30.00", rent};
        QTest::newRow("new category") << "Gifts"
                                      << "1,234.56"
                                      << "" << QStringList{food, "Gifts|1234.56|0.00|1234.56", rent};
        QTest::newRow("already budgeted")
            << "Food"
            << "10"
            << "Changes not saved: Category already exists for this month/year" << QStringList{food, rent};
        QTest::newRow("not numeric") << "Fun"
                                     << "ten"
                                     << "The Budget amount must be numeric" << QStringList{food, rent};
    }
    void addLine()
    {
        QFETCH(QString, category);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(QStringList, expected);
        writeMarch(*h);
        QVERIFY(open());
        if (!message.isEmpty()) {
            h->prompt.answer(PromptAnswer::Ok, message.toStdString());
        }
        QTest::keyClicks(child<QComboBox>("NewCatDesc"), category);
        QTest::keyClicks(child<QLineEdit>("NewTrxAmt"), amount);
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(rows(screen), expected);
        if (message.isEmpty()) {
            QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
            QVERIFY(!entries(child<QComboBox>("NewCatDesc")).contains(category));
        }
        if (message.startsWith("The Budget")) {
            QCOMPARE(h->prompt.records.back().title, std::string("Validation Error"));
        }

        // Coming back to the screen reads the lines again: a refused line stays away.
        h->main().openExpense();
        h->main().openBudget();
        QCOMPARE(rows(screen), expected);
        QCOMPARE(h->readTable("budget.txt").size(), 3 + (message.isEmpty() ? 1 : 0));
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

    void newCategoryIsFoundInAnotherMonth()
    {
        writeMarch(*h);
        QVERIFY(open());
        QTest::keyClicks(child<QComboBox>("NewCatDesc"), "Gifts");
        QTest::keyClick(child<QLineEdit>("NewTrxAmt"), Qt::Key_5);
        QTest::keyClick(child<QLineEdit>("NewTrxAmt"), Qt::Key_Return);
        QVERIFY(h->readTable("category.txt").contains("4|Gifts"));
        choosePeriod(screen, "2004 February");
        QVERIFY(entries(child<QComboBox>("NewCatDesc")).contains("Gifts"));
        QTest::keyClicks(child<QComboBox>("NewCatDesc"), "gifts");
        QTest::keyClicks(child<QLineEdit>("NewTrxAmt"), "7");
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(h->readTable("category.txt").size(), 4);
        QVERIFY(h->readTable("budget.txt").contains("5|2|2004|4|7"));
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

    void changeAmountAndLeave_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("foodAmount");
        QTest::addColumn<int>("editRowAfter");
        QTest::addColumn<QString>("storedFood");
        // Yes refills the grid, which leaves no row current: the click that closed the edit opens nothing.
        QTest::newRow("yes") << int(PromptAnswer::Yes) << "175.00" << -1 << "2|3|2004|1|175";
        QTest::newRow("no") << int(PromptAnswer::No) << "150.00" << 1 << "2|3|2004|1|150";
        QTest::newRow("cancel") << int(PromptAnswer::Cancel) << "150.00" << 0 << "2|3|2004|1|150";
    }
    void changeAmountAndLeave()
    {
        QFETCH(int, answer);
        QFETCH(QString, foodAmount);
        QFETCH(int, editRowAfter);
        QFETCH(QString, storedFood);
        writeMarch(*h);
        QVERIFY(open());
        clickCell(screen, 0, 5);
        QCOMPARE(screen->editRow(), 0);
        auto* amount = child<QLineEdit>("TrxAmt");
        QVERIFY(amount->isVisible());
        QCOMPARE(amount->text(), QString("150.00"));
        QCOMPARE(child<QComboBox>("CatDesc")->currentText(), QString("Food"));
        typeInto(amount, "175");
        saveScreenshot(h->main().window(), "budget-edit");
        h->prompt.answer(PromptAnswer(answer), "Would you like to save your changes to Food?");
        clickCell(screen, 1, 5);
        QCOMPARE(h->prompt.records.back().title, std::string("Save Changes"));
        QCOMPARE(h->prompt.records.back().buttons, PromptButtons::YesNoCancel);
        QCOMPARE(screen->grid()->item(0, 5)->text(), foodAmount);
        QCOMPARE(screen->editRow(), editRowAfter);
        QCOMPARE(amount->isVisible(), editRowAfter >= 0);
        QVERIFY(h->readTable("budget.txt").contains(storedFood));
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

    void otherWaysOfLeavingAnEdit_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("focus into the add strip") << "add strip";
        QTest::newRow("period change") << "period";
        QTest::newRow("scroll") << "scroll";
    }
    void otherWaysOfLeavingAnEdit()
    {
        QFETCH(QString, way);
        writeMarch(*h);
        QStringList lines;
        for (int i = 1; i <= 60; ++i) {
            lines << QString("%1|3|2004|%1|%1").arg(i);
        }
        h->writeTable("budget.txt", lines);
        QStringList categories;
        for (int i = 1; i <= 60; ++i) {
            categories << QString("%1|Category %2").arg(i).arg(i, 2, 10, QChar('0'));
        }
        h->writeTable("category.txt", categories);
        QVERIFY(open());
        clickCell(screen, 0, 5);
        typeInto(child<QLineEdit>("TrxAmt"), "9");
        // Each leaving is a new move: another box of the add strip, a further scroll.
        const auto leave = [&](int attempt) {
            if (way == "add strip") {
                QTest::mouseClick(attempt == 1 ? static_cast<QWidget*>(child<QLineEdit>("NewTrxAmt"))
                                               : child<QComboBox>("NewCatDesc"),
                                  Qt::LeftButton);
            } else if (way == "period") {
                choosePeriod(screen, "2004 Overall");
            } else {
                screen->grid()->verticalScrollBar()->setValue(5 * attempt);
            }
        };
        // Cancel keeps the edit and whatever the leaving wanted to do is not done.
        h->prompt.answer(PromptAnswer::Cancel, "Would you like to save your changes to Category 01?");
        leave(1);
        QCOMPARE(screen->editRow(), 0);
        QCOMPARE(screen->viewMonth(), std::int16_t(3));
        QCOMPARE(screen->monthYear()->currentText(), QString("2004 March"));
        h->prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Category 01?");
        leave(2);
        QCOMPARE(screen->editRow(), -1);
        QVERIFY(h->readTable("budget.txt").contains("1|3|2004|1|9"));
        QCOMPARE(screen->viewMonth(), std::int16_t(way == "period" ? 0 : 3));
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

    void monthSelectorListsPeriodsInOrder_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("selected");
        QTest::newRow("listed") << 5 << "2003 May";
        QTest::newRow("not listed") << 6 << "";
    }
    void monthSelectorListsPeriodsInOrder()
    {
        QFETCH(int, month);
        QFETCH(QString, selected);
        h->writeTable("category.txt", {"1|Food"});
        h->writeTable("budget.txt", {"1|1|2005|1|5", "2|5|2003|1|5", "3|12|2003|1|5"});
        h->start();
        QComboBox list;
        FillMonthYearList(h->app(), list, std::int16_t(month), 2003);
        QCOMPARE(entries(&list), QStringList({"2003 Overall", "2004 Overall", "2005 Overall", "2003 May",
                                              "2003 December", "2004 March", "2005 January"}));
        QCOMPARE(list.currentText(), selected);
        if (selected.isEmpty()) {
            QCOMPARE(list.placeholderText(), QString("[SELECT]"));
        }
    }

    void unchangedAmountClosesWithoutQuestion()
    {
        writeMarch(*h);
        QVERIFY(open());
        clickCell(screen, 0, 4);
        typeInto(child<QLineEdit>("TrxAmt"), "150");
        QTest::mouseClick(screen->columnLabel(5), Qt::LeftButton);
        QCOMPARE(screen->editRow(), -1);
        QVERIFY(h->prompt.records.empty());
    }

    void clearedAmountIsRefusedAndKeepsTheEdit()
    {
        writeMarch(*h);
        QVERIFY(open());
        clickCell(screen, 1, 5);
        child<QLineEdit>("TrxAmt")->clear();
        h->prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Rent?");
        h->prompt.answer(PromptAnswer::Ok, "The Budget amount must be numeric");
        QTest::mouseClick(screen->columnLabel(5), Qt::LeftButton);
        QCOMPARE(screen->editRow(), 1);
        QVERIFY(child<QLineEdit>("TrxAmt")->isVisible());
        // The heading click changed nothing while the edit stayed open.
        QCOMPARE(rows(screen).first(), QString("Food|150.00|40.00|110.00"));
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

    void deleteLine_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("linesLeft");
        QTest::newRow("no spending, yes")
            << 1 << int(PromptAnswer::Yes) << "Are you sure you would like to delete the Budget for Rent"
            << "Delete Budget" << 2;
        QTest::newRow("no spending, no") << 1 << int(PromptAnswer::No)
                                         << "Are you sure you would like to delete the Budget for Rent"
                                         << "Delete Budget" << 3;
        QTest::newRow("spending") << 0 << int(PromptAnswer::Ok)
                                  << "You cannot delete Food from the current month budget because there are "
                                     "expense transactions associated with it.  If you would like to delete it you "
                                     "must change the category for all expenses associated with Food for the "
                                     "current month."
                                  << "Error" << 3;
    }
    void deleteLine()
    {
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, linesLeft);
        writeMarch(*h);
        QVERIFY(open());
        h->prompt.answer(PromptAnswer(answer), message.toStdString());
        clickCell(screen, row, 8);
        QCOMPARE(h->prompt.records.back().title, title.toStdString());
        QCOMPARE(h->readTable("budget.txt").size(), linesLeft);
        QCOMPARE(screen->grid()->rowCount(), linesLeft - 1);
        QCOMPARE(screen->editRow(), -1);
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

    void wholeYearIsSummedAndReadOnly()
    {
        writeMarch(*h);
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
        saveScreenshot(h->main().window(), "budget-year");

        choosePeriod(screen, "2004 March");
        QVERIFY(child<QLineEdit>("NewTrxAmt")->isEnabled());
        QCOMPARE(rows(screen).size(), 2);
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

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
        writeMarch(*h);
        h->writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800", "3|3|2004|3|20"});
        QVERIFY(open());
        for (int j : headings) {
            QTest::mouseClick(screen->columnLabel(j), Qt::LeftButton);
        }
        QCOMPARE(screen->sortOrder(), sortOrder);
        QStringList shown;
        for (int row = 0; row < screen->grid()->rowCount(); ++row) {
            shown << screen->grid()->item(row, 4)->text();
        }
        QCOMPARE(shown, categories);
    }

    void negativeMoneyIsRedAndBold()
    {
        writeMarch(*h);
        h->writeTable("expense.txt", {"1|3/2/2004|1|Party|200"});
        QVERIFY(open());
        const QTableWidgetItem* remaining = screen->grid()->item(0, 7);
        QCOMPARE(remaining->text(), QString("-50.00"));
        QCOMPARE(remaining->foreground().color(), QColor(255, 0, 0));
        QVERIFY(remaining->font().bold());
        const QTableWidgetItem* amount = screen->grid()->item(0, 5);
        QCOMPARE(amount->foreground().color(), QColor(0, 0, 0));
        QVERIFY(!amount->font().bold());
        QCOMPARE(child<QLineEdit>("TotalRemaining")->text(), QString("750.00"));
    }

    void printablePictureShowsTheMonthOnDisplay()
    {
        writeMarch(*h);
        QVERIFY(open());
        choosePeriod(screen, "2004 February");
        QTest::mouseClick(child<ClickableLabel>("Printable"), Qt::LeftButton);
        QVERIFY(h->main().findChild<fPrintable*>());
        QFile report(h->path("report.dat"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray data = report.readAll();
        QVERIFY(data.contains("Food"));
        QVERIFY(data.contains("100.00"));
        report.close();

        // The report keeps the order the screen shows: by amount, largest first, after two heading clicks.
        choosePeriod(screen, "2004 March");
        QTest::mouseClick(screen->columnLabel(5), Qt::LeftButton);
        QTest::mouseClick(screen->columnLabel(5), Qt::LeftButton);
        QTest::mouseClick(child<ClickableLabel>("Printable"), Qt::LeftButton);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray march = report.readAll();
        QVERIFY(march.indexOf("Rent") >= 0 && march.indexOf("Rent") < march.indexOf("Food"));
        QVERIFY2(h->prompt.failures.isEmpty(), qPrintable(failures(*h)));
    }

    void columnsAndLabelsLineUp()
    {
        writeMarch(*h);
        QVERIFY(open());
        const QTableWidget* fg = screen->grid();
        for (int j = 0; j < 4; ++j) {
            QVERIFY(!screen->columnLabel(j)->isVisible());
            QVERIFY(fg->isColumnHidden(j));
        }
        QCOMPARE(fg->item(0, 0)->text(), QString("2")); // the hidden identifier column is still written
        for (int j = 4; j < 8; ++j) {
            const ClickableLabel* label = screen->columnLabel(j);
            QVERIFY(label->isVisible());
            QCOMPARE(label->toolTip(), "Click here to order the data by " + label->text());
            QVERIFY(qAbs(label->x() - fg->columnViewportPosition(j)) <= 1);
            QVERIFY(qAbs(label->width() - fg->columnWidth(j)) <= 1);
        }
    }

    // The disk refuses the budget file for a while: whatever the user tried is neither in the grid nor in the file,
    // the message says what failed and that nothing changed, and the next save writes only its own change.
    void failedChangesLeaveNothingBehind_data() { addFailedChangeRows(); }
    void failedChangesLeaveNothingBehind()
    {
        QFETCH(QString, change);
        writeMarch(*h);
        QVERIFY(open());
        const QStringList before = h->readTable("budget.txt");
        const QStringList shown = rows(screen);
        const std::string why = refuseSaves(*h, "budget.txt");
        if (change == "add") {
            child<QComboBox>("NewCatDesc")->setCurrentText("Fun");
            typeInto(child<QLineEdit>("NewTrxAmt"), "30");
            h->prompt.answer(PromptAnswer::Ok, "Changes not saved: " + why);
            QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        } else if (change == "edit") {
            clickCell(screen, 0, 5);
            typeInto(child<QLineEdit>("TrxAmt"), "175");
            h->prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Food?");
            h->prompt.answer(PromptAnswer::Ok, why);
            QTest::mouseClick(screen->columnLabel(4), Qt::LeftButton);
            QCOMPARE(screen->editRow(), 0); // a failed save keeps the edit open
            h->prompt.answer(PromptAnswer::No, "Would you like to save your changes to Food?");
            QTest::mouseClick(screen->columnLabel(4), Qt::LeftButton);
            QCOMPARE(screen->editRow(), -1);
        } else {
            h->prompt.answer(PromptAnswer::Yes, "Are you sure you would like to delete the Budget for Rent");
            h->prompt.answer(PromptAnswer::Ok, why);
            clickCell(screen, 1, 8);
        }
        QCOMPARE(h->readTable("budget.txt"), before);
        QCOMPARE(rows(screen), shown);

        // The disk works again: an unrelated line is added, and nothing of the failed change comes with it.
        h->files.failPath({});
        child<QComboBox>("NewCatDesc")->setCurrentText("Gifts");
        typeInto(child<QLineEdit>("NewTrxAmt"), "5");
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(h->readTable("budget.txt"), before + QStringList{"4|3|2004|4|5"});
        if (change == "add") {
            // A retry of the failed line is no duplicate of a line that never landed.
            child<QComboBox>("NewCatDesc")->setCurrentText("Fun");
            typeInto(child<QLineEdit>("NewTrxAmt"), "30");
            QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
            QCOMPARE(h->readTable("budget.txt").last(), QString("5|3|2004|3|30"));
        }
    }

    void aNewCategoryThatCannotBeSavedAddsNoLine()
    {
        writeMarch(*h);
        QVERIFY(open());
        const std::string why = refuseSaves(*h, "category.txt");
        child<QComboBox>("NewCatDesc")->setCurrentText("Gifts");
        typeInto(child<QLineEdit>("NewTrxAmt"), "5");
        h->prompt.answer(PromptAnswer::Ok, "Changes not saved: " + why);
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(h->readTable("budget.txt"), QStringList({"1|2|2004|1|100", "2|3|2004|1|150", "3|3|2004|2|800"}));
        QCOMPARE(h->readTable("category.txt"), QStringList({"1|Food", "2|Rent", "3|Fun"}));
    }

    // Leaving the screen for another window and coming back keeps what was typed, and the question comes when the
    // edit ends.
    void anOpenEditSurvivesActivation()
    {
        writeMarch(*h);
        QVERIFY(open());
        clickCell(screen, 0, 5);
        auto* amount = child<QLineEdit>("TrxAmt");
        typeInto(amount, "175");
        QVERIFY(h->main().openChartGrid());
        QCOMPARE(h->main().openBudget(), screen);
        QCOMPARE(screen->editRow(), 0);
        QCOMPARE(amount->text(), QString("175"));
        h->prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Food?");
        QTest::mouseClick(screen->columnLabel(4), Qt::LeftButton);
        QVERIFY(h->readTable("budget.txt").contains("2|3|2004|1|175"));
    }
};

QTEST_MAIN(tst_BudgetScreen)
#include "tst_budgetscreen.moc"
