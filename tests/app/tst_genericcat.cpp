// SPDX-License-Identifier: MIT
// Qt's headers come first: moc cannot parse the standard library's concepts when it meets them before Qt's own.
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "budget/cBudget.h"
#include "change/ChangePath.h"
#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "screens/GridTable.h"
#include "screens/fBudget.h"
#include "screens/fDueItems.h"
#include "screens/fGenericCat.h"

using namespace pursekin;
using namespace pursekin::test;

namespace {

constexpr int Food = 5;
constexpr int Rent = 12;

/// Deletes the windows closed so far.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_GenericCat : public GuiTestBase
{
    Q_OBJECT

private:
    QPointer<fGenericCat> screen;

    /// Starts the program as it starts for real: an empty month opens the set-up screen.
    bool start()
    {
        Main& main = harness().start();
        main.show();
        if (!QTest::qWaitForWindowActive(&main) || !main.completeStartUp()) {
            return false;
        }
        screen = main.findChild<fGenericCat*>();
        return screen != nullptr;
    }
    /// Ticks row i by clicking its check box and types the amount into its box.
    void tick(int i, const QString& amount = {})
    {
        clickBox(i);
        QTest::keyClicks(screen->amountBox(i), amount);
    }
    /// Clicks on the box itself (a click beyond a short caption does not toggle it).
    void clickBox(int i)
    {
        QCheckBox* box = screen->categoryBox(i);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    }
    void create() { QTest::mouseClick(screen->findChild<QPushButton*>("Add"), Qt::LeftButton); }
    /// A budget line of 2004 saved outside the screen, as the budget screen or the year view saves one.
    void addLine(int month, const std::string& category, const char* amount)
    {
        cBudget& budget = *harness().app().gBudget;
        budget.AddNew();
        budget.setMnth(static_cast<std::int16_t>(month));
        budget.setYr(2004);
        budget.setCatDesc(category);
        budget.setAmount(*Money::parse(amount));
        QVERIFY2(budget.Save(), budget.ErrDesc().c_str());
    }
    /// The offer to start from an earlier budget; empty when none is made.
    QString offer() const
    {
        const auto* copy = screen->findChild<QPushButton*>("CopyLatest");
        return copy ? copy->text() : QString();
    }
    QStringList budgetRows()
    {
        QStringList rows;
        const auto* budget = harness().main().findChild<fBudget*>();
        for (int row = 0; budget && row < budget->grid()->rowCount(); ++row) {
            rows << budget->grid()->cellText(row, 4) + "|" + budget->grid()->cellText(row, 5);
        }
        return rows;
    }

private slots:
    // The budget file cannot be written: no line is budgeted, the message says why, and the screen stays with what
    // the user chose so that Create can be tried again once the disk works.
    void aFailedSaveBudgetsNothingAndKeepsTheChoice()
    {
        QVERIFY(start());
        tick(Food, "250");
        tick(Rent, "800");
        harness().prompt.answer(PromptAnswer::Ok, refuseSaves(harness(), "budget.txt"));
        create();
        settle();
        QVERIFY(screen);
        QCOMPARE(harness().readTable("budget.txt"), QStringList());
        QCOMPARE(screen->amountBox(Food)->text(), QString("250.00"));

        harness().files.failPath({});
        create();
        settle();
        QVERIFY(!screen);
        QCOMPARE(harness().readTable("budget.txt"), QStringList({"1|3|2004|1|250", "2|3|2004|2|800"}));
        QCOMPARE(budgetRows(), QStringList({"Food|250.00", "Rent|800.00"}));
    }

    void firstUseCreatesTheTickedLines()
    {
        QVERIFY(start());
        QCOMPARE(screen->windowTitle(), QString("Set up Budget"));
        QCOMPARE(screen->categoryBox(0)->text(), QString("Cable"));
        QCOMPARE(screen->categoryBox(14)->text(), QString("Water"));
        tick(Food, "250");
        tick(Rent, "800");
        saveScreenshot(&harness().main(), "genericcat");
        QVERIFY(!screen->findChild<QPushButton*>("CopyLatest"));
        create();
        settle();
        QVERIFY(!screen);
        QCOMPARE(harness().readTable("category.txt"), QStringList({"1|Food", "2|Rent"}));
        QCOMPARE(harness().readTable("budget.txt"), QStringList({"1|3|2004|1|250", "2|3|2004|2|800"}));
        QCOMPARE(budgetRows(), QStringList({"Food|250.00", "Rent|800.00"}));
        // The keys, and a screen reader, go on in the budget screen's add strip.
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("NewCatDesc"));
    }

