// SPDX-License-Identifier: MIT
// Qt before the project headers: moc reads this file too and needs the Qt configuration seen first.
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "screens/fBudget.h"
#include "screens/fExpense.h"
#include "screens/fIncome.h"
#include "shell/QtPrompt.h"
#include "shell/Startup.h"
#include "shell/Ui.h"
#include "shell/fAgreement.h"

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Prompt texts that the scripted answers are tied to; the CR LF pair between the two lines is part
// of the expected text.
const std::string InitError = "Error Number: -2147219990\r\nError Description: Initialization File Error!";
const std::string AgreementRefusal = "You must agree with the end user agreement before using the application.";

/// Answers the agreement screen whenever it is shown: clicks the named button, or closes the window when the
/// name is empty. Counts how often the screen came up.
class AgreementWatcher : public QObject
{
public:
    // The filter is installed on the application, so it sees the Show events of every object,
    // including dialogs created later.
    explicit AgreementWatcher(QString button) : button_(std::move(button)) { qApp->installEventFilter(this); }
    // Read by the tests to check how many times the agreement screen appeared.
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<fAgreement*>(watched);
        // Every other object and event passes through untouched.
        if (dialog && event->type() == QEvent::Show) {
            ++shown;
            // The zero-delay timer runs the answer only after the show has finished and the
            // dialog's own event loop is running. With dialog as the context, the call is dropped
            // if the dialog is destroyed first.
            QTimer::singleShot(0, dialog, [this, dialog] {
                saveScreenshot(dialog, "agreement");
                if (button_.isEmpty()) {
                    dialog->close();
                } else {
                    // The button is found by its object name, as given by the test row.
                    QTest::mouseClick(dialog->findChild<QPushButton*>(button_), Qt::LeftButton);
                }
            });
        }
        // Returning false lets the Show event reach the dialog as usual.
        return false;
    }

private:
    QString button_;
};

/// A budget for March 2004, so start-up has no reason to open the set-up screen.
void writeMarchBudget(GuiHarness& h)
{
    // Table rows are written with '|' between fields; the budget row holds month 3 and year 2004
    // as its second and third fields.
    h.writeTable("category.txt", {"1|Food"});
    h.writeTable("budget.txt", {"1|3|2004|1|250"});
}

// Builds the settings lines with the agreement line placed right after the section header; an
// empty argument leaves the agreement key out.
QStringList settingsWith(const QString& agreementLine)
{
    QStringList lines{"[Variables]", "MAIN_COLOR=8279087", "FONT_COLOR=16777215", "FONT_SIZE=10",
                      "FONT_NAME=DejaVu Sans"};
    if (!agreementLine.isEmpty()) {
        // Index 1 puts the line directly under "[Variables]".
        lines.insert(1, agreementLine);
    }
    return lines;
}

} // namespace

class tst_Shell : public GuiTestBase
{
    Q_OBJECT
private slots:
    void agreement_data();
    void agreement();
    void noSettingsFile();
    void fontFallback_data();
    void fontFallback();
    void mainWindowStyle();
    void minimumSizeAndRecentBoxHeight();
    void recentActivity_data();
    void recentActivity();
    void commandFocus();
    void openingScreens_data();
    void openingScreens();
    void setUpScreenAtStart_data();
    void setUpScreenAtStart();
    void startsWithADamagedTable_data();
    void startsWithADamagedTable();
    void returnGivesTheSafeAnswer_data();
    void returnGivesTheSafeAnswer();
};

