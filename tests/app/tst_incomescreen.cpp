// SPDX-License-Identifier: MIT
// Qt's headers come first: moc cannot parse the standard library's concepts when it meets them before Qt's own.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "screens/GridTable.h"
#include "screens/fIncome.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

// The text the new-description box holds whenever it is empty. The tests expect it after the
// screen opens, after a successful add and after a resize.
const QString Placeholder = "[Enter Income Description]";
// Asked when the new date is later than today. Today is 03/15/2004, as the default NewTrxDate
// shows, so the "tomorrow" rows use 03/16/2004. In the prompt lists it carries a "Yes: " or "No: "
// prefix for the answer given.
const QString FutureQuestion =
    "Your are trying to post a transaction for a future date, are you sure you would like to do this?";
// Asked when an edit moves an income out of the month on screen. The edit table expects it for
// 03/12 to 02/12, and not for 3/12/2003.
const QString MonthQuestion = "Are you sure that you want to change the month that this Income is associated with?";

/// Two March incomes (one within the past week, listed after the older one) and one of February; a March budget so
/// that the month selector lists the months.
void writeFixture(GuiHarness& h)
{
    h.writeTable("category.txt", {"1|Food"});
    h.writeTable("budget.txt", {"1|2|2004|1|150", "2|3|2004|1|150"});
    // Each income line is id|date|description|amount, with the date written without leading zeros.
    // Gift (3/12) is three days before 03/15 and comes later in the file, yet shows after Salary
    // (3/1). The February Salary stays off the March view. New lines get id 4.
    h.writeTable("income.txt", {"1|3/12/2004|Gift|50", "2|3/1/2004|Salary|2000", "3|2/1/2004|Salary|1900"});
}

/// The visible cells of each row: "03/01/2004|Salary|2000.00".
QStringList rows(const fIncome* screen)
{
    // Joins columns 1 to 3 of each grid row with '|'. Column 4 is the delete cell, which
    // clickCell(…, 4) uses, so it is not part of the visible text compared here.
    return gridRows(*screen, {1, 2, 3});
}

} // namespace

// Each slot writes the fixture itself and then opens the screen through open(). All expected dates
// and titles rest on the harness's today being 03/15/2004.
class tst_IncomeScreen : public GuiTestBase
{
    Q_OBJECT

private:
    // Set by open() and null before it. child() dereferences it, so child() is only called after
    // QVERIFY(open()) has passed.
    fIncome* screen = nullptr;

    // Starts the main window active and opens the Income screen. It returns null if the start
    // fails, so QVERIFY(open()) ends the slot before any child lookup.
    fIncome* open()
    {
        Main* main = harness().startActive();
        screen = main ? main->openIncome() : nullptr;
        return screen;
    }
    // Finds a descendant of the screen by object name and type. It gives null when no such widget
    // exists.
    template <class T> T* child(const char* name) const { return screen->findChild<T*>(name); }

private slots:
    // The screen opens on today's month, March 2004, in ascending date order. Amounts show with
    // two decimals, and the February income is left out.
    void opensTodaysMonthOldestFirst()
    {
        writeFixture(harness());
        QVERIFY(open());
        QCOMPARE(screen->windowTitle(), QString("Income"));
        QCOMPARE(child<QLabel>("IncomeTitle")->text(), QString("Income for March 2004"));
        QCOMPARE(rows(screen), QStringList({"03/01/2004|Salary|2000.00", "03/12/2004|Gift|50.00"}));
        QCOMPARE(child<QLineEdit>("NewTrxDate")->text(), QString("03/15/2004"));
        QCOMPARE(child<QLineEdit>("NewTrxDesc")->text(), Placeholder);
        QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
        // Exactly one combo box: no category selector sits beside the month selector.
        QVERIFY(screen->findChildren<QComboBox*>().size() == 1); // the month selector; income has no category
        // Gift, dated three days before today, appears in the main window's recent activity.
        QVERIFY(recentActivity(harness()).contains("Gift"));
    }

    // In "prompts", entries with a "Yes: " or "No: " prefix are questions answered that way; the
    // others are messages expected in order. "stored" is the line expected last in income.txt.
    void addIncome_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("stored"); // the new line of income.txt; empty when nothing is added