    // Back after months away: the set-up screen offers the user's own latest budget (not only last month's, which
    // the start copies by itself), and takes it from the keyboard as one step.
    void aReturningUserStartsFromTheLatestBudget()
    {
        harness().writeTable("category.txt", {"1|Rent", "2|Food", "3|Savings"});
        harness().writeTable("budget.txt", {"1|6|2003|3|10", "2|11|2003|1|700", "3|11|2003|2|250"});
        QVERIFY(start());
        auto* copy = screen->findChild<QPushButton*>("CopyLatest");
        QVERIFY(copy);
        QCOMPARE(copy->text(), QString("Start from the Budget of November 2003"));
        copy->setFocus(Qt::TabFocusReason);
        QTest::keyClick(copy, Qt::Key_Space);
        settle();
        QVERIFY(!screen);
        QCOMPARE(harness().readTable("budget.txt"), QStringList({"1|6|2003|3|10", "2|11|2003|1|700", "3|11|2003|2|250",
                                                                 "4|3|2004|2|250", "5|3|2004|1|700"}));
        QCOMPARE(budgetRows(), QStringList({"Food|250.00", "Rent|700.00"}));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("NewCatDesc"));
        QVERIFY(harness().app().changes->undo().ok());
        QCOMPARE(harness().readTable("budget.txt").size(), 3);
    }

    // A returning user with rent due since: the budget is offered first, with the focus on the offer, and what is
    // due opens once the month has its budget.
    void theBudgetComesBeforeWhatIsDue()
    {
        harness().writeTable("category.txt", {"1|Rent", "2|Food"});
        harness().writeTable("budget.txt", {"1|11|2003|1|700", "2|11|2003|2|250"});
        harness().writeTable("recurring.txt", {"1|Expense|1|Rent|700|1|Months|1|11/1/2003|12/31/2700|0|11/1/2003"});
        QVERIFY(start());
        Main& main = harness().main();
        QVERIFY(!main.findChild<fDueItems*>());
        auto* copy = screen->findChild<QPushButton*>("CopyLatest");
        QVERIFY(copy);
        QTRY_COMPARE(QApplication::focusWidget(), copy);
        QTest::keyClick(copy, Qt::Key_Space);
        settle();
        QVERIFY(!screen);
        QTRY_VERIFY(main.findChild<fDueItems*>());
        auto* due = main.findChild<fDueItems*>();
        QCOMPARE(due->list()->topLevelItemCount(), 4); // December to March

        // January's rent skipped with December's (February has no budget either), March's posted from the keys.
        due->list()->setFocus();
        QTest::keyClick(due->list(), Qt::Key_Home);
        QTest::keyClick(due->list(), Qt::Key_Down);
        harness().prompt.answer(PromptAnswer::Yes, "Skip this row and the 1 earlier one of Rent still due without "
                                                   "posting? Undo brings them back.");
        QVERIFY(tabTo("cmdSkipDue", 20));
        press(Qt::Key_Space);
        settle();
        QCOMPARE(due->list()->topLevelItemCount(), 2);
        harness().prompt.answer(PromptAnswer::Ok, "1 row was left unticked and stay due: post them when you can, or "
                                                  "choose Skip to pass over them.");
        QVERIFY(tabTo("cmdPostDue", 20));
        press(Qt::Key_Space);
        settle();
        QCOMPARE(harness().readTable("expense.txt"), QStringList({"1|3/1/2004|1|Rent|700"}));
        QCOMPARE(due->list()->topLevelItemCount(), 1); // February's, left unticked, stays due
    }

    // While it is open the screen follows the budget, whichever window changes it: the offer names the latest
    // earlier budget, a line of this month shows (the screen then only informs), and Undo empties the month again.
    // What the user is choosing stays as long as the month has no lines.
    void followsTheBudgetWhileOpen()
    {
        harness().writeTable("category.txt", {"1|Rent", "2|Food"});
        harness().writeTable("budget.txt", {"1|11|2003|1|700"});
        QVERIFY(start());
        QCOMPARE(offer(), QString("Start from the Budget of November 2003"));
        tick(Rent, "650"); // the user's choice, which stays while the month has no lines

        // Last month's budget, made meanwhile: offered, and not copied into this month by the screen itself.
        addLine(2, "Food", "90");
        QCOMPARE(offer(), QString("Start from the Budget of November 2003")); // once the action has finished
        letRefreshRun();
        QCOMPARE(offer(), QString("Start from the Budget of February 2004"));
        QCOMPARE(harness().readTable("budget.txt"), QStringList({"1|11|2003|1|700", "2|2|2004|2|90"}));
        QVERIFY(screen->categoryBox(Rent)->isChecked());
        QCOMPARE(screen->amountBox(Rent)->text(), QString("650"));
        QCOMPARE(screen->findChild<QPushButton*>("Add")->text(), QString("Create Budget"));

        addLine(3, "Food", "250.5");
        letRefreshRun();
        QVERIFY(screen->categoryBox(Food)->isChecked());
        QCOMPARE(screen->amountBox(Food)->text(), QString("250.5"));
        QVERIFY(screen->amountBox(Food)->isEnabled());
        QVERIFY(!screen->categoryBox(Rent)->isChecked());
        QVERIFY(!screen->amountBox(Rent)->isEnabled());
        QCOMPARE(screen->findChild<QPushButton*>("Add")->text(), QString("Update"));
        QCOMPARE(offer(), QString());

        QVERIFY(harness().app().changes->undo().ok());
        letRefreshRun();
        QVERIFY(!screen->categoryBox(Food)->isChecked());
        QCOMPARE(screen->amountBox(Food)->text(), QString());
        QCOMPARE(screen->findChild<QPushButton*>("Add")->text(), QString("Create Budget"));
        QCOMPARE(offer(), QString("Start from the Budget of February 2004"));

        // The offer made after the screen opened takes the user's click like the one made with it.
        QPushButton* copy = screen->findChild<QPushButton*>("CopyLatest");
        QVERIFY(copy->isVisible());
        QTest::mouseClick(copy, Qt::LeftButton);
        settle();
        QVERIFY(!screen);
        QCOMPARE(budgetRows(), QStringList({"Food|90.00"}));
    }

    // Closed after a change was announced and before the screen refreshed: nothing runs on the closed screen.
    void closedBeforeItsRefreshItRefreshesNothing()
    {
        harness().writeTable("category.txt", {"1|Rent"});
        harness().writeTable("budget.txt", {"1|11|2003|1|700"});
        QVERIFY(start());
        addLine(2, "Rent", "650");
        screen->parentWidget()->close();
        settle();
        QVERIFY(!screen);
        letRefreshRun();
        QVERIFY(!harness().main().findChild<fGenericCat*>());
    }

    void tickingEnablesTheAmount()
    {
        QVERIFY(start());
        QLineEdit* amount = screen->amountBox(Rent);
        QVERIFY(!amount->isEnabled());
        tick(Rent, "12");
        QVERIFY(amount->isEnabled());
        QVERIFY(amount->hasFocus());
        QCOMPARE(amount->text(), QString("12"));
        clickBox(Rent);
        QVERIFY(!amount->isEnabled());
        QCOMPARE(amount->text(), QString());
    }

    void leavingTheAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("complains");
        QTest::newRow("whole number") << QString("12") << QString("12.00") << false;
        QTest::newRow("grouped") << QString("1,234.5") << QString("1234.50") << false;
        QTest::newRow("negative") << QString("-5") << QString("-5.00") << false;
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("letters") << QString("abc") << QString("abc") << true;
    }
    void leavingTheAmount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, complains);
        QVERIFY(start());
        if (complains) {
            harness().prompt.answer(PromptAnswer::Ok, "Amount must contain only numbers and decimal places");
        }
        tick(Food, typed);
        QTest::keyClick(screen->amountBox(Food), Qt::Key_Tab);
        QVERIFY(!screen->amountBox(Food)->hasFocus());
        QCOMPARE(screen->amountBox(Food)->text(), shown);
        if (complains) {
            QCOMPARE(harness().prompt.prompts().back().title, std::string());
        }
    }

    void faultsStopTheCreation_data()
    {
        QTest::addColumn<QString>("foodAmount");
        QTest::addColumn<QString>("rentAmount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focused");
        QTest::addColumn<bool>("complainsOnLeaving");
        QTest::newRow("empty") << QString() << QString("800") << QString("You must enter the amount budgeted for Food")
                               << Food << false;
        QTest::newRow("not a number") << QString("12") << QString("abc")
                                      << QString("Non-numeric amound entered for Rent") << Rent << true;
        QTest::newRow("negative") << QString("-1") << QString("800")
                                  << QString("The budgeted amount must be zero or larger for Food") << Food << false;
        QTest::newRow("first of two") << QString("abc") << QString() << QString("Non-numeric amound entered for Food")
                                      << Food << true;
    }
    void faultsStopTheCreation()
    {
        QFETCH(QString, foodAmount);
        QFETCH(QString, rentAmount);
        QFETCH(QString, message);
        QFETCH(int, focused);
        QFETCH(bool, complainsOnLeaving);
        QVERIFY(start());
        if (complainsOnLeaving) {
            harness().prompt.answer(PromptAnswer::Ok, "Amount must contain only numbers and decimal places");
        }
        tick(Food, foodAmount);
        tick(Rent, rentAmount);
        harness().prompt.answer(PromptAnswer::Ok, message.toStdString());
        create();
        QCOMPARE(harness().prompt.prompts().back().title, std::string("Error"));
        QVERIFY(screen->amountBox(focused)->hasFocus());
        QVERIFY(harness().readTable("budget.txt").isEmpty());
        QVERIFY(screen->isVisible());
    }

    void nothingTicked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(PromptAnswer::No);
        QTest::newRow("yes") << int(PromptAnswer::Yes);
    }
    void nothingTicked()
    {
        QFETCH(int, answer);
        QVERIFY(start());
        harness().prompt.answer(PromptAnswer(answer),
                                "You have not yet selected any categories, are you sure you'd like to continue?");
        create();
        settle();
        QCOMPARE(harness().prompt.prompts().back().title, std::string("Warning"));
        QVERIFY(harness().readTable("budget.txt").isEmpty());
        const bool yes = PromptAnswer(answer) == PromptAnswer::Yes;
        QCOMPARE(screen.isNull(), yes);
        QCOMPARE(harness().main().findChild<fBudget*>() != nullptr, yes);
    }

    void zeroIsAcceptedAndKnownCategoriesAreReused()
    {
        harness().writeTable("category.txt", {"1|Rent", "2|Food"});
        harness().writeTable("budget.txt", {"1|1|2004|1|700"});
        QVERIFY(start());
        tick(Food, "0");
        create();
        QCOMPARE(harness().readTable("category.txt"), QStringList({"1|Rent", "2|Food"}));
        QCOMPARE(harness().readTable("budget.txt"), QStringList({"1|1|2004|1|700", "2|3|2004|2|0"}));
    }

    void aMonthWithLinesOnlyShowsThem()
    {
        harness().writeTable("category.txt", {"1|FOOD", "2|Savings"});
        harness().writeTable("budget.txt", {"1|3|2004|1|250.5", "2|3|2004|2|100"});
        Main& main = harness().start();
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        screen = main.openGenericCat();
        QVERIFY(screen->categoryBox(Food)->isChecked());
        QCOMPARE(screen->amountBox(Food)->text(), QString("250.5"));
        QVERIFY(screen->amountBox(Food)->isEnabled());
        QVERIFY(!screen->categoryBox(Rent)->isChecked());
        auto* button = screen->findChild<QPushButton*>("Add");
        QCOMPARE(button->text(), QString("Update"));
        create();
        QVERIFY(screen->isVisible());
        QCOMPARE(harness().readTable("budget.txt").size(), 2);
        QVERIFY(harness().prompt.prompts().empty());
    }
};

QTEST_MAIN(tst_GenericCat)
#include "tst_genericcat.moc"