void tst_Shell::agreement_data()
{
    // Each row gives the agreement line to start with, the button to press, and the expected
    // number of showings, whether start-up succeeds, and the line left in the file.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("button"); // empty: the window is closed
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("written"); // the agreement line the settings file holds afterwards

    // An earlier acceptance skips the screen and leaves the line exactly as written.
    QTest::newRow("accepted before") << "AGREEMENT=1"
                                     << "Command1" << 0 << true << "AGREEMENT=1";
    // Once asked, the answer is written back as "Agreement=" in this letter case, replacing the
    // uppercase key.
    QTest::newRow("refused before, now agreed") << "AGREEMENT=0"
                                                << "Command1" << 1 << true << "Agreement=1";
    QTest::newRow("never asked, agreed") << ""
                                         << "Command1" << 1 << true << "Agreement=1";
    // Refusing also writes the answer back, as "Agreement=0".
    QTest::newRow("refused") << "AGREEMENT=0"
                             << "Command2" << 1 << false << "Agreement=0";
    // Closing the window without answering writes nothing, so the original line stays.
    QTest::newRow("window closed") << "AGREEMENT=0"
                                   << "" << 1 << false << "AGREEMENT=0";
}

void tst_Shell::agreement()
{
    QFETCH(QString, setting);
    QFETCH(QString, button);
    QFETCH(int, shown);
    QFETCH(bool, started);
    QFETCH(QString, written);

    GuiHarness& h = harness();
    writeMarchBudget(h);
    h.writeSettings(settingsWith(setting));
    // Without an agreement line, the scripted Ok is queued for the initialization error prompt.
    if (setting.isEmpty()) {
        h.prompt.answer(PromptAnswer::Ok, InitError);
    }
    if (!started) {
        // A refused start ends with the refusal prompt, which is answered Ok as well.
        h.prompt.answer(PromptAnswer::Ok, AgreementRefusal);
    }
    Main& main = h.start();
    main.ApplyMainWindowStyle();
    // The watcher is created after start() and before completeStartUp(), which is where the
    // agreement screen is expected to appear.
    AgreementWatcher watcher(button);

    QCOMPARE(main.completeStartUp(), started);
    QCOMPARE(watcher.shown, shown);
    QCOMPARE(h.app().AgreementAccepted, started);
    // The settings file uses CR LF line ends; on failure the whole file is printed.
    QVERIFY2(h.readSettings().contains(written + "\r\n"), qPrintable(h.readSettings()));
    // Started, the keys go to the first of the main window's commands rather than to nothing.
    QCOMPARE(main.focusWidget() ? main.focusWidget()->objectName() : QString(),
             started ? QString("Main_Command_0") : QString());
    if (!started) {
        QCOMPARE(h.prompt.prompts().back().title, std::string()); // the program's own title
        // A refused start opens no screen and leaves the main window hidden.
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
        QVERIFY(!main.isVisible());
    }
}

void tst_Shell::noSettingsFile()
{
    GuiHarness& h = harness();
    writeMarchBudget(h);
    // Deleting appdat.dat leaves start-up with no settings at all.
    QFile::remove(h.path("DataFiles/appdat.dat"));
    // One Ok is queued for each of the five initialization prompts that the test expects.
    for (int i = 0; i < 5; ++i) {
        h.prompt.answer(PromptAnswer::Ok, InitError);
    }
    Main& main = h.start();
    // Exactly five prompts must be shown, each one critical, titled "Initialization File Error",
    // and offering Ok only.
    QCOMPARE(h.prompt.prompts().size(), std::size_t{5});
    for (const RecordedPrompt& box : h.prompt.prompts()) {
        QCOMPARE(box.title, std::string("Initialization File Error"));
        QCOMPARE(box.icon, PromptIcon::Critical);
        QCOMPARE(box.buttons, PromptButtons::Ok);
    }
    // Without settings the stored font falls back to Arial and the stored size stays 0.
    QCOMPARE(h.app().gFontName, std::string("Arial"));
    QCOMPARE(h.app().gFontSize, std::int16_t{0});

    // A missing size means the usual 10 points rather than an unreadable panel.
    main.ApplyMainWindowStyle();
    QCOMPARE(main.findChild<QLabel*>("Main_Label_0")->font().pointSizeF(), 10.0);
    QCOMPARE(main.findChild<QPlainTextEdit*>("rtbRecent")->font().pointSizeF(), 10.0);

    // Agreeing creates the settings file with just the answer.
    AgreementWatcher watcher("Command1");
    QVERIFY(main.completeStartUp());
    // The new file holds the header and the answer only, with CR LF line ends.
    QCOMPARE(h.readSettings(), QString("[Variables]\r\nAgreement=1\r\n"));
}