        // A description exactly at the fifty-character limit; one more character goes over it.
        const QString fifty(50, 'x');
        // "12.50" is stored as 12.5 and "03/14/2004" as 3/14/2004, so the file keeps neither
        // trailing zeros nor leading zeros.
        QTest::newRow("written forms") << "03/14/2004"
                                       << "Bonus"
                                       << "12.50" << QStringList() << "4|3/14/2004|Bonus|12.5";
        // The grouping comma is accepted and dropped: "1,234.56" becomes 1234.56.
        QTest::newRow("short date, grouped amount") << "3/9/2004"
                                                    << "Bonus"
                                                    << "1,234.56" << QStringList() << "4|3/9/2004|Bonus|1234.56";
        // Date, description and amount are all bad here, yet only the date message comes. The
        // checks therefore run date first and stop at the first failure.
        QTest::newRow("date first") << "2004-03-14"
                                    << ""
                                    << "abc" << QStringList{"Date is not in the correct format"} << "";
        // With both the description and the amount bad, only the amount message comes, so the
        // amount is checked before the description.
        QTest::newRow("amount before description") << "03/14/2004"
                                                   << ""
                                                   << "abc" << QStringList{"The Income amount must be numeric"} << "";
        QTest::newRow("empty description") << "03/14/2004"
                                           << ""
                                           << "5" << QStringList{"The Income description must have a value"} << "";
        // Fifty characters are stored in full. Fifty-one are refused, so the limit includes fifty.
        QTest::newRow("fifty characters")
            << "03/14/2004" << fifty << "5" << QStringList() << "4|3/14/2004|" + fifty + "|5";
        QTest::newRow("fifty-one characters")
            << "03/14/2004" << fifty + "y"
            << "5" << QStringList{"The Income description may not be longer then fifty characters"} << "";
        // 03/16 is one day after today. Answering No to the future-date question stores nothing,
        // and Yes stores the line as usual.
        QTest::newRow("tomorrow, no") << "03/16/2004"
                                      << "Bonus"
                                      << "5" << QStringList{"No: " + FutureQuestion} << "";
        QTest::newRow("tomorrow, yes") << "03/16/2004"
                                       << "Bonus"
                                       << "5" << QStringList{"Yes: " + FutureQuestion} << "4|3/16/2004|Bonus|5";
        // A CR LF pair in the description is refused with its own message, since each record takes
        // one line of income.txt.
        QTest::newRow("line break") << "03/14/2004"
                                    << "two\r\nlines"
                                    << "5"
                                    << QStringList{"The Income description cannot be saved. The text holds a line "
                                                   "break, which cannot be stored."}
                                    << "";
    }
    // Fills the add strip, registers the expected prompts and presses Return in the amount box. It
    // then checks either that nothing changed or that the add went through and the strip was
    // reset.
    void addIncome()
    {
        QFETCH(QString, date);
        QFETCH(QString, description);
        QFETCH(QString, amount);
        QFETCH(QStringList, prompts);
        QFETCH(QString, stored);
        writeFixture(harness());
        QVERIFY(open());
        typeInto(child<QLineEdit>("NewTrxDate"), date);
        // The description box is focused before setText. The enteringTheDescription… slot shows
        // that entering the box empties the placeholder, and setText puts the text in as given,
        // line break included.
        child<QLineEdit>("NewTrxDesc")->setFocus(Qt::TabFocusReason);
        child<QLineEdit>("NewTrxDesc")->setText(description);
        typeInto(child<QLineEdit>("NewTrxAmt"), amount);
        // Registered before the key press, because the prompts come up while Return is handled.
        expectPrompts(harness(), prompts);
        QTest::keyClick(child<QLineEdit>("NewTrxAmt"), Qt::Key_Return);

        const QStringList lines = harness().readTable("income.txt");
        // Refused: the file still holds the fixture's three lines, and the amount box keeps what
        // was typed so it can be corrected.
        if (stored.isEmpty()) {
            QCOMPARE(lines.size(), 3);
            QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), amount);
        } else {
            // Accepted: the new line is appended with id 4. Every accepted date is in March, so
            // the grid grows from two rows to three, and the strip returns to the placeholder and
            // an empty amount.
            QCOMPARE(lines.last(), stored);
            QCOMPARE(screen->grid()->rowCount(), 3);
            QCOMPARE(child<QLineEdit>("NewTrxDesc")->text(), Placeholder);
            QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
            QVERIFY(recentActivity(harness()).contains(description));
        }
    }

    void wholeYearAllowsEverything()
    {
        writeFixture(harness());
        QVERIFY(open());
        // "2004 Overall" shows every month of the year. The title then has two spaces where a
        // month name would be, and February's Salary becomes the first row.
        choosePeriod(screen, "2004 Overall");
        QCOMPARE(child<QLabel>("IncomeTitle")->text(), QString("Income for  2004"));
        QCOMPARE(rows(screen).first(), QString("02/01/2004|Salary|1900.00"));
        QCOMPARE(child<QLineEdit>("NewTrxDate")->text(), QString("03/15/2004"));
        // Every add field stays enabled for the whole year, and the default date is still today's.
        for (const char* name : {"NewTrxDate", "NewTrxDesc", "NewTrxAmt"}) {
            QVERIFY2(child<QWidget>(name)->isEnabled(), name);
        }

        typeInto(child<QLineEdit>("NewTrxDate"), "01/20/2004");
        typeInto(child<QLineEdit>("NewTrxDesc"), "Refund");
        // A negative amount is accepted. The January date, 01/20, sorts the new row before
        // February's.
        typeInto(child<QLineEdit>("NewTrxAmt"), "-20");
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QVERIFY(harness().readTable("income.txt").contains("4|1/20/2004|Refund|-20"));
        QCOMPARE(rows(screen).first(), QString("01/20/2004|Refund|-20.00"));

        // After the Refund row, row 1 is the 2/1 Salary. Clicking its amount cell (column 3) opens
        // the edit overlay there.
        clickCell(screen, 1, 3);
        QCOMPARE(screen->editRow(), 1);
        QVERIFY(child<QLineEdit>("TrxAmt")->isVisible());
        // The delete question is answered before the click on the delete cell (column 4) of the
        // same row. The 1900 line goes, and four rows drop to three.
        harness().prompt.answer(PromptAnswer::Yes, "Are you sure you would like to delete the Income for Salary");
        clickCell(screen, 1, 4);
        QCOMPARE(harness().prompt.prompts().back().title, std::string("Delete Income"));
        QVERIFY(!harness().readTable("income.txt").contains("3|2/1/2004|Salary|1900"));
        QCOMPARE(screen->grid()->rowCount(), 3);
    }

    void activationLeavesEverythingAsItWas()
    {
        writeFixture(harness());
        QVERIFY(open());
        typeInto(child<QLineEdit>("NewTrxDesc"), "Bonus");
        typeInto(child<QLineEdit>("NewTrxAmt"), "5");
        // Switching to the Budget screen and back must leave the half-typed add strip untouched.
        harness().main().openBudget();
        harness().main().openIncome();
        QCOMPARE(child<QLineEdit>("NewTrxDesc")->text(), QString("Bonus"));
        QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString("5"));
    }

    void resizingPutsThePlaceholderBack()
    {
        writeFixture(harness());
        QVERIFY(open());
        typeInto(child<QLineEdit>("NewTrxDesc"), "Bonus");
        typeInto(child<QLineEdit>("NewTrxAmt"), "5");
        // Grows the main window by 40 by 30 pixels. QTRY_COMPARE waits for the event loop to
        // deliver the resize before the strip is checked.
        harness().main().resize(harness().main().size() + QSize(40, 30));
        QTRY_COMPARE(child<QLineEdit>("NewTrxDesc")->text(), Placeholder);
        QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
    }

    // Each row edits Gift's date and amount and then clicks a column heading to leave the edit.
    // The heading click brings up the save question first.
    void editIsCheckedBeforeSaving_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("stored"); // Gift's line afterwards
        // Every row answers Yes to the save question, so any later refusal comes from a check that
        // runs after it.
        const QString save = "Yes: Would you like to save your changes to Gift?";
        const QString kept = "1|3/12/2004|Gift|50";
        QTest::newRow("amount") << "03/12/2004"
                                << "55" << QStringList{save} << "1|3/12/2004|Gift|55";
        // A blank amount fails the numeric check after Yes, and Gift's line stays as it was.
        QTest::newRow("cleared amount") << "03/12/2004"
                                        << "" << QStringList{save, "The Income amount must be numeric"} << kept;
        // Moving Gift to February asks the month question. No keeps the old line; Yes stores
        // 2/12/2004.
        QTest::newRow("into February, no") << "02/12/2004"
                                           << "50.00" << QStringList{save, "No: " + MonthQuestion} << kept;
        QTest::newRow("into February, yes")
            << "02/12/2004"
            << "50.00" << QStringList{save, "Yes: " + MonthQuestion} << "1|2/12/2004|Gift|50";
        // 3/12/2003 has the same month as the March view, and no month question is expected even
        // though the year changes.
        QTest::newRow("a year back asks nothing") << "3/12/2003"
                                                  << "50" << QStringList{save} << "1|3/12/2003|Gift|50";
    }
    void editIsCheckedBeforeSaving()
    {
        QFETCH(QString, date);
        QFETCH(QString, amount);
        QFETCH(QStringList, prompts);
        QFETCH(QString, stored);
        writeFixture(harness());
        QVERIFY(open());
        // Clicking Gift's description cell (row 1, column 2) opens it in the overlay with its text
        // loaded.
        clickCell(screen, 1, 2);
        QCOMPARE(child<QLineEdit>("TrxDesc")->text(), QString("Gift"));
        typeInto(child<QLineEdit>("TrxDate"), date);
        typeInto(child<QLineEdit>("TrxAmt"), amount);
        expectPrompts(harness(), prompts);
        // Clicking the Description heading (column 3) ends the edit and brings up the expected
        // prompts.
        QTest::mouseClick(screen->columnLabel(3), Qt::LeftButton);
        QVERIFY(harness().readTable("income.txt").contains(stored));
        // A line that differs from the fixture's means the edit was saved. "amount" gives editRow
        // -1 and two rows. "into February, yes" and the 2003 row move Gift out of March 2004,
        // which leaves one row. Rows that are not saved keep the overlay on row 1 with two rows.
        const bool saved = stored != "1|3/12/2004|Gift|50";
        QCOMPARE(screen->editRow(), saved ? -1 : 1);
        QCOMPARE(screen->grid()->rowCount(), saved && !stored.contains("|3/12/2004|") ? 1 : 2);
    }

    void enteringTheDescriptionEndsTheEditThenEmptiesIt()
    {
        writeFixture(harness());
        QVERIFY(open());
        // Opens Salary (row 0) through its amount cell.
        clickCell(screen, 0, 3);
        typeInto(child<QLineEdit>("TrxAmt"), "2100");
        harness().prompt.answer(PromptAnswer::No, "Would you like to save your changes to Salary?");
        // Clicking the add strip's description box during an edit asks the save question. No
        // closes the edit, discards 2100 and empties the box.
        QTest::mouseClick(child<QLineEdit>("NewTrxDesc"), Qt::LeftButton);
        QCOMPARE(screen->editRow(), -1);
        QCOMPARE(child<QLineEdit>("NewTrxDesc")->text(), QString());
        QCOMPARE(rows(screen).first(), QString("03/01/2004|Salary|2000.00"));
    }

    void cancelKeepsTheOverlayAndTheOrder()
    {
        writeFixture(harness());
        QVERIFY(open());
        // Opens Gift (row 1) through its amount cell.
        clickCell(screen, 1, 3);
        typeInto(child<QLineEdit>("TrxAmt"), "75");
        // Cancel at the save question, reached through the Date heading, undoes the heading click.
        // The order stays ascending, and the overlay stays open with 75 still typed.
        harness().prompt.answer(PromptAnswer::Cancel, "Would you like to save your changes to Gift?");
        QTest::mouseClick(screen->columnLabel(1), Qt::LeftButton);
        QCOMPARE(rows(screen), QStringList({"03/01/2004|Salary|2000.00", "03/12/2004|Gift|50.00"}));
        QCOMPARE(screen->editRow(), 1);
        QVERIFY(child<QLineEdit>("TrxAmt")->isVisible());
        QCOMPARE(child<QLineEdit>("TrxAmt")->text(), QString("75"));
        // Keeps a picture of the open edit overlay under the name "income-edit".
        saveScreenshot(harness().main().window(), "income-edit");
    }

    void dateHeadingSortsNewestFirst()
    {
        writeFixture(harness());
        QVERIFY(open());
        // The screen already sorts ascending by date, so clicking the Date heading switches to
        // descending.
        QTest::mouseClick(screen->columnLabel(1), Qt::LeftButton);
        QCOMPARE(screen->sortOrder(), QString("IncDate Desc"));
        QCOMPARE(rows(screen), QStringList({"03/12/2004|Gift|50.00", "03/01/2004|Salary|2000.00"}));
    }

    void deleteAsksWithoutQuestionMark_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("linesLeft");
        // Yes removes Gift's line and leaves two; No leaves all three.
        QTest::newRow("yes") << int(PromptAnswer::Yes) << 2;
        QTest::newRow("no") << int(PromptAnswer::No) << 3;
    }
    void deleteAsksWithoutQuestionMark()
    {
        QFETCH(int, answer);
        QFETCH(int, linesLeft);
        writeFixture(harness());
        QVERIFY(open());
        // The question ends without a question mark, which the expected text must match exactly.
        harness().prompt.answer(PromptAnswer(answer), "Are you sure you would like to delete the Income for Gift");
        clickCell(screen, 1, 4);
        QCOMPARE(harness().prompt.prompts().back().title, std::string("Delete Income"));
        QCOMPARE(harness().readTable("income.txt").size(), linesLeft);
        // Gift stays in recent activity only when it was not deleted.
        QCOMPARE(recentActivity(harness()).contains("Gift"), linesLeft == 3);
    }

    // The disk refuses the income file for a while: whatever the user tried is neither in the grid nor in the
    // file, the message says what failed and that nothing changed, and the next save writes only its own change.
    void failedChangesLeaveNothingBehind_data() { addFailedChangeRows(); }
    // "change" is "add", "edit" or anything else, which is handled as a delete.
    void failedChangesLeaveNothingBehind()
    {
        QFETCH(QString, change);
        writeFixture(harness());
        QVERIFY(open());
        const QStringList before = harness().readTable("income.txt");
        const QStringList shown = rows(screen);
        // Makes saves of income.txt fail and returns the reason text that the messages repeat.
        const std::string why = refuseSaves(harness(), "income.txt");
        if (change == "add") {
            typeInto(child<QLineEdit>("NewTrxDesc"), "Refund");
            typeInto(child<QLineEdit>("NewTrxAmt"), "8");
            // A failed add reports "Changes not saved: " followed by the reason.
            harness().prompt.answer(PromptAnswer::Ok, "Changes not saved: " + why);
            QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        } else if (change == "edit") {
            clickCell(screen, 0, 3);
            typeInto(child<QLineEdit>("TrxAmt"), "99");
            // Built from row 0's description, which is Salary in the fixture.
            const std::string question =
                "Would you like to save your changes to " + rows(screen)[0].split('|')[1].toStdString() + "?";
            harness().prompt.answer(PromptAnswer::Yes, question);
            // After Yes, the reason text is shown. The overlay stays on row 0, and a second
            // heading click answered No closes it without saving.
            harness().prompt.answer(PromptAnswer::Ok, why);
            QTest::mouseClick(screen->columnLabel(2), Qt::LeftButton);
            QCOMPARE(screen->editRow(), 0); // a failed save keeps the edit open
            harness().prompt.answer(PromptAnswer::No, question);
            QTest::mouseClick(screen->columnLabel(2), Qt::LeftButton);
            QCOMPARE(screen->editRow(), -1);
        } else {
            // Deletes row 1, Gift, and expects the reason text after the question.
            harness().prompt.answer(PromptAnswer::Yes, "Are you sure you would like to delete the Income for " +
                                                           shown[1].split('|')[1].toStdString());
            harness().prompt.answer(PromptAnswer::Ok, why);
            clickCell(screen, 1, 4);
        }
        // Whatever failed, income.txt is exactly the fixture again.
        QCOMPARE(harness().readTable("income.txt"), before);
        if (change != "edit") {
            QCOMPARE(rows(screen), shown);
        }

        // Saves work again. The next add writes only its own line, still with id 4, and dated
        // today because the date field was left at its default.
        harness().files.failPath({});
        typeInto(child<QLineEdit>("NewTrxDesc"), "Refund");
        typeInto(child<QLineEdit>("NewTrxAmt"), "5");
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(harness().readTable("income.txt"), before + QStringList{"4|3/15/2004|Refund|5"});
    }
};

QTEST_MAIN(tst_IncomeScreen)
#include "tst_incomescreen.moc"
