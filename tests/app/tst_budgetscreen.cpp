// SPDX-License-Identifier: MIT
// The budget screen as the user edits it: adding, changing, leaving and deleting a month's lines.
// Qt's headers come first: moc cannot parse the standard library's concepts when it meets them before Qt's own.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/BudgetScreenTest.h"
#include "screens/GridTable.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

class tst_BudgetScreen : public BudgetScreenTest
{
    Q_OBJECT

private slots:
    // The screen opens on March 2004. Totals are 150 + 800 = 950 budgeted, 40 spent and 950 - 40 =
    // 910 remaining. The month list puts each year's Overall entry first, then the months in
    // order. The add list offers only Fun, the one category with no March line, and nothing is
    // chosen.
    void opensTodaysMonthSortedByCategory()
    {
        writeMarch(harness());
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
        saveScreenshot(harness().main().window(), "budget-month");
    }

    // With lines only in February, opening March copies each February line forward under the next
    // identifiers, 3 and 4, and writes them to the file.
    void copiesLastMonthForwardOnOpening()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Rent"});
        harness().writeTable("budget.txt", {"1|2|2004|1|100", "2|2|2004|2|800"});
        QVERIFY(open());
        QCOMPARE(rows(screen), QStringList({"Food|100.00|0.00|100.00", "Rent|800.00|0.00|800.00"}));
        QCOMPARE(harness().readTable("budget.txt"),
                 QStringList({"1|2|2004|1|100", "2|2|2004|2|800", "3|3|2004|1|100", "4|3|2004|2|800"}));
    }

    // Rows with an empty message must succeed without a prompt, and the others script an Ok to the
    // named message. 1,234.56 shows that a thousands separator is accepted, and Gifts that an
    // unknown category is created on the way.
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
        writeMarch(harness());
        QVERIFY(open());
        if (!message.isEmpty()) {
            harness().prompt.answer(PromptAnswer::Ok, message.toStdString());
        }
        QTest::keyClicks(child<QComboBox>("NewCatDesc"), category);
        QTest::keyClicks(child<QLineEdit>("NewTrxAmt"), amount);
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(rows(screen), expected);
        // After a success the amount box is cleared and the category leaves the add list, since it
        // now has a line this month.
        if (message.isEmpty()) {
            QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
            QVERIFY(!entries(child<QComboBox>("NewCatDesc")).contains(category));
        }
        if (message.startsWith("The Budget")) {
            QCOMPARE(harness().prompt.prompts().back().title, std::string("Validation Error"));
        }

        // Coming back to the screen reads the lines again: a refused line stays away.
        harness().main().openExpense();
        harness().main().openBudget();
        QCOMPARE(rows(screen), expected);
        QCOMPARE(harness().readTable("budget.txt").size(), 3 + (message.isEmpty() ? 1 : 0));
    }

    // Typing Gifts creates category 4 after Food, Rent and Fun, and Return in the amount box adds
    // the line as Add does.
    void newCategoryIsFoundInAnotherMonth()
    {
        writeMarch(harness());
        QVERIFY(open());
        QTest::keyClicks(child<QComboBox>("NewCatDesc"), "Gifts");
        QTest::keyClick(child<QLineEdit>("NewTrxAmt"), Qt::Key_5);
        QTest::keyClick(child<QLineEdit>("NewTrxAmt"), Qt::Key_Return);
        QVERIFY(harness().readTable("category.txt").contains("4|Gifts"));
        choosePeriod(screen, "2004 February");
        QVERIFY(entries(child<QComboBox>("NewCatDesc")).contains("Gifts"));
        // In February, typing gifts in lower case finds the existing Gifts. The category file
        // keeps four lines, and the new budget line, identifier 5, points to category 4 with
        // amount 7.
        QTest::keyClicks(child<QComboBox>("NewCatDesc"), "gifts");
        QTest::keyClicks(child<QLineEdit>("NewTrxAmt"), "7");
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(harness().readTable("category.txt").size(), 4);
        QVERIFY(harness().readTable("budget.txt").contains("5|2|2004|4|7"));
    }

    // No drops the change and the click opens row 1 for editing. Cancel stays on row 0 and nothing
    // is saved.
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
        writeMarch(harness());
        QVERIFY(open());
        // A click on row 0's amount cell opens the edit, showing Food's stored 150.00 and its
        // category in the edit boxes.
        clickCell(screen, 0, 5);
        QCOMPARE(screen->editRow(), 0);
        auto* amount = child<QLineEdit>("TrxAmt");
        QVERIFY(amount->isVisible());
        QCOMPARE(amount->text(), QString("150.00"));
        QCOMPARE(child<QComboBox>("CatDesc")->currentText(), QString("Food"));
        typeInto(amount, "175");
        saveScreenshot(harness().main().window(), "budget-edit");
        // The question comes when the click on row 1 ends the edit. It is titled Save Changes and
        // offers Yes, No and Cancel.
        harness().prompt.answer(PromptAnswer(answer), "Would you like to save your changes to Food?");
        clickCell(screen, 1, 5);
        QCOMPARE(harness().prompt.prompts().back().title, std::string("Save Changes"));
        QCOMPARE(harness().prompt.prompts().back().buttons, PromptButtons::YesNoCancel);
        QCOMPARE(screen->grid()->cellText(0, 5), foodAmount);
        QCOMPARE(screen->editRow(), editRowAfter);
        QCOMPARE(amount->isVisible(), editRowAfter >= 0);
        QVERIFY(harness().readTable("budget.txt").contains(storedFood));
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
        writeMarch(harness());
        QStringList lines;
        // Sixty March lines, each with identifier, category and amount all equal to i, make a grid
        // long enough to scroll. The category names are zero-padded, so sorting by name keeps
        // Category 01, with amount 1, at row 0.
        for (int i = 1; i <= 60; ++i) {
            lines << QString("%1|3|2004|%1|%1").arg(i);
        }
        harness().writeTable("budget.txt", lines);
        QStringList categories;
        for (int i = 1; i <= 60; ++i) {
            categories << QString("%1|Category %2").arg(i).arg(i, 2, 10, QChar('0'));
        }
        harness().writeTable("category.txt", categories);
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
                // Scrolls to 5 and then to 10, so the second attempt is a further move rather than
                // a repeat.
                screen->grid()->verticalScrollBar()->setValue(5 * attempt);
            }
        };
        // Cancel keeps the edit and whatever the leaving wanted to do is not done.
        harness().prompt.answer(PromptAnswer::Cancel, "Would you like to save your changes to Category 01?");
        leave(1);
        QCOMPARE(screen->editRow(), 0);
        QCOMPARE(screen->viewMonth(), std::int16_t(3));
        QCOMPARE(screen->monthYear()->currentText(), QString("2004 March"));
        // After Yes the line is saved as 1|3|2004|1|9 and the edit closes. The leaving then goes
        // through, so the period case ends on month 0, which is how 2004 Overall is held, and the
        // others stay on March.
        harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Category 01?");
        leave(2);
        QCOMPARE(screen->editRow(), -1);
        QVERIFY(harness().readTable("budget.txt").contains("1|3|2004|1|9"));
        QCOMPARE(screen->viewMonth(), std::int16_t(way == "period" ? 0 : 3));
    }

    // Budget lines exist for January 2005, May 2003 and December 2003. Asking for May 2003 selects
    // it. Asking for June 2003, which no line has, selects nothing and leaves the [SELECT]
    // placeholder.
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
        harness().writeTable("category.txt", {"1|Food"});
        harness().writeTable("budget.txt", {"1|1|2005|1|5", "2|5|2003|1|5", "3|12|2003|1|5"});
        harness().start();
        QComboBox list;
        // Every year's Overall entry comes first, years ascending, then the months in date order.
        // 2004 Overall and 2004 March are listed although no line falls in 2004.
        FillMonthYearList(harness().app(), list, std::int16_t(month), 2003);
        QCOMPARE(entries(&list), QStringList({"2003 Overall", "2004 Overall", "2005 Overall", "2003 May",
                                              "2003 December", "2004 March", "2005 January"}));
        QCOMPARE(list.currentText(), selected);
        if (selected.isEmpty()) {
            QCOMPARE(list.placeholderText(), QString("[SELECT]"));
        }
    }

    // A click on the category cell opens the edit too. Typing 150 over 150.00 is no change, so the
    // heading click closes the edit without asking.
    void unchangedAmountClosesWithoutQuestion()
    {
        writeMarch(harness());
        QVERIFY(open());
        clickCell(screen, 0, 4);
        typeInto(child<QLineEdit>("TrxAmt"), "150");
        QTest::mouseClick(screen->columnLabel(5), Qt::LeftButton);
        QCOMPARE(screen->editRow(), -1);
        QVERIFY(harness().prompt.prompts().empty());
    }

    // With the amount empty, Yes to saving meets the numeric check. Its message is closed with Ok
    // and row 1 stays in edit.
    void clearedAmountIsRefusedAndKeepsTheEdit()
    {
        writeMarch(harness());
        QVERIFY(open());
        clickCell(screen, 1, 5);
        child<QLineEdit>("TrxAmt")->clear();
        harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Rent?");
        harness().prompt.answer(PromptAnswer::Ok, "The Budget amount must be numeric");
        QTest::mouseClick(screen->columnLabel(5), Qt::LeftButton);
        QCOMPARE(screen->editRow(), 1);
        QVERIFY(child<QLineEdit>("TrxAmt")->isVisible());
        // The heading click changed nothing while the edit stayed open.
        QCOMPARE(rows(screen).first(), QString("Food|150.00|40.00|110.00"));
    }

    // Column 8 deletes. Rent has no spending, so the user is asked first. Food has March spending,
    // so the delete is refused with an Error. The file starts with three lines, and the grid shows
    // one fewer because February's Food line is not in March.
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
        writeMarch(harness());
        QVERIFY(open());
        harness().prompt.answer(PromptAnswer(answer), message.toStdString());
        clickCell(screen, row, 8);
        QCOMPARE(harness().prompt.prompts().back().title, title.toStdString());
        QCOMPARE(harness().readTable("budget.txt").size(), linesLeft);
        QCOMPARE(screen->grid()->rowCount(), linesLeft - 1);
        QCOMPARE(screen->editRow(), -1);
    }

    // The disk refuses the budget file for a while: whatever the user tried is neither in the grid nor in the file,
    // the message says what failed and that nothing changed, and the next save writes only its own change.
    void failedChangesLeaveNothingBehind_data() { addFailedChangeRows(); }
    void failedChangesLeaveNothingBehind()
    {
        QFETCH(QString, change);
        writeMarch(harness());
        QVERIFY(open());
        const QStringList before = harness().readTable("budget.txt");
        const QStringList shown = rows(screen);
        // refuseSaves makes writes of budget.txt fail and returns the reason that the messages
        // carry.
        const std::string why = refuseSaves(harness(), "budget.txt");
        if (change == "add") {
            child<QComboBox>("NewCatDesc")->setCurrentText("Fun");
            typeInto(child<QLineEdit>("NewTrxAmt"), "30");
            harness().prompt.answer(PromptAnswer::Ok, "Changes not saved: " + why);
            QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        } else if (change == "edit") {
            clickCell(screen, 0, 5);
            typeInto(child<QLineEdit>("TrxAmt"), "175");
            // In the edit case, Yes meets the failing write. Then No drops the change and the next
            // heading click closes the edit.
            harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Food?");
            harness().prompt.answer(PromptAnswer::Ok, why);
            QTest::mouseClick(screen->columnLabel(4), Qt::LeftButton);
            QCOMPARE(screen->editRow(), 0); // a failed save keeps the edit open
            harness().prompt.answer(PromptAnswer::No, "Would you like to save your changes to Food?");
            QTest::mouseClick(screen->columnLabel(4), Qt::LeftButton);
            QCOMPARE(screen->editRow(), -1);
        } else {
            // In the delete case the user agrees, the write fails, and Rent keeps its line.
            harness().prompt.answer(PromptAnswer::Yes, "Are you sure you would like to delete the Budget for Rent");
            harness().prompt.answer(PromptAnswer::Ok, why);
            clickCell(screen, 1, 8);
        }
        QCOMPARE(harness().readTable("budget.txt"), before);
        QCOMPARE(rows(screen), shown);

        // The disk works again: an unrelated line is added, and nothing of the failed change comes with it.
        harness().files.failPath({});
        child<QComboBox>("NewCatDesc")->setCurrentText("Gifts");
        typeInto(child<QLineEdit>("NewTrxAmt"), "5");
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(harness().readTable("budget.txt"), before + QStringList{"4|3|2004|4|5"});
        if (change == "add") {
            // A retry of the failed line is no duplicate of a line that never landed.
            child<QComboBox>("NewCatDesc")->setCurrentText("Fun");
            typeInto(child<QLineEdit>("NewTrxAmt"), "30");
            QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
            // The retry gets identifier 5 and Fun's category 3, and is not refused as a category
            // already in the month.
            QCOMPARE(harness().readTable("budget.txt").last(), QString("5|3|2004|3|30"));
        }
    }

    // When the new category cannot be written, the Add stops there: budget.txt keeps its three
    // lines and category.txt gains no Gifts.
    void aNewCategoryThatCannotBeSavedAddsNoLine()
    {
        writeMarch(harness());
        QVERIFY(open());
        const std::string why = refuseSaves(harness(), "category.txt");
        child<QComboBox>("NewCatDesc")->setCurrentText("Gifts");
        typeInto(child<QLineEdit>("NewTrxAmt"), "5");
        harness().prompt.answer(PromptAnswer::Ok, "Changes not saved: " + why);
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(harness().readTable("budget.txt"),
                 QStringList({"1|2|2004|1|100", "2|3|2004|1|150", "3|3|2004|2|800"}));
        QCOMPARE(harness().readTable("category.txt"), QStringList({"1|Food", "2|Rent", "3|Fun"}));
    }

    // Leaving the screen for another window and coming back keeps what was typed, and the question comes when the
    // edit ends.
    void anOpenEditSurvivesActivation()
    {
        writeMarch(harness());
        QVERIFY(open());
        clickCell(screen, 0, 5);
        auto* amount = child<QLineEdit>("TrxAmt");
        typeInto(amount, "175");
        // Opening the chart grid takes activation away. Opening the budget again returns the same
        // window, with row 0 still in edit and 175 still typed.
        QVERIFY(harness().main().openChartGrid());
        QCOMPARE(harness().main().openBudget(), screen);
        QCOMPARE(screen->editRow(), 0);
        QCOMPARE(amount->text(), QString("175"));
        harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Food?");
        // The heading click ends the edit, and the scripted Yes saves Food's line as 175.
        QTest::mouseClick(screen->columnLabel(4), Qt::LeftButton);
        QVERIFY(harness().readTable("budget.txt").contains("2|3|2004|1|175"));
    }
};

QTEST_MAIN(tst_BudgetScreen)
#include "tst_budgetscreen.moc"