void tst_Shell::fontFallback_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // The row data depends on the fonts installed on the machine running the test.
    const QStringList families = QFontDatabase::families();
    // Picks the first installed family with an uppercase letter, skipping names that contain a
    // bracket, so that lowercasing it gives a different string.
    const auto mixedCase = std::find_if(families.begin(), families.end(),
                                        [](const QString& f) { return f.toLower() != f && !f.contains('['); });
    // The _data slot stops here when no such family exists.
    QVERIFY(mixedCase != families.end());
    QTest::newRow("installed") << *mixedCase << *mixedCase;
    // A name matching only when case is ignored is not accepted and falls back to Arial.
    QTest::newRow("installed, other letter case") << mixedCase->toLower() << "Arial";
    QTest::newRow("times new roman") << "times new roman"
                                     << "Arial";
    QTest::newRow("not installed") << "No Such Typeface"
                                   << "Arial";
}

void tst_Shell::fontFallback()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    GuiHarness& h = harness();
    h.writeSettings(
        {"[Variables]", "AGREEMENT=1", "MAIN_COLOR=0", "FONT_COLOR=0", "FONT_SIZE=10", "FONT_NAME=" + name});
    Main& main = h.start();
    // Both the stored name and the font actually applied to a button must show the fallback.
    QCOMPARE(qs(h.app().gFontName), expected);
    main.ApplyMainWindowStyle();
    QCOMPARE(main.findChild<QPushButton*>("Main_Command_0")->font().family(), expected);
}

void tst_Shell::mainWindowStyle()
{
    GuiHarness& h = harness();
    writeMarchBudget(h);
    h.writeTable("expense.txt", {"1|3/15/2004|1|Groceries|12.5", "2|3/12/2004|1|Bakery|4.25"});
    h.writeTable("income.txt", {"1|3/15/2004|Pay|1200"});
    // Red text in 12 points.
    h.writeSettings({"[Variables]", "AGREEMENT=1", "MAIN_COLOR=8279087", "FONT_COLOR=255", "FONT_SIZE=12",
                     "FONT_NAME=DejaVu Sans"});
    Main& main = h.start();
    main.ApplyMainWindowStyle();

    QCOMPARE(main.windowTitle(), QString("Pursekin Personal Budget Software Version 1.2"));
    const QColor red(255, 0, 0);
    // The button colour of the application palette; labels and side strips are expected to use it
    // as their background.
    const QColor face = QApplication::palette().color(QPalette::Button);

    auto* title = main.findChild<QLabel*>("Label1");
    QCOMPARE(title->text(), QString("Pursekin"));
    // The title uses 20.25 points while the section labels and buttons follow FONT_SIZE (12 here).
    QCOMPARE(title->font().pointSizeF(), 20.25);
    QCOMPARE(title->font().family(), QString("DejaVu Sans"));
    QCOMPARE(title->palette().color(QPalette::WindowText), red);
    QCOMPARE(main.findChild<QWidget*>("Line")->palette().color(QPalette::Window), red);

    const QStringList labels{"Tools", "Graphs", "Recent Activity"};
    for (int i = 0; i < labels.size(); ++i) {
        auto* label = main.findChild<QLabel*>(QStringLiteral("Main_Label_%1").arg(i));
        QCOMPARE(label->text(), labels[i]);
        // Section labels are bold, and the commands are not bold until one of them takes the
        // focus.
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pointSizeF(), 12.0);
        QCOMPARE(label->palette().color(QPalette::WindowText), red);
        QCOMPARE(label->palette().color(QPalette::Window), face);
    }
    const QStringList commands{"Add Expense", "Add Income", "View Budget", "Income vs Expenses"};
    for (int i = 0; i < commands.size(); ++i) {
        auto* button = main.findChild<QPushButton*>(QStringLiteral("Main_Command_%1").arg(i));
        QCOMPARE(button->text(), commands[i]);
        QCOMPARE(button->font().pointSizeF(), 12.0);
        QVERIFY(!button->font().bold());
    }
    for (const char* strip : {"TopBar", "BottomBar", "LeftSideBar", "RightSideBar"}) {
        QCOMPARE(main.findChild<QWidget*>(strip)->palette().color(QPalette::Window), face);
    }

    // The settings are rewritten with FONT_COLOR=0 and re-read, and the window is restyled, so the
    // screenshot shows the default look.
    h.writeSettings(
        {"[Variables]", "AGREEMENT=1", "MAIN_COLOR=8279087", "FONT_COLOR=0", "FONT_SIZE=10", "FONT_NAME=DejaVu Sans"});
    h.app().readSettings();
    main.ApplyMainWindowStyle();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    saveScreenshot(&main, "main-window");
}

