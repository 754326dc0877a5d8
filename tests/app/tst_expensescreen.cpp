// SPDX-License-Identifier: MIT
// Qt's headers come first: moc cannot parse the standard library's concepts when it meets them before Qt's own.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "budget/cExpense.h"
#include "change/ChangePath.h"
#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "screens/GridTable.h"
#include "screens/fExpense.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Data rows put "Yes: " or "No: " in front of this question, which pairs it with the answer the
// scripted prompt gives. Rows "tomorrow, no" and "tomorrow, yes" differ only in that prefix, and
// only the Yes row stores a line.
const QString FutureQuestion =
    "Your are trying to post a transaction for a future date, are you sure you would like to do this?";
// Expected when an edit moves an expense into another month. The "a year back, same month" row and
// movingBackAYearAsksNoMonthQuestion show that a change of year alone does not raise it.
const QString MonthQuestion = "Are you sure that you want to change the month that this expense is associated with?";

/// Food, Rent and Fun. March 2004 budgets Food and Rent, February and April 2004 only Rent, March 2003 only Food.
/// Two March expenses (one within the past week) and one of February.
void writeFixture(GuiHarness& h)
{
    // Category ids 1 to 3. The expense and budget lines below refer to categories by these ids,
    // not by name.
    h.writeTable("category.txt", {"1|Food", "2|Rent", "3|Fun"});
    // Fields are id|month|year|category|amount. For example, "1|3|2004|1|150" gives Food 150 in
    // March 2004. Five lines exist, so the next budget line the screen adds gets id 6, as in
    // "6|4|2004|1|0".
    h.writeTable("budget.txt",
                 {"1|3|2004|1|150", "2|3|2004|2|800", "3|4|2004|2|800", "4|3|2003|1|100", "5|2|2004|2|800"});
    // Fields are id|M/D/YYYY|category|description|amount. The amount is written without trailing
    // zeros (12.5) but the grid shows it as 12.50. The next expense added gets id 4.
    h.writeTable("expense.txt",
                 {"1|3/2/2004|1|Groceries|12.5", "2|3/10/2004|2|March rent|800", "3|2/9/2004|1|Bakery|30"});
}

/// The visible cells of each row: "03/02/2004|Food|Groceries|12.50".
QStringList rows(const fExpense* screen)
{
    // Takes grid columns 1, 3, 4 and 5, which hold date, category, description and amount. Column
    // 6 is the delete cell that deleteExpense clicks.
    return gridRows(*screen, {1, 3, 4, 5});
}

} // namespace

// Drives the expense screen through its widgets, found by object name, and checks three things
// after each action: the grid, the prompts the harness recorded, and the table files read back
// from disk. Every test writes the fixture itself before opening the screen. The expected default
// date 03/15/2004 shows that the harness runs with 15 March 2004 as today.
class tst_ExpenseScreen : public GuiTestBase
{
    Q_OBJECT

private:
    // Set by open() and by the tests that reopen the screen, and cleared by closeScreen(). child()
    // dereferences it, so it must be set first.
    fExpense* screen = nullptr;

    // Returns null when startActive() gives no main window, so QVERIFY(open()) ends the test
    // before any child lookup uses the pointer.
    fExpense* open()
    {
        Main* main = harness().startActive();
        screen = main ? main->openExpense() : nullptr;
        return screen;
    }
    // Searches every descendant of the screen by object name. It returns null when no widget
    // matches or the type differs.
    template <class T> T* child(const char* name) const { return screen->findChild<T*>(name); }
    // Closes the MDI subwindow that holds the screen. Only the subwindow is closed; the screen
    // widget is not closed directly.
    void closeScreen()
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
        QVERIFY(sub);
        sub->close();
        // Runs any deferred deletion that the close posted now, before the test opens the expense
        // screen again. Screen is then cleared so the stale pointer is not used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen = nullptr;
    }