void tst_Shell::minimumSizeAndRecentBoxHeight()
{
    GuiHarness& h = harness();
    Main& main = h.start();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // 5000 by 5000 twips is below the minimum size, so the window is expected to settle at 6000 by
    // 8000 twips.
    main.resize(twipsToPixels(5000), twipsToPixels(5000));
    // QTRY_COMPARE polls, because the window system applies the resize asynchronously.
    QTRY_COMPARE(main.size(), QSize(twipsToPixels(6000), twipsToPixels(8000)));

    // The recent-activity box follows the window down to the bottom of the left panel.
    for (int height : {8000, 11000}) {
        main.resize(twipsToPixels(9000), twipsToPixels(height));
        auto* panel = main.findChild<QWidget*>("LeftSideBar");
        auto* box = main.findChild<QWidget*>("rtbRecent");
        // geometry().bottom() is y + height - 1, so this checks that the box reaches the last
        // pixel row of the panel at both heights while its top stays at 4320 twips.
        QTRY_COMPARE(box->geometry().bottom(), panel->height() - 1);
        QCOMPARE(box->y(), twipsToPixels(4320));
    }
}

void tst_Shell::recentActivity_data()
{
    // Rows for expense.txt and income.txt in the test's '|' form, and the exact text expected in
    // the recent-activity box.
    QTest::addColumn<QStringList>("expenses");
    QTest::addColumn<QStringList>("income");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing") << QStringList{} << QStringList{} << "No transaction posted for the past week";
    // A 3/7/2004 entry falls outside the one-week window, while 3/8/2004 in the last row falls
    // inside it.
    QTest::newRow("only older than a week")
        << QStringList{"1|3/7/2004|1|Old|5"} << QStringList{} << "No transaction posted for the past week";
    QTest::newRow("one expense") << QStringList{"1|3/15/2004|1|Groceries|12.5"} << QStringList{}
                                 << "3/15/2004\nGroceries\n$12.50\n\n";
    // Entries from both tables are merged newest first, with 3/20 ahead of 3/15. On the shared
    // date 3/15 the income comes before the expense. Each entry is its date, its description and
    // its amount with two decimals, followed by an empty line.
    QTest::newRow("both tables, newest first")
        << QStringList{"1|3/15/2004|1|Rent|100", "2|3/8/2004|1|Week ago|1", "3|3/7/2004|1|Too old|2"}
        << QStringList{"1|3/15/2004|Pay|0.5", "2|3/20/2004|Bonus|7"}
        << "3/20/2004\nBonus\n$7.00\n\n3/15/2004\nPay\n$0.50\n\n3/15/2004\nRent\n$100.00\n\n"
           "3/8/2004\nWeek ago\n$1.00\n\n";
}

void tst_Shell::recentActivity()
{
    QFETCH(QStringList, expenses);
    QFETCH(QStringList, income);
    QFETCH(QString, expected);

    GuiHarness& h = harness();
    writeMarchBudget(h);
    h.writeTable("expense.txt", expenses);
    h.writeTable("income.txt", income);
    Main& main = h.start();
    main.ApplyMainWindowStyle();
    auto* box = main.findChild<QPlainTextEdit*>("rtbRecent");
    // The box is read-only, so its text can only come from the loaded tables.
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->toPlainText(), expected);
}

void tst_Shell::commandFocus()
{
    GuiHarness& h = harness();
    Main& main = h.start();
    main.ApplyMainWindowStyle();
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    auto* addExpense = main.findChild<QPushButton*>("Main_Command_0");
    auto* addIncome = main.findChild<QPushButton*>("Main_Command_1");

    // Focus makes a command bold and takes the bold away from the others.
    addIncome->setFocus();
    QTRY_VERIFY(addIncome->hasFocus());
    QVERIFY(addIncome->font().bold());
    QVERIFY(!addExpense->font().bold());

    // The recent-activity box passes the focus on to "Add Expense" at once.
    main.findChild<QPlainTextEdit*>("rtbRecent")->setFocus();
    QTRY_VERIFY(addExpense->hasFocus());
    QVERIFY(addExpense->font().bold());
    QVERIFY(!addIncome->font().bold());

    // Restyling keeps the focused button bold.
    main.ApplyMainWindowStyle();
    // ApplyMainWindowStyle must not reset the focus highlight it finds.
    QVERIFY(addExpense->font().bold());
}

void tst_Shell::openingScreens_data()
{
    // Object name of either a left-panel button or a QAction; the test looks for a button first.
    QTest::addColumn<QString>("trigger"); // a button of the left panel or a menu item
    QTest::addColumn<QString>("screen");
    // Whether the opened screen's sub-window is expected to be maximized.
    QTest::addColumn<bool>("maximized");

    QTest::newRow("Add Expense") << "Main_Command_0"
                                 << "fExpense" << true;
    QTest::newRow("Add Income") << "Main_Command_1"
                                << "fIncome" << true;
    QTest::newRow("View Budget") << "Main_Command_2"
                                 << "fBudget" << true;
    QTest::newRow("Income vs Expenses") << "Main_Command_3"
                                        << "fChartGrid" << false;
    QTest::newRow("Tools, Budget") << "mnuBudget"
                                   << "fBudget" << true;
    QTest::newRow("Tools, Expenses") << "mnuExpenses"
                                     << "fExpense" << true;
    QTest::newRow("Tools, Income") << "mnuIncome"
                                   << "fIncome" << true;
    QTest::newRow("File, Options") << "mnuOptions"
                                   << "fOption" << false;
}

void tst_Shell::openingScreens()
{
    QFETCH(QString, trigger);
    QFETCH(QString, screen);
    QFETCH(bool, maximized);

    GuiHarness& h = harness();
    writeMarchBudget(h);
    Main& main = h.start();
    main.ApplyMainWindowStyle();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Opening an entry screen a second time activates the one already open.
    for (int run = 0; run < 2; ++run) {
        if (auto* button = main.findChild<QPushButton*>(trigger)) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            main.findChild<QAction*>(trigger)->trigger();
        }
    }
    const QList<QMdiSubWindow*> children = main.mdiArea()->subWindowList();
    // Two triggers must still leave exactly one sub-window, showing the expected screen and
    // active.
    QCOMPARE(children.size(), 1);
    QMdiSubWindow* sub = children.front();
    QCOMPARE(sub->widget()->objectName(), screen);
    QCOMPARE(main.mdiArea()->activeSubWindow(), sub);
    QCOMPARE(sub->isMaximized(), maximized);
}