private slots:
    // March 2004 is shown because today is 03/15/2004. The February bakery expense is left out,
    // and Food sorts before Rent.
    void opensTodaysMonthSortedByCategory()
    {
        writeFixture(harness());
        QVERIFY(open());
        QCOMPARE(screen->windowTitle(), QString("Expenses"));
        QCOMPARE(child<QLabel>("ExpenseTitle")->text(), QString("Expenses for March 2004"));
        QCOMPARE(rows(screen), QStringList({"03/02/2004|Food|Groceries|12.50", "03/10/2004|Rent|March rent|800.00"}));
        QCOMPARE(child<QLineEdit>("NewTrxDate")->text(), QString("03/15/2004"));
        QCOMPARE(child<QLineEdit>("NewTrxDesc")->text(), QString("[Enter Expense Description]"));
        QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
        // Only categories budgeted for the shown month are offered. Fun has no March 2004 budget
        // line, so the list holds Food and Rent.
        QCOMPARE(entries(child<QComboBox>("NewCatDesc")), QStringList({"Food", "Rent"}));
        QCOMPARE(child<QComboBox>("NewCatDesc")->currentIndex(), -1);
        QCOMPARE(screen->monthYear()->currentText(), QString("2004 March"));
        // Rent on 3/10 is five days before today and is listed. Groceries on 3/2 is thirteen days
        // before and is not.
        QVERIFY(recentActivity(harness()).contains("March rent"));
        QVERIFY(!recentActivity(harness()).contains("Groceries"));
    }

    void placeholderIsEmptiedOnEnteringOnly()
    {
        writeFixture(harness());
        QVERIFY(open());
        auto* description = child<QLineEdit>("NewTrxDesc");
        // Tab focus is what clears the placeholder text, so the description is empty before
        // anything is typed.
        description->setFocus(Qt::TabFocusReason);
        QCOMPARE(description->text(), QString());
        QTest::keyClicks(description, "Taxi");
        // Leaving and re-entering the field checks that only the placeholder is wiped on focus-in,
        // not text the user typed.
        child<QLineEdit>("NewTrxAmt")->setFocus(Qt::TabFocusReason);
        description->setFocus(Qt::TabFocusReason);
        QCOMPARE(description->text(), QString("Taxi"));
    }

    // Each row fills the new-expense strip, scripts the prompts in the order they are expected,
    // clicks Add, and then checks expense.txt.
    void addExpense_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("amount");
        // Expected prompts in order. A "Yes: " or "No: " prefix gives the answer chosen for a
        // question.
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("stored"); // the new line of expense.txt; empty when nothing is added

        // Fifty characters is the limit. The "fifty" row is accepted and "fifty-one" is refused.
        // Fifty accented characters are also accepted, so non-ASCII text does not shorten the
        // limit.
        const QString fifty(50, 'x');
        // A zero-padded date is stored as 3/14/2004, and 12.50 is stored as 12.5.
        QTest::newRow("written forms") << "03/14/2004"
                                       << "Food"
                                       << "Lunch"
                                       << "12.50" << QStringList() << "4|3/14/2004|1|Lunch|12.5";
        // A single-digit month and day are accepted, and the grouping comma is dropped: 1,234.56
        // becomes 1234.56. 3/1/2004 is two weeks before today, which is why addExpense expects it
        // missing from recent activity.
        QTest::newRow("short date, grouped amount") << "3/1/2004"
                                                    << "Rent"
                                                    << "Deposit"
                                                    << "1,234.56" << QStringList() << "4|3/1/2004|2|Deposit|1234.56";
        // A negative amount is accepted and stored as typed.
        QTest::newRow("negative amount") << "03/15/2004"
                                         << "Food"
                                         << "Refund"
                                         << "-20" << QStringList() << "4|3/15/2004|1|Refund|-20";
        // This row and the next three show the order of checks: date first, then amount,
        // description and category. Each row fixes the earlier field, so the next failing check's
        // message appears. Here both the date and the amount are bad, yet only the date error is
        // shown.
        QTest::newRow("date first") << "13/45/2004"
                                    << ""
                                    << ""
                                    << "abc" << QStringList{"Date is not in the correct format"} << "";
        // The date is now valid, so the bad amount is reported even though the description and
        // category are empty too.
        QTest::newRow("amount before description") << "03/14/2004"
                                                   << ""
                                                   << ""
                                                   << "abc" << QStringList{"The expense amount must be numeric"} << "";
        // A valid amount with an empty description reports the description before the missing
        // category.
        QTest::newRow("description before category")
            << "03/14/2004"
            << ""
            << ""
            << "5" << QStringList{"The expense description must have a value"} << "";
        QTest::newRow("fifty characters") << "03/14/2004"
                                          << "Food" << fifty << "5" << QStringList() << "4|3/14/2004|1|" + fifty + "|5";
        QTest::newRow("fifty-one characters")
            << "03/14/2004"
            << "Food" << fifty + "y"
            << "5" << QStringList{"The expense description may not be longer then fifty characters"} << "";
        QTest::newRow("fifty accented characters") << "03/14/2004"
                                                   << "Food" << QString(50, QChar(0xE9)) << "5" << QStringList()
                                                   << "4|3/14/2004|1|" + QString(50, QChar(0xE9)) + "|5";
        // With every other field valid, the missing category is the only error left.
        QTest::newRow("no category") << "03/14/2004"
                                     << ""
                                     << "Lunch"
                                     << "5" << QStringList{"Choose a category for the expense."} << "";
        // April 2004 budgets only Rent. The category message shows the name in capitals, and
        // answering No to adding it stores nothing.
        QTest::newRow("category not budgeted in April")
            << "04/01/2004"
            << "Food"
            << "Lunch"
            << "5"
            << QStringList{"FOOD does not exist as a category in the month you indicated this transaction occured.",
                           "No: Add FOOD to the budget for April 2004 and save the expense?"}
            << "";
        QTest::newRow("category added to April's budget")
            << "04/01/2004"
            << "Food"
            << "Lunch"
            << "5"
            << QStringList{"FOOD does not exist as a category in the month you indicated this transaction occured.",
                           "Yes: Add FOOD to the budget for April 2004 and save the expense?", "Yes: " + FutureQuestion}
            << "4|4/1/2004|1|Lunch|5";
        // A month with no budget at all is left to its copy-forward.
        QTest::newRow("category in a month without a budget")
            << "05/01/2004"
            << "Food"
            << "Lunch"
            << "5"
            << QStringList{"FOOD does not exist as a category in the month you indicated this transaction occured."}
            << "";
        // 03/16 is the day after today. Answering No leaves the file unchanged.
        QTest::newRow("tomorrow, no") << "03/16/2004"
                                      << "Food"
                                      << "Lunch"
                                      << "5" << QStringList{"No: " + FutureQuestion} << "";
        QTest::newRow("tomorrow, yes") << "03/16/2004"
                                       << "Food"
                                       << "Lunch"
                                       << "5" << QStringList{"Yes: " + FutureQuestion} << "4|3/16/2004|1|Lunch|5";
        // Character code 1 separates fields in the table files, so a description holding it is
        // refused before anything is written.
        QTest::newRow("field separator")
            << "03/14/2004"
            << "Food" << QString("a") + QChar(1) + "b"
            << "5"
            << QStringList{"The expense description cannot be saved. The text holds the field separator character "
                           "(code 1), which cannot be stored."}
            << "";
        // Each table line is one record, so a line break in the description is refused.
        QTest::newRow("line break") << "03/14/2004"
                                    << "Food"
                                    << "two\nlines"
                                    << "5"
                                    << QStringList{"The expense description cannot be saved. The text holds a line "
                                                   "break, which cannot be stored."}
                                    << "";
        // The message lists the characters that could not be stored after the colon.
        QTest::newRow("character the file cannot hold")
            << "03/14/2004"
            << "Food" << QString::fromUtf8("Tea \u2615") << "5"
            << QStringList{QString::fromUtf8("The expense description cannot be saved. The text holds characters "
                                             "that cannot be stored: \u2615")}
            << "";
    }
    // An empty stored value means the expense must be refused and the screen left as it was.
    // Otherwise, the one new line is compared with stored.
    void addExpense()
    {
        QFETCH(QString, date);
        QFETCH(QString, category);
        QFETCH(QString, description);
        QFETCH(QString, amount);
        QFETCH(QStringList, prompts);
        QFETCH(QString, stored);
        writeFixture(harness());
        QVERIFY(open());
        typeInto(child<QLineEdit>("NewTrxDate"), date);
        auto* categories = child<QComboBox>("NewCatDesc");
        // An empty category name matches no entry, so findText returns -1 and the combo keeps no
        // selection.
        categories->setCurrentIndex(categories->findText(category));
        // Focusing clears the placeholder. Setting the text after the focus keeps the focus-in
        // from wiping the description just set.
        child<QLineEdit>("NewTrxDesc")->setFocus(Qt::TabFocusReason);
        child<QLineEdit>("NewTrxDesc")->setText(description);
        typeInto(child<QLineEdit>("NewTrxAmt"), amount);
        // Answers must be queued before the click, because the prompts come up while Add is being
        // handled.
        expectPrompts(harness(), prompts);
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);

        const QStringList lines = harness().readTable("expense.txt");
        if (stored.isEmpty()) {
            // Nothing was written: the file keeps the three fixture lines and the grid keeps its
            // two March rows.
            QCOMPARE(lines.size(), 3);
            QCOMPARE(screen->grid()->rowCount(), 2);
            QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), amount); // the strip keeps what was typed
            // The first prompt is titled "Validation Error" unless it is a question answered No.
            // Both category-message rows also start with a message, so they are checked here too.
            if (!prompts.isEmpty() && !prompts.first().startsWith("No: ")) {
                QCOMPARE(harness().prompt.prompts().front().title, std::string("Validation Error"));
            }
        } else {
            QCOMPARE(lines.size(), 4);
            QCOMPARE(lines.last(), stored);
            // Field 1 of the stored line is the date. An expense dated "3/..." joins the March
            // grid (2 rows become 3), while an April one does not.
            const bool march = stored.section('|', 1, 1).startsWith("3/");
            QCOMPARE(screen->grid()->rowCount(), march ? 3 : 2);
            // An expense in April came with Food's line in April's budget.
            QCOMPARE(harness().readTable("budget.txt").contains("6|4|2004|1|0"), !march);
            QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
            QCOMPARE(child<QLineEdit>("NewTrxDesc")->text(), QString("[Enter Expense Description]"));
            // After a successful add, the strip is reset and its date goes back to today.
            QCOMPARE(child<QLineEdit>("NewTrxDate")->text(), QString("03/15/2004"));
            // Every added description shows up in recent activity except the 3/1/2004 row, which
            // falls outside the recent period.
            QVERIFY(recentActivity(harness()).contains(description) == (date != "3/1/2004"));
        }
    }

    // Resizing the main window empties the description and amount but keeps the date.
    void resizingEmptiesWhatWasTyped()
    {
        writeFixture(harness());
        QVERIFY(open());
        typeInto(child<QLineEdit>("NewTrxDesc"), "Lunch");
        typeInto(child<QLineEdit>("NewTrxAmt"), "8");
        harness().main().resize(harness().main().size() + QSize(40, 30));
        // QTRY_COMPARE keeps polling until the fields clear, so the test does not depend on when
        // the resize is handled.
        QTRY_COMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
        QCOMPARE(child<QLineEdit>("NewTrxDesc")->text(), QString());
        QCOMPARE(child<QLineEdit>("NewTrxDate")->text(), QString("03/15/2004"));
    }

    // Return in the description or date field adds nothing. Only Return in the amount field saves,
    // and it uses today's date.
    void enterAddsOnlyFromTheAmount()
    {
        writeFixture(harness());
        QVERIFY(open());
        child<QComboBox>("NewCatDesc")->setCurrentIndex(0);
        typeInto(child<QLineEdit>("NewTrxDesc"), "Lunch");
        typeInto(child<QLineEdit>("NewTrxAmt"), "8");
        QTest::keyClick(child<QLineEdit>("NewTrxDesc"), Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>("NewTrxDate"), Qt::Key_Return);
        QCOMPARE(harness().readTable("expense.txt").size(), 3);
        QTest::keyClick(child<QLineEdit>("NewTrxAmt"), Qt::Key_Return);
        QCOMPARE(harness().readTable("expense.txt").last(), QString("4|3/15/2004|1|Lunch|8"));
    }

    void failedSaveKeepsTheStripAndNothingElse()
    {
        writeFixture(harness());
        QVERIFY(open());
        // A folder in the way of the temporary file makes the save fail even for a privileged user.
        QVERIFY(QDir().mkpath(harness().path("DataFiles/expense.txt_TEMP")));
        child<QComboBox>("NewCatDesc")->setCurrentIndex(0);
        typeInto(child<QLineEdit>("NewTrxDesc"), "Lunch");
        typeInto(child<QLineEdit>("NewTrxAmt"), "8");
        // The failed save raises exactly one prompt, and this queued Ok answers it.
        harness().prompt.answer(PromptAnswer::Ok);
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(harness().prompt.prompts().size(), std::size_t(1));
        QVERIFY(harness().prompt.prompts().back().text.starts_with("Changes not saved: "));
        // After the failure the strip still holds what was typed, so the user can retry.
        QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString("8"));

        // The refused expense is not written by the next save either.
        QVERIFY(QDir().rmdir(harness().path("DataFiles/expense.txt_TEMP")));
        // Only the description is retyped. The category and the amount of 8 remain from the
        // refused attempt.
        typeInto(child<QLineEdit>("NewTrxDesc"), "Taxi");
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        const QStringList lines = harness().readTable("expense.txt");
        // One line was added, not two, so the refused Lunch expense was not kept for a later save.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.last().endsWith("|Taxi|8"));
    }

    void changeAmountAndLeave_data()
    {
        // The answer is stored as int and converted back to PromptAnswer in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("editRowAfter");
        QTest::addColumn<QString>("stored");
        // Yes and No end the edit and the click then opens the row clicked.
        QTest::newRow("yes") << int(PromptAnswer::Yes) << "15.00" << 1 << "1|3/2/2004|1|Groceries|15";
        QTest::newRow("no") << int(PromptAnswer::No) << "12.50" << 1 << "1|3/2/2004|1|Groceries|12.5";
        QTest::newRow("cancel") << int(PromptAnswer::Cancel) << "12.50" << 0 << "1|3/2/2004|1|Groceries|12.5";
    }
    void changeAmountAndLeave()
    {
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(int, editRowAfter);
        QFETCH(QString, stored);
        writeFixture(harness());
        QVERIFY(open());
        // Clicking the amount cell of row 0 opens the edit overlay with that row's values.
        clickCell(screen, 0, 5);
        QCOMPARE(screen->editRow(), 0);
        QCOMPARE(child<QLineEdit>("TrxDate")->text(), QString("03/02/2004"));
        QCOMPARE(child<QComboBox>("CatDesc")->currentText(), QString("Food"));
        QCOMPARE(child<QLineEdit>("TrxDesc")->text(), QString("Groceries"));
        auto* amount = child<QLineEdit>("TrxAmt");
        QCOMPARE(amount->text(), QString("12.50"));
        QVERIFY(amount->isVisible());
        typeInto(amount, "15");
        harness().prompt.answer(PromptAnswer(answer), "Would you like to save your changes to Groceries?");
        // Clicking another row while the edit has changes raises the save question before the
        // click takes effect.
        clickCell(screen, 1, 4);
        QCOMPARE(harness().prompt.prompts().back().title, std::string("Save Changes"));
        QCOMPARE(harness().prompt.prompts().back().buttons, PromptButtons::YesNoCancel);
        QCOMPARE(screen->grid()->cellText(0, 5), shown);
        QCOMPARE(screen->editRow(), editRowAfter);
        QVERIFY(harness().readTable("expense.txt").contains(stored));
    }

    // Retyping the same values in another form (3/2/2004 for 03/02/2004, 12.5 for 12.50) counts as
    // no change. So leaving asks nothing and the edit moves to row 1.
    void unchangedRowClosesWithoutQuestion()
    {
        writeFixture(harness());
        QVERIFY(open());
        clickCell(screen, 0, 1);
        typeInto(child<QLineEdit>("TrxDate"), "3/2/2004");
        typeInto(child<QLineEdit>("TrxAmt"), "12.5");
        clickCell(screen, 1, 1);
        QCOMPARE(screen->editRow(), 1);
        QVERIFY(harness().prompt.prompts().empty());
    }

    void editIsCheckedBeforeSaving_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("stored"); // Rent's line afterwards
        QTest::addColumn<QStringList>("shown");
        // Every row first answers Yes to the save question. The checks then run before anything is
        // written.
        const QString save = "Yes: Would you like to save your changes to March rent?";
        const QString food = "03/02/2004|Food|Groceries|12.50";
        const QString rent = "03/10/2004|Rent|March rent|800.00";
        const QString kept = "2|3/10/2004|2|March rent|800";
        // A cleared amount fails the numeric check, so Rent's line stays unchanged.
        QTest::newRow("cleared amount") << "03/10/2004"
                                        << "" << QStringList{save, "The expense amount must be numeric"} << kept
                                        << QStringList{food, rent};
        // Moving Rent to February raises the month question. Answering No keeps the line and the
        // grid as they were.
        QTest::newRow("into February, no")
            << "02/10/2004"
            << "800.00" << QStringList{save, "No: " + MonthQuestion} << kept << QStringList{food, rent};
        // February 2004 budgets Rent, so no category question is asked. Once saved, the expense
        // leaves the March grid and only Food remains.
        QTest::newRow("into February, yes") << "02/10/2004"
                                            << "800.00" << QStringList{save, "Yes: " + MonthQuestion}
                                            << "2|2/10/2004|2|March rent|800" << QStringList{food};
        // 04/02 is after today, so the future question comes before the month question, and No to
        // the month question stops the save.
        QTest::newRow("into April, the future first")
            << "04/02/2004"
            << "800.00" << QStringList{save, "Yes: " + FutureQuestion, "No: " + MonthQuestion} << kept
            << QStringList{food, rent};
        // March 2003 budgets only Food. Moving Rent there raises the missing-category question
        // instead of the month question, since the month number is unchanged.
        QTest::newRow("a year back, same month") << "03/10/2003"
                                                 << "800.00"
                                                 << QStringList{save,
                                                                "RENT does not exist as a category in the "
                                                                "month you indicated this transaction occured.",
                                                                "No: Add RENT to the budget for March 2003 and "
                                                                "save the expense?"}
                                                 << kept << QStringList{food, rent};
    }
    // Opens Rent's row for editing, then leaves it by clicking the amount heading.
    void editIsCheckedBeforeSaving()
    {
        QFETCH(QString, date);
        QFETCH(QString, amount);
        QFETCH(QStringList, prompts);
        QFETCH(QString, stored);
        QFETCH(QStringList, shown);
        writeFixture(harness());
        QVERIFY(open());
        clickCell(screen, 1, 1);
        typeInto(child<QLineEdit>("TrxDate"), date);
        typeInto(child<QLineEdit>("TrxAmt"), amount);
        expectPrompts(harness(), prompts);
        // A heading click raises the save question just as a row click does.
        QTest::mouseClick(screen->columnLabel(5), Qt::LeftButton);
        QVERIFY(harness().readTable("expense.txt").contains(stored));
        QCOMPARE(rows(screen), shown);
        // The edit is saved only when Rent's line changed. Then the overlay closes (editRow -1).
        // Otherwise it stays on row 1 and remains visible.
        const bool saved = stored != "2|3/10/2004|2|March rent|800";
        QCOMPARE(screen->editRow(), saved ? -1 : 1);
        QCOMPARE(child<QLineEdit>("TrxDate")->isVisible(), !saved);
    }

    // Moving Groceries to 3/2/2003 keeps month 3, and Food is budgeted in March 2003. So the only
    // question is the save, and the row leaves the 2004 grid.
    void movingBackAYearAsksNoMonthQuestion()
    {
        writeFixture(harness());
        QVERIFY(open());
        clickCell(screen, 0, 1);
        typeInto(child<QLineEdit>("TrxDate"), "03/02/2003");
        harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Groceries?");
        clickCell(screen, 1, 4);
        QVERIFY(harness().readTable("expense.txt").contains("1|3/2/2003|1|Groceries|12.5"));
        QCOMPARE(rows(screen), QStringList({"03/10/2004|Rent|March rent|800.00"}));
    }

    void changeCategoryAndDescription()
    {
        writeFixture(harness());
        QVERIFY(open());
        clickCell(screen, 0, 3);
        child<QComboBox>("CatDesc")->setCurrentIndex(child<QComboBox>("CatDesc")->findText("Rent"));
        typeInto(child<QLineEdit>("TrxDesc"), "Key copy");
        // The save question names the new description, not the stored one.
        harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Key copy?");
        // The heading click both triggers the save and sorts by category in descending order,
        // which the sort order string confirms.
        QTest::mouseClick(screen->columnLabel(3), Qt::LeftButton); // Category descending
        QVERIFY(harness().readTable("expense.txt").contains("1|3/2/2004|2|Key copy|12.5"));
        QCOMPARE(screen->sortOrder(), QString("CatDesc Desc"));
        QCOMPARE(screen->grid()->cellText(0, 4), QString("Key copy"));
    }

    // An expense in Fun, which March does not budget, still appears in the grid under its category
    // name.
    void unbudgetedCategoryIsShownAndCanBeBudgetedWithTheEdit()
    {
        writeFixture(harness());
        harness().writeTable("expense.txt", {"1|3/2/2004|1|Groceries|12.5", "2|3/10/2004|3|Cinema|9"});
        QVERIFY(open());
        QCOMPARE(rows(screen), QStringList({"03/02/2004|Food|Groceries|12.50", "03/10/2004|Fun|Cinema|9.00"}));
        // Keyboard path: Return on the grid's current cell opens that row for editing, and Return
        // in the amount field saves.
        screen->grid()->setFocus();
        screen->grid()->setCurrentCell(1, 5);
        QTest::keyClick(screen->grid(), Qt::Key_Return);
        QCOMPARE(screen->editRow(), 1);
        QCOMPARE(child<QComboBox>("CatDesc")->currentText(), QString("Fun"));
        typeInto(child<QLineEdit>("TrxAmt"), "10");
        expectPrompts(harness(), {"FUN does not exist as a category in the month you indicated this transaction "
                                  "occured.",
                                  "Yes: Add FUN to the budget for March 2004 and save the expense?"});
        QTest::keyClick(child<QLineEdit>("TrxAmt"), Qt::Key_Return);
        QCOMPARE(screen->editRow(), -1);
        QVERIFY(harness().readTable("expense.txt").contains("2|3/10/2004|3|Cinema|10"));
        QVERIFY(harness().readTable("budget.txt").contains("6|3|2004|3|0"));

        // The line and the edit are one step.
        QVERIFY(harness().app().changes->undo().ok());
        QVERIFY(harness().readTable("expense.txt").contains("2|3/10/2004|3|Cinema|9"));
        QVERIFY(!harness().readTable("budget.txt").contains("6|3|2004|3|0"));
    }

    // Cancel keeps the overlay open, and the heading click does not re-sort: Food still comes
    // first, as in the default category order.
    void cancelKeepsTheOverlayAndIgnoresTheHeading()
    {
        writeFixture(harness());
        QVERIFY(open());
        clickCell(screen, 0, 5);
        typeInto(child<QLineEdit>("TrxAmt"), "99");
        harness().prompt.answer(PromptAnswer::Cancel, "Would you like to save your changes to Groceries?");
        QTest::mouseClick(screen->columnLabel(3), Qt::LeftButton);
        QCOMPARE(rows(screen).first(), QString("03/02/2004|Food|Groceries|12.50"));
        QCOMPARE(screen->editRow(), 0);
        QVERIFY(child<QLineEdit>("TrxAmt")->isVisible());
        QCOMPARE(child<QLineEdit>("TrxAmt")->text(), QString("99"));
        saveScreenshot(harness().main().window(), "expense-edit");
    }

    // The file also holds the February line the grid does not show. 2 lines after Yes leaves 1
    // grid row, and 3 after No leaves 2.
    void deleteExpense_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("linesLeft");
        QTest::newRow("yes") << int(PromptAnswer::Yes) << 2;
        QTest::newRow("no") << int(PromptAnswer::No) << 3;
    }
    void deleteExpense()
    {
        QFETCH(int, answer);
        QFETCH(int, linesLeft);
        writeFixture(harness());
        QVERIFY(open());
        harness().prompt.answer(PromptAnswer(answer),
                                "Are you sure you would like to delete the expense for March rent");
        // Column 6 is the delete cell, and clicking it asks a Yes/No question titled "Delete
        // Expense".
        clickCell(screen, 1, 6);
        QCOMPARE(harness().prompt.prompts().back().title, std::string("Delete Expense"));
        QCOMPARE(harness().prompt.prompts().back().buttons, PromptButtons::YesNo);
        QCOMPARE(harness().readTable("expense.txt").size(), linesLeft);
        QCOMPARE(screen->grid()->rowCount(), linesLeft - 1);
        QCOMPARE(recentActivity(harness()).contains("March rent"), linesLeft == 3);
        // Deleting or declining never leaves a row in edit.
        QCOMPARE(screen->editRow(), -1);
    }

    // The whole-year view lists all three 2004 expenses, including February's bakery line, and
    // only lets the user look.
    void wholeYearIsReadOnly()
    {
        writeFixture(harness());
        QVERIFY(open());
        choosePeriod(screen, "2004 Overall");
        QCOMPARE(child<QLabel>("ExpenseTitle")->text(), QString("Expenses for  2004"));
        QCOMPARE(screen->grid()->rowCount(), 3);
        QCOMPARE(child<QLineEdit>("NewTrxDate")->text(), QString());
        QCOMPARE(child<QLineEdit>("NewTrxAmt")->text(), QString());
        QCOMPARE(child<QLineEdit>("NewTrxDesc")->text(), QString("[Enter Expense Description]"));
        QCOMPARE(child<QComboBox>("NewCatDesc")->currentIndex(), -1);
        // Every field of the strip is disabled in this view, but the Add button stays enabled.
        for (const char* name : {"NewTrxDate", "NewCatDesc", "NewTrxDesc", "NewTrxAmt"}) {
            QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
        }
        QVERIFY(child<QPushButton>("Add")->isEnabled());
        saveScreenshot(harness().main().window(), "expense-year");
        // Neither the amount nor the delete click opens anything: editRow stays -1 and the overlay
        // stays hidden.
        clickCell(screen, 0, 5);
        clickCell(screen, 1, 6);
        QCOMPARE(screen->editRow(), -1);
        QVERIFY(!child<QLineEdit>("TrxAmt")->isVisible());
        // With the date left empty, Add only raises the date-format error and writes nothing.
        harness().prompt.answer(PromptAnswer::Ok, "Date is not in the correct format");
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        QCOMPARE(harness().readTable("expense.txt").size(), 3);

        // Returning to a single month enables the strip again and restores today's date.
        choosePeriod(screen, "2004 March");
        QVERIFY(child<QLineEdit>("NewTrxDate")->isEnabled());
        QCOMPARE(child<QLineEdit>("NewTrxDate")->text(), QString("03/15/2004"));
        QCOMPARE(screen->grid()->rowCount(), 2);
    }

    // In the second row, only January 2004 is budgeted. So February has no budget to copy into
    // March, and the message explains the copy-forward.
    void monthWithoutCategoriesWarnsAtEveryActivation_data()
    {
        QTest::addColumn<QStringList>("budget");
        QTest::addColumn<QString>("message");
        QTest::newRow("no budget at all")
            << QStringList()
            << "In order to add a new expense you need to add categories to your budget on the "
               "budget screen.";
        QTest::newRow("nothing to copy from")
            << QStringList{"1|1|2004|1|150"}
            << "Your budget has not yet been set up for this month.  Each month, your budget from the previous month "
               "is copied over.  Because the month prior to this one has not yet been set up there is no data "
               "available.";
    }
    void monthWithoutCategoriesWarnsAtEveryActivation()
    {
        QFETCH(QStringList, budget);
        QFETCH(QString, message);
        writeFixture(harness());
        harness().writeTable("budget.txt", budget);
        harness().prompt.answer(PromptAnswer::Ok, message.toStdString());
        // The warning comes up while the screen opens, so its Ok answer is queued first.
        QVERIFY(open());
        QCOMPARE(harness().prompt.prompts().size(), std::size_t(1));
        QCOMPARE(harness().prompt.prompts().back().title, std::string());
        QVERIFY(child<QComboBox>("NewCatDesc")->isEnabled());
        // The category combo stays enabled but empty.
        QCOMPARE(child<QComboBox>("NewCatDesc")->count(), 0);

        // Switching to the budget screen and back warns again, which the count of 2 prompts
        // confirms.
        harness().main().openBudget();
        harness().prompt.answer(PromptAnswer::Ok, message.toStdString());
        harness().main().openExpense();
        QCOMPARE(harness().prompt.prompts().size(), std::size_t(2));
    }

    // Reactivating the screen keeps the open edit and its typed 99, while the strip shows its
    // placeholder.
    void reopeningRefreshesAndKeepsAnOpenEdit()
    {
        writeFixture(harness());
        QVERIFY(open());
        clickCell(screen, 1, 5);
        typeInto(child<QLineEdit>("TrxAmt"), "99");
        harness().main().openBudget();
        harness().main().openExpense();
        QCOMPARE(screen->editRow(), 1);
        QVERIFY(child<QLineEdit>("TrxAmt")->isVisible());
        QCOMPARE(child<QLineEdit>("TrxAmt")->text(), QString("99"));
        QCOMPARE(child<QLineEdit>("NewTrxDesc")->text(), QString("[Enter Expense Description]"));
    }

    // Opening the screen again reads the expense table only when its file changed, and then shows what the file
    // holds now, even when the change kept the file's size.
    void reopeningReadsTheTableOnlyWhenItsFileChanged()
    {
        writeFixture(harness());
        QVERIFY(open());
        // The record view's address is kept to check that a reload happens in place rather than by
        // swapping objects.
        const RecordView* table = &harness().app().gExpense->table().rs();
        const std::uint64_t loaded = table->Identity();
        closeScreen();
        QVERIFY((screen = harness().main().openExpense()));
        // The file is untouched, so the identity is the same and nothing was reread.
        QCOMPARE(harness().app().gExpense->table().rs().Identity(), loaded);
        QCOMPARE(rows(screen), QStringList({"03/02/2004|Food|Groceries|12.50", "03/10/2004|Rent|March rent|800.00"}));

        closeScreen();
        // 12.5 becomes 12.7 and "rent" becomes "rant". Each change swaps one character for
        // another, so the file keeps its size.
        harness().writeTable("expense.txt",
                             {"1|3/2/2004|1|Groceries|12.7", "2|3/10/2004|2|March rant|800", "3|2/9/2004|1|Bakery|30"});
        QVERIFY((screen = harness().main().openExpense()));
        // The same record view object now holds the new data under a new identity.
        QCOMPARE(&harness().app().gExpense->table().rs(), table);
        QVERIFY(harness().app().gExpense->table().rs().Identity() != loaded);
        QCOMPARE(rows(screen), QStringList({"03/02/2004|Food|Groceries|12.70", "03/10/2004|Rent|March rant|800.00"}));
    }

    // The disk refuses the expense file for a while: whatever the user tried is neither in the grid nor in the
    // file, the message says what failed and that nothing changed, and the next save writes only its own change.
    void failedChangesLeaveNothingBehind_data() { addFailedChangeRows(); }
    // Each data row names one change to attempt: "add", "edit" or anything else, which deletes.
    void failedChangesLeaveNothingBehind()
    {
        QFETCH(QString, change);
        writeFixture(harness());
        QVERIFY(open());
        const QStringList before = harness().readTable("expense.txt");
        const QStringList shown = rows(screen);
        // The returned reason appears in the expected messages. After an add it follows "Changes
        // not saved: ", and edit and delete show it alone.
        const std::string why = refuseSaves(harness(), "expense.txt");
        if (change == "add") {
            child<QComboBox>("NewCatDesc")->setCurrentIndex(0);
            typeInto(child<QLineEdit>("NewTrxDesc"), "Lunch");
            typeInto(child<QLineEdit>("NewTrxAmt"), "8");
            harness().prompt.answer(PromptAnswer::Ok, "Changes not saved: " + why);
            QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        } else if (change == "edit") {
            clickCell(screen, 0, 5);
            typeInto(child<QLineEdit>("TrxAmt"), "99");
            harness().prompt.answer(PromptAnswer::Yes, "Would you like to save your changes to Groceries?");
            harness().prompt.answer(PromptAnswer::Ok, why);
            clickCell(screen, 1, 4);
            QCOMPARE(screen->editRow(), 0); // a failed save keeps the edit open
            // The second try answers No, which drops the edit so the click can move on.
            harness().prompt.answer(PromptAnswer::No, "Would you like to save your changes to Groceries?");
            clickCell(screen, 1, 4);
            QVERIFY(screen->editRow() != 0);
        } else {
            harness().prompt.answer(PromptAnswer::Yes,
                                    "Are you sure you would like to delete the expense for March rent");
            harness().prompt.answer(PromptAnswer::Ok, why);
            clickCell(screen, 1, 6);
        }
        // The file and the grid both match what they held before the refused change.
        QCOMPARE(harness().readTable("expense.txt"), before);
        QCOMPARE(rows(screen), shown);

        // The harness stops refusing the file here; the final add expects its save to succeed.
        harness().files.failPath({});
        // In the edit case the last click opened row 1, so the edit is closed before the strip is
        // used.
        screen->closeEdit();
        child<QComboBox>("NewCatDesc")->setCurrentIndex(0);
        typeInto(child<QLineEdit>("NewTrxDesc"), "Taxi");
        typeInto(child<QLineEdit>("NewTrxAmt"), "5");
        QTest::mouseClick(child<QPushButton>("Add"), Qt::LeftButton);
        // Only the Taxi line, with id 4, is added, so nothing from the refused change was kept.
        QCOMPARE(harness().readTable("expense.txt"), before + QStringList{"4|3/15/2004|1|Taxi|5"});
    }
};

// QTEST_MAIN supplies main(), creating the application and running each private slot above as a
// test function.
QTEST_MAIN(tst_ExpenseScreen)
#include "tst_expensescreen.moc"