void tst_Shell::setUpScreenAtStart_data()
{
    // Initial budget rows, whether the set-up screen opens, and how many March 2004 lines
    // budget.txt holds afterwards.
    QTest::addColumn<QStringList>("budget");
    QTest::addColumn<bool>("setUpShown");
    QTest::addColumn<int>("marchLines");

    QTest::newRow("no budget at all") << QStringList{} << true << 0;
    // A February budget alone is copied forward into one March line, and the set-up screen stays
    // closed.
    QTest::newRow("February copied forward") << QStringList{"1|2|2004|1|250"} << false << 1;
    QTest::newRow("March already there") << QStringList{"1|3|2004|1|250"} << false << 1;
}

void tst_Shell::setUpScreenAtStart()
{
    QFETCH(QStringList, budget);
    QFETCH(bool, setUpShown);
    QFETCH(int, marchLines);

    // The harness is restarted with today set to 2004-03-01, which makes March 2004 the current
    // month.
    GuiHarness& h = restartHarness(Date::fromYmd(2004, 3, 1));
    h.writeTable("category.txt", {"1|Food"});
    h.writeTable("budget.txt", budget);
    Main& main = h.start();
    main.ApplyMainWindowStyle();
    QVERIFY(main.completeStartUp());

    const QList<QMdiSubWindow*> children = main.mdiArea()->subWindowList();
    // Only the "no budget at all" row may open a screen, and it must be fGenericCat.
    QCOMPARE(children.size(), setUpShown ? 1 : 0);
    if (setUpShown) {
        QCOMPARE(children.front()->widget()->objectName(), QString("fGenericCat"));
    }
    const QStringList lines = h.readTable("budget.txt");
    // Counts the lines whose second and third fields are 3 and 2004, that is, budget lines for
    // March 2004.
    QCOMPARE(lines.filter(QRegularExpression("^\\d+\\|3\\|2004\\|")).size(), marchLines);
}

// A missing or damaged table file on the real start-up path: Pursekin starts and names the file (and the line),
// the screens that need a table without its format say so instead of opening, the others open, and the damaged
// file is never written.
void tst_Shell::startsWithADamagedTable_data()
{
    QTest::addColumn<QString>("file");
    // A non-empty value is written over the file as raw bytes, with 0x01 between fields and CR LF
    // line ends.
    QTest::addColumn<QByteArray>("bytes"); // empty: the file is deleted
    QTest::addColumn<QString>("named");
    QTest::addColumn<QStringList>("refused"); // the entry screens that must not open

    // The second field, where a date belongs, holds "not a date".
    const QByteArray damagedLine("2\x01"
                                 "not a date\x01"
                                 "1\x01"
                                 "Bread\x01"
                                 "3\r\n");
    // A missing format file names the file and keeps the listed entry screens closed; the other
    // screens still open.
    QTest::newRow("expense format missing") << "expense_format.txt" << QByteArray()
                                            << "expense_format.txt does not exist" << QStringList{"budget", "expense"};
    QTest::newRow("budget format missing") << "budget_format.txt" << QByteArray() << "budget_format.txt does not exist"
                                           << QStringList{"budget", "expense", "income"};
    QTest::newRow("category format missing")
        << "category_format.txt" << QByteArray() << "category_format.txt does not exist"
        << QStringList{"budget", "expense"};
    QTest::newRow("income format missing")
        << "income_format.txt" << QByteArray() << "income_format.txt does not exist" << QStringList{"income"};
    // A damaged data line names the file and the line number, but every entry screen still opens.
    QTest::newRow("expense line damaged") << "expense.txt"
                                          << QByteArray("1\x01"
                                                        "3/2/2004\x01"
                                                        "1\x01"
                                                        "Lunch\x01"
                                                        "12.5\r\n") +
                                                 damagedLine
                                          << "expense.txt, line 2" << QStringList{};
    QTest::newRow("budget line damaged") << "budget.txt"
                                         << QByteArray("1\x01"
                                                       "3\x01"
                                                       "2004\x01"
                                                       "1\x01"
                                                       "250\r\n2\x01"
                                                       "3\x01"
                                                       "x\x01"
                                                       "1\x01"
                                                       "5\r\n")
                                         << "budget.txt, line 2" << QStringList{};
}

void tst_Shell::startsWithADamagedTable()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    QFETCH(QStringList, refused);

    GuiHarness& h = harness();
    writeMarchBudget(h);
    h.writeTable("expense.txt", {"1|3/2/2004|1|Lunch|12.5"});
    h.writeTable("income.txt", {"1|3/1/2004|Pay|1500"});
    QFile damaged(h.path("DataFiles/" + file));
    if (bytes.isEmpty()) {
        // QVERIFY on remove() also proves that the file existed to begin with.
        QVERIFY(damaged.remove());
    } else {
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(bytes);
        damaged.close();
    }

    // One Ok is queued for the start-up message about the damaged or missing file.
    h.prompt.answer(PromptAnswer::Ok);
    // openMainWindow() is called directly here, rather than h.start(), so the start-up path under
    // test is exercised.
    const std::unique_ptr<Main> window = openMainWindow(h.context(), h.dialogs);
    QVERIFY(window);
    QVERIFY(!h.prompt.prompts().empty());
    // The first prompt must name the file, plus the line for a damaged line.
    QVERIFY2(QString::fromStdString(h.prompt.prompts().front().text).contains(named),
             h.prompt.prompts().front().text.c_str());

    // For a refused screen, an Ok is queued for its refusal message. The open must then return
    // null and add exactly one prompt that starts with "The " and the screen's name. An allowed
    // screen must open and return non-null.
    const auto opens = [&](const QString& screen, auto open) {
        if (refused.contains(screen)) {
            h.prompt.answer(PromptAnswer::Ok);
        }
        const std::size_t asked = h.prompt.prompts().size();
        QWidget* opened = open();
        QCOMPARE(opened == nullptr, refused.contains(screen));
        if (!opened) {
            QCOMPARE(h.prompt.prompts().size(), asked + 1);
            QVERIFY(QString::fromStdString(h.prompt.prompts().back().text).startsWith("The " + screen));
        }
    };
    opens("budget", [&] { return static_cast<QWidget*>(window->openBudget()); });
    opens("expense", [&] { return static_cast<QWidget*>(window->openExpense()); });
    opens("income", [&] { return static_cast<QWidget*>(window->openIncome()); });
    // After all the opening attempts, the damaged file must still hold exactly the bytes written.
    if (!bytes.isEmpty()) {
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QCOMPARE(damaged.readAll(), bytes);
    }
}

void tst_Shell::returnGivesTheSafeAnswer_data()
{
    // Button set and expected answer as ints, so that QTest can store them without registering the
    // enum types.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    // Return must pick the answer that leaves things unchanged: No for a Yes/No question, Cancel
    // when Cancel is offered.
    QTest::newRow("a delete: No") << int(PromptButtons::YesNo) << int(PromptAnswer::No);
    QTest::newRow("save changes: Cancel, back to the edit")
        << int(PromptButtons::YesNoCancel) << int(PromptAnswer::Cancel);
    QTest::newRow("a message: Ok") << int(PromptButtons::Ok) << int(PromptAnswer::Ok);
}

void tst_Shell::returnGivesTheSafeAnswer()
{
    QFETCH(int, buttons);
    QFETCH(int, answer);
    // The real message box, answered with Return as a hurried user would.
    QtPromptService prompt;
    // The zero-delay timer fires once show() has opened the modal box and entered its event loop,
    // so the active modal widget is that box.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(qobject_cast<QMessageBox*>(box));
        QTest::keyClick(box, Qt::Key_Return);
    });
    // show() blocks until the box is answered, here by the Return key sent from the timer.
    const PromptAnswer given = prompt.show("Are you sure you would like to delete the expense for Lunch", "Delete",
                                           static_cast<PromptButtons>(buttons), PromptIcon::Question);
    QCOMPARE(int(given), answer);
}

QTEST_MAIN(tst_Shell)
#include "tst_shell.moc"
