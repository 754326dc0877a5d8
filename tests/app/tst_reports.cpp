// SPDX-License-Identifier: MIT
// The report windows: the month picker, the web page views of the reports, help and version, the overview grid and
// the printable report with printing to PDF. The web views are checked by the file each command writes and the
// page the view was told to show, not by rendered pixels.
// moc cannot parse the C++20 library headers that the core pulls in; it needs none of them.
#ifndef Q_MOC_RUN
#include "budget/cBudget.h"
#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#endif
#include "reports/CashFlowChart.h"
#include "reports/ReportCommands.h"
#include "reports/fChartGrid.h"
#include "reports/fPrintable.h"
#include "reports/fWB.h"
#include "shell/Ui.h"

#include <QAccessible>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolTip>
#include <QWebEngineView>

#include <QtTest>

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Collects every MDI sub-window whose widget is an fWB, skipping other windows such as the
// overview or the printable report. subWindowList() defaults to creation order, so the first entry
// is the oldest report and last() is the newest one.
QList<fWB*> webViews(Main& main)
{
    QList<fWB*> views;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
        if (auto* view = qobject_cast<fWB*>(sub->widget())) {
            views << view;
        }
    }
    return views;
}

QString fileText(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty string, so the contains() checks that use it
    // fail instead of crashing. The bytes are read as Latin-1, so any byte maps to one character.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

/// Waits for the view to finish loading, so screenshots and printing see the page. A page may have finished before
/// anyone listened (on a busy machine, while the test was still opening the view), so the view's own record counts
/// first. A loaded machine is given as long as the test's own time limit rather than a few seconds.
bool waitForPage(fWB* view)
{
    // An engaged optional means the load already ended, and its bool says whether it succeeded;
    // only when nothing is recorded yet is a spy needed.
    if (const std::optional<bool> done = view->loadResult()) {
        return *done;
    }
    QSignalSpy loaded(view->browser(), &QWebEngineView::loadFinished);
    // The spy's first emission carries loadFinished's single ok argument. A timeout gives false
    // without reading the list, so first() is never called on an empty spy.
    return loaded.wait(240000) && loaded.first().first().toBool();
}

/// The text of a PDF as pdftotext (poppler-utils) reads it; empty when the file holds no readable PDF.
QString pdfText(const QString& path)
{
    // Without the tool the text is empty, so every expectInPdf check then fails and shows the
    // empty text.
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty()) {
        qWarning("pdftotext (Debian poppler-utils) is needed to read the PDFs back");
        return {};
    }
    QProcess p;
    // "-layout" keeps table cells on one line in reading order, so a row's figures stay together,
    // and "-" sends the text to standard output instead of a file.
    p.start(tool, {"-layout", path, "-"});
    // A run that hangs past 30 seconds or exits non-zero, for example on a file that is not a PDF,
    // is treated like an unreadable file.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// Every text must be in the PDF's text.
void expectInPdf(const QString& path, const QStringList& texts)
{
    // The PDF is read once and each expected string is checked separately, so a failure names the
    // first missing text and dumps the whole extracted text.
    const QString text = pdfText(path);
    for (const QString& t : texts) {
        QVERIFY2(text.contains(t), qPrintable(t + " is missing from:\n" + text));
    }
}

double dollars(const QString& text)
{
    // Only the dollar sign is dropped, so "-$25.00" and "$-12.50" both become negative numbers
    // (-25 and -12.5). A cell with no number, such as "Out of range", converts to 0.
    QString t = text;
    return t.remove('$').toDouble();
}

void fillBudget(GuiHarness& h)
{
    // The rows are pipe-separated table lines. The braces in "Food {daily}" make the reports
    // escape them, as the RTF check with \{daily\} shows.
    h.writeTable("category.txt", {"1|Rent", "2|Food {daily}", "3|Fun"});
    // March budgets Rent 800, Food 50 and Fun 25, and February budgets Rent 800. These give the
    // overview its two months, February and March 2004.
    h.writeTable("budget.txt", {"1|2|2004|1|800", "2|3|2004|1|800", "3|3|2004|2|50", "4|3|2004|3|25"});
    // March spends 62.50 on Food and February 800 on Rent. March Food is then 50 − 62.50 = −12.50
    // remaining, and February savings are 1000 − 800 = 200.
    h.writeTable("expense.txt", {"1|3/2/2004|2|Market|62.5", "2|2/3/2004|1|Rent|800"});
    // March income is 700, so March savings are 700 − 62.50 = 637.50. That is 91.07% of income,
    // the figure the savings report shows.
    h.writeTable("income.txt", {"1|2/1/2004|Pay|1000", "2|3/1/2004|Pay|700"});
}

} // namespace

// Each private slot is one case run by QTEST_MAIN. Every case starts its app through
// harness().start() after writing any tables it needs, then drives menus, buttons and modal
// pickers and checks the files, window titles and page URLs that result.
class tst_Reports : public GuiTestBase
{
    Q_OBJECT

private slots:
    void pickerCancelOpensNoWindow();
    void pickerReportsTheChosenPeriod_data();
    void pickerReportsTheChosenPeriod();
    void savingsReportOpensANewWindowEachRun();
    void reportThatCannotBeWrittenIsToldAndOpensNothing();
    void helpAndVersionShareOneWindow();
    void overviewListsMonthsNewestFirstAndRefreshes();
    void overviewShowsTotalsBeyondTheRangeAsText();
    void printableReportShowsAndPrintsTheBudget();
    void printableWindowShowsTheBudgetJustClicked();
    void webPagePrintsToPdf();
    void overviewChartPairsABarPerGridRow();
    void overviewChartScrollsThroughThirtyYears();
    void overviewChartDeletesTheChartsItReplaces();
    void overviewSavesGridAndChartAsPdf();
    void printableReportSavesAsPdf();
    void reportPagesSaveAsPdf();
    void savingAPdfWhereNoneCanBeWrittenIsTold();
};

void tst_Reports::pickerCancelOpensNoWindow()
{
    GuiHarness& h = harness();
    Main& main = h.start();
    QString shownText;
    // The callback runs once the month picker is shown modally. It records the preselected period,
    // then clicks Command2, which leaves without choosing a period.
    whenModalShown([&](QWidget* picker) {
        shownText = picker->findChild<QComboBox*>("cMonthYear")->currentText();
        saveScreenshot(picker, "report-picker");
        QTest::mouseClick(picker->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    });
    main.findChild<QAction*>("mnuBudgetAllocation")->trigger();
    QCOMPARE(shownText, QString("2004 March")); // the current month, even with no budget at all
    // -1 in both fields is how the app records that no report period was chosen.
    QCOMPARE(int(h.app().ReportMonth), -1);
    QCOMPARE(int(h.app().ReportYear), -1);
    // Cancelling must open no view and write no report file.
    QVERIFY(webViews(main).isEmpty());
    QVERIFY(!QFile::exists(h.path("html/report.html")));
}

void tst_Reports::pickerReportsTheChosenPeriod_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("caption");
    QTest::newRow("month") << "2004 March"
                           << "Budget Allocation for March 2004"
                           << "Budget Allocation Report for March 2004";
    // The double space in the heading is where the month name would go. A whole year leaves that
    // part empty.
    QTest::newRow("whole year") << "2004 Overall"
                                << "Budget Allocation for  2004"
                                << "Budget Allocation Report for  2004";
}

void tst_Reports::pickerReportsTheChosenPeriod()
{
    QFETCH(QString, typed);
    QFETCH(QString, heading);
    QFETCH(QString, caption);
    GuiHarness& h = harness();
    fillBudget(h);
    Main& main = h.start();
    // A text that is no listed period is refused and the picker stays open for a proper choice.
    h.prompt.answer(PromptAnswer::Ok, "Please choose a month and year from the list.");
    whenModalShown([&](QWidget* picker) {
        auto* combo = picker->findChild<QComboBox*>("cMonthYear");
        auto* select = picker->findChild<QPushButton*>("Command1");
        combo->setEditText("next Tuesday");
        QTest::mouseClick(select, Qt::LeftButton);
        // The refusal must not close the picker. The second choice is then made in the same
        // dialog.
        QVERIFY(picker->isVisible());
        combo->setEditText(typed);
        QTest::mouseClick(select, Qt::LeftButton);
    });
    runAllocationReport(main);
    QCOMPARE(int(h.app().ReportYear), 2004);
    const QString page = fileText(h.path("html/report.html"));
    // The heading is matched with its exact markup and CRLF ending, so a change in how the page is
    // written shows up here.
    QVERIFY2(page.contains("<font size=4><b>" + heading + "</b></font><hr>\r\n"), qPrintable(page));
    QVERIFY(page.contains("<center>Food {daily}</center>"));
    const QList<fWB*> views = webViews(main);
    QCOMPARE(views.size(), 1);
    QCOMPARE(views[0]->windowTitle(), caption);
    // The view is checked by the file it was pointed at, not by what it renders.
    QCOMPARE(views[0]->browser()->url(), QUrl::fromLocalFile(h.path("html/report.html")));
}

void tst_Reports::savingsReportOpensANewWindowEachRun()
{
    GuiHarness& h = harness();
    fillBudget(h);
    Main& main = h.start();
    main.show();
    QAction* savings = main.findChild<QAction*>("mnuSavingsPercentage");
    savings->trigger();
    // The first run must already have written a page with the March 2004 row before the second run
    // overwrites it.
    QVERIFY(fileText(h.path("html/report.html")).contains("<center>03/2004</center>"));
    savings->trigger();
    const QList<fWB*> views = webViews(main);
    QCOMPARE(views.size(), 2);
    // Two distinct views prove the second run did not reuse the first window, though both show the
    // same file.
    QVERIFY(views[0] != views[1]);
    for (fWB* view : views) {
        QCOMPARE(view->windowTitle(), QString("Expenses as a percent of income"));
        QCOMPARE(view->browser()->url(), QUrl::fromLocalFile(h.path("html/report.html")));
    }
    // The newest report window opens maximized inside the MDI area.
    QVERIFY(qobject_cast<QMdiSubWindow*>(views[1]->parentWidget())->isMaximized());
    // Screenshots are only taken when the variable names an output folder and the page actually
    // loaded. The short wait lets the loaded page paint.
    if (!qEnvironmentVariableIsEmpty("PURSEKIN_SCREENSHOTS") && waitForPage(views[1])) {
        QTest::qWait(300);
        saveScreenshot(&main, "report-savings");
    }
}

void tst_Reports::reportThatCannotBeWrittenIsToldAndOpensNothing()
{
    GuiHarness& h = harness();
    Main& main = h.start();
    // With the html folder gone, report.html cannot be created, which forces the write failure.
    QVERIFY(QDir(h.path("html")).removeRecursively());
    h.prompt.answer(PromptAnswer::Ok);
    runSavingsReport(main);
    // Exactly one message is expected. It must start with the fixed sentence and name the file,
    // and no view opens for the failed report.
    QCOMPARE(h.prompt.prompts().size(), std::size_t(1));
    QVERIFY(h.prompt.prompts()[0].text.starts_with("The report could not be written."));
    QVERIFY(h.prompt.prompts()[0].text.find("report.html") != std::string::npos);
    QVERIFY(webViews(main).isEmpty());
}

void tst_Reports::helpAndVersionShareOneWindow()
{
    GuiHarness& h = harness();
    Main& main = h.start();
    main.findChild<QAction*>("mnuHelpHelp")->trigger();
    // Help opens in the main window's single shared web view, not in a new sub-window.
    auto* help = qobject_cast<fWB*>(main.sharedWebView());
    QCOMPARE(help->windowTitle(), QString("Help"));
    QCOMPARE(help->browser()->url(), QUrl::fromLocalFile(h.path("html/help.html")));
    main.findChild<QAction*>("mnuVersion")->trigger();
    QCOMPARE(webViews(main).size(), 1);
    // Version reuses the same view, only pointing it at another page, so the count stays at one.
    QCOMPARE(qobject_cast<fWB*>(main.sharedWebView()), help);
    QCOMPARE(help->browser()->url(), QUrl::fromLocalFile(h.path("html/Version.html")));
    QVERIFY(fileText(h.path("html/Version.html")).contains("Pursekin Personal Budget Software Version 1.2"));
    runSavingsReport(main);
    QCOMPARE(webViews(main).size(), 2); // a report never takes the shared window
}

void tst_Reports::overviewListsMonthsNewestFirstAndRefreshes()
{
    GuiHarness& h = harness();
    Main& main = h.start();
    main.show();
    // Opening the overview with no tables at all yields the NO DATA title and an empty grid with
    // blank headings.
    fChartGrid* chart = main.openChartGrid();
    chart->Graph_Cash_Flow();
    auto* title = chart->findChild<QLabel*>("Title");
    auto* fg = chart->findChild<QTableWidget*>("fg");
    QCOMPARE(title->text(), QString("Financial Overview: NO DATA AVAILABLE"));
    QCOMPARE(fg->rowCount(), 0);
    QCOMPARE(fg->horizontalHeaderItem(0)->text(), QString());

    // Data arrives while the window is open: the next click shows it.
    h.writeTable("category.txt", {"1|Rent"});
    h.writeTable("budget.txt", {"1|1|2004|1|800", "2|3|2004|1|800"});
    h.writeTable("income.txt", {"1|1/1/2004|Pay|100"});
    h.writeTable("expense.txt", {"1|1/2/2004|1|Rent|125"});
    h.app().createTables();
    // Opening it again returns the window already open rather than a second one.
    QCOMPARE(main.openChartGrid(), chart);
    chart->Graph_Cash_Flow();
    // The title spans the oldest to the newest budgeted month, January to March 2004.
    QCOMPARE(title->text(), QString("Financial Overview January 2004 to March 2004"));
    QStringList headings;
    for (int c = 0; c < fg->columnCount(); ++c) {
        headings << fg->horizontalHeaderItem(c)->text();
    }
    QCOMPARE(headings, (QStringList{"Month", "Earned", "Spent", "Savings"}));
    QCOMPARE(fg->rowCount(), 2);
    // Rows run newest first: March, then January. January savings are income 100 minus expense
    // 125, which is −25 and shows as "-$25.00".
    QCOMPARE(fg->item(0, 0)->text(), QString("March 2004"));
    QCOMPARE(fg->item(1, 0)->text(), QString("January 2004"));
    QCOMPARE(fg->item(1, 3)->text(), QString("-$25.00"));
    // Month cells are aligned left and bottom, amount cells right and top.
    QCOMPARE(fg->item(1, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignBottom));
    QCOMPARE(fg->item(1, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignTop));
    saveScreenshot(&main, "report-overview");
}

void tst_Reports::overviewShowsTotalsBeyondTheRangeAsText()
{
    GuiHarness& h = harness();
    h.writeTable("category.txt", {"1|Rent"});
    h.writeTable("budget.txt", {"1|3|2004|1|800"});
    // Two very large incomes in one month push the earned total and the savings past what the grid
    // shows as money. Spent stays an ordinary figure.
    h.writeTable("income.txt", {"1|3/1/2004|Pay|922337203685477", "2|3/2/2004|Pay|922337203685477"});
    h.writeTable("expense.txt", {"1|3/2/2004|1|Rent|125"});
    Main& main = h.start();
    main.show();
    fChartGrid* chart = main.openChartGrid();
    chart->Graph_Cash_Flow();
    auto* fg = chart->findChild<QTableWidget*>("fg");
    QCOMPARE(fg->rowCount(), 1);
    // An amount that cannot be shown becomes the text "Out of range" rather than a wrong number.
    QCOMPARE(fg->item(0, 1)->text(), QString("Out of range"));
    QCOMPARE(fg->item(0, 2)->text(), QString("$125.00"));
    QCOMPARE(fg->item(0, 3)->text(), QString("Out of range"));
}

void tst_Reports::printableReportShowsAndPrintsTheBudget()
{
    GuiHarness& h = harness();
    fillBudget(h);
    Main& main = h.start();
    main.show();
    showPrintableReport(main, 3, 2004);
    auto* printable = main.findChild<fPrintable*>("fPrintable");
    QVERIFY(printable);
    QCOMPARE(printable->windowTitle(), QString("Printable Report"));
    // The report data file holds four rows: the heading row and the three budgeted March
    // categories.
    QCOMPARE(h.readTable("../report.dat").size(), 4);
    // Food's row in the RTF has its braces escaped and reads budget 50, spent 62.50 and remaining
    // 50 − 62.50 = −12.50.
    QVERIFY(fileText(h.path("Report.rtf")).contains("Food \\{daily\\}\\cell $50.00\\cell $62.50\\cell $-12.50"));
    const QString shown = printable->textView()->toPlainText();
    QVERIFY2(shown.contains("Budget for March 2004") && shown.contains("Food {daily}") && shown.contains("$-12.50"),
             qPrintable(shown));
    // A screen reader gets the rows as they read, cells apart by tabs, each row on a line of its own, with nothing of
    // the document's own structure in between, and every offset still where it is on screen.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(printable->textView());
    QAccessibleTextInterface* text = face ? face->textInterface() : nullptr;
    QVERIFY(text);
    // A QTextDocument counts one more character than the text, its closing paragraph separator, so
    // the accessible length must be one less.
    QCOMPARE(text->characterCount(), printable->textView()->document()->characterCount() - 1);
    const QString read = text->text(0, text->characterCount());
    // Qt uses these characters in a document's raw text for frame starts, frame ends and paragraph
    // breaks. The read-out must contain none of them.
    for (const QChar reserved : {QChar(0xFDD0), QChar(0xFDD1), QChar(0x2029)}) {
        QVERIFY2(!read.contains(reserved), qPrintable(read));
    }
    QVERIFY2(read.contains("\nFood {daily}\t$50.00\t$62.50\t$-12.50\nFun\t"), qPrintable(read));
    // Placing the accessible cursor at Food must move the widget's own cursor to the same offset,
    // and reading four characters from there must give Food. This shows the two offsets match.
    const int food = static_cast<int>(read.indexOf("Food"));
    text->setCursorPosition(food);
    QCOMPARE(printable->textView()->textCursor().position(), food);
    QCOMPARE(text->text(food, food + 4), QString("Food"));
    saveScreenshot(&main, "report-printable");

    auto* print = printable->findChild<QPushButton*>("Printable");
    // With no PDF path set, the harness treats the print dialog as cancelled. It still counts the
    // dialog.
    QTest::mouseClick(print, Qt::LeftButton); // cancelled: nothing printed
    QCOMPARE(h.dialogs.printDialogs, 1);
    // Setting the path makes the next print dialog print to that PDF file.
    h.dialogs.printToPdf = h.path("budget.pdf");
    QTest::mouseClick(print, Qt::LeftButton);
    QCOMPARE(h.dialogs.printDialogs, 2);
    QFile pdf(h.dialogs.printToPdf);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A written PDF starts with the five bytes "%PDF-".
    QVERIFY(pdf.read(5) == "%PDF-");
    if (!qEnvironmentVariableIsEmpty("PURSEKIN_SCREENSHOTS")) {
        // The PDF and RTF are copied only when a screenshot folder is set, so they can be
        // inspected by hand.
        QFile::copy(h.dialogs.printToPdf, qEnvironmentVariable("PURSEKIN_SCREENSHOTS") + "/report-printable.pdf");
        QFile::copy(h.path("Report.rtf"), qEnvironmentVariable("PURSEKIN_SCREENSHOTS") + "/report-printable.rtf");
    }
}

void tst_Reports::printableWindowShowsTheBudgetJustClicked()
{
    GuiHarness& h = harness();
    fillBudget(h);
    Main& main = h.start();
    showPrintableReport(main, 3, 2004);
    // The printable window opened by the first report is the one every later report reuses.
    fPrintable* printable = main.openPrintable();
    showPrintableReport(main, 2, 2004);
    QCOMPARE(main.openPrintable(), printable);
    const QString shown = printable->textView()->toPlainText();
    // February budgets only Rent, so the Food row of March must be gone rather than left over.
    QVERIFY2(shown.contains("Budget for February 2004") && !shown.contains("Food"), qPrintable(shown));

    showPrintableReport(main, 6, 2004); // nothing budgeted: the heading row alone
    QVERIFY(printable->textView()->toPlainText().contains("Spent Amount"));
    // For June, with no budget, the data file keeps only the heading row with its trailing pipe.
    QCOMPARE(h.readTable("../report.dat"), QStringList{"Category|Budgeted|Spent Amount|Remaining|"});
}

void tst_Reports::webPagePrintsToPdf()
{
    GuiHarness& h = harness();
    Main& main = h.start();
    main.show();
    showVersion(main);
    auto* view = qobject_cast<fWB*>(main.sharedWebView());
    QVERIFY(waitForPage(view));
    h.dialogs.printToPdf = h.path("version.pdf");
    // The spy is created before the click, so a print that finishes quickly is still caught.
    QSignalSpy printed(view->browser(), &QWebEngineView::printFinished);
    QTest::mouseClick(view->findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
    QVERIFY(printed.wait(240000));
    // printFinished carries a success flag, and it must be true before the file is read.
    QVERIFY(printed.first().first().toBool());
    QFile pdf(h.dialogs.printToPdf);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    saveScreenshot(&main, "report-version");
}

void tst_Reports::overviewChartPairsABarPerGridRow()
{
    GuiHarness& h = harness();
    fillBudget(h);
    Main& main = h.start();
    main.show();
    fChartGrid* overview = main.openChartGrid();
    overview->Graph_Cash_Flow();
    auto* fg = overview->findChild<QTableWidget*>("fg");
    // The chart is the overview's own CashFlowChart, refilled each time the grid is filled.
    CashFlowChart* chart = overview->chart();
    const auto check = [&] {
        const int n = fg->rowCount();
        QCOMPARE(chart->earnedSet()->count(), n);
        QCOMPARE(chart->spentSet()->count(), n);
        QCOMPARE(chart->savingsLine()->count(), n);
        // The grid runs newest first, the chart oldest first.
        for (int row = 0; row < n; ++row) {
            // The grid is newest first and the chart oldest first, so row r maps to chart index n
            // − 1 − r. With two rows, the March row 0 is chart index 1.
            const int i = n - 1 - row;
            QCOMPARE(chart->earnedSet()->at(i), dollars(fg->item(row, 1)->text()));
            QCOMPARE(chart->spentSet()->at(i), dollars(fg->item(row, 2)->text()));
            QCOMPARE(chart->savingsLine()->at(i).y(), dollars(fg->item(row, 3)->text()));
            // A tooltip reads the grid's month text, a newline, the series name and the grid's
            // amount text.
            QCOMPARE(chart->toolTip(i, "Spent"), fg->item(row, 0)->text() + "\nSpent: " + fg->item(row, 2)->text());
        }
    };
    QCOMPARE(fg->rowCount(), 2);
    check();
    // Index 1 is March: savings 700 − 62.50 = 637.50.
    QCOMPARE(chart->toolTip(1, "Savings"), QString("March 2004\nSavings: $637.50"));

    // Hovering a bar shows its month and figure.
    auto* bars = qobject_cast<QBarSeries*>(chart->chart()->series().first());
    // Emitting hovered directly stands in for the mouse. Index 0 of the earned set is the oldest
    // month, February with income 1000.
    emit bars->hovered(true, 0, chart->earnedSet());
    QCOMPARE(QToolTip::text(), QString("February 2004\nEarned: $1000.00"));
    // The matching leave signal is sent so the tooltip state does not carry into later checks.
    emit bars->hovered(false, 0, chart->earnedSet());

    // The chart is filled again with the grid.
    h.writeTable("budget.txt", {"1|2|2004|1|800", "2|3|2004|1|800", "3|1|2004|1|10"});
    h.app().createTables();
    overview->Graph_Cash_Flow();
    QCOMPARE(fg->rowCount(), 3);
    check();
    saveScreenshot(overview->window(), "overview-chart");
}

void tst_Reports::overviewChartScrollsThroughThirtyYears()
{
    GuiHarness& h = harness();
    h.writeTable("category.txt", {"1|Rent"});
    QStringList budget;
    QStringList income;
    for (int i = 0; i < 360; ++i) {
        // i runs over 360 months: i = 0 is January 1974 and i = 359 is December 2003. Each month
        // earns 100 + i, so no two months share a figure.
        const int year = 1974 + i / 12;
        const int month = i % 12 + 1;
        budget << QString("%1|%2|%3|1|100").arg(i + 1).arg(month).arg(year);
        income << QString("%1|%2/1/%3|Pay|%4").arg(i + 1).arg(month).arg(year).arg(100 + i);
    }
    h.writeTable("budget.txt", budget);
    h.writeTable("income.txt", income);
    Main& main = h.start();
    main.show();
    fChartGrid* overview = main.openChartGrid();
    overview->Graph_Cash_Flow();
    CashFlowChart* chart = overview->chart();
    // All 360 months are in the earned set, but only a window of them is drawn, with a scroll bar
    // to move through the rest.
    QCOMPARE(chart->earnedSet()->count(), 360);
    QVERIFY(chart->shownCount() < 360);
    QVERIFY(chart->scrollBar()->isVisible());
    // firstShown + shownCount = 360 means the last drawn month is the newest one.
    QCOMPARE(chart->firstShown() + chart->shownCount(), 360);             // the newest months, at the right
    QCOMPARE(chart->scrollBar()->value(), chart->scrollBar()->maximum()); // and the thumb at the right too
    // The savings line holds only the shown points, so no segment enters from a month off the
    // plot.
    QCOMPARE(chart->savingsLine()->count(), chart->shownCount());         // no line coming in from outside the plot
    saveScreenshot(overview->window(), "overview-30-years");
    // Narrower or wider, the newest months stay in view.
    for (const int width : {chart->width() / 2, chart->width() * 2}) {
        // Resizing changes how many months fit. The window must stay anchored at the newest month
        // with the thumb at the far right.
        chart->resize(width, chart->height());
        QCOMPARE(chart->firstShown() + chart->shownCount(), 360);
        QCOMPARE(chart->scrollBar()->value(), chart->scrollBar()->maximum());
    }
    // Moving the thumb to its minimum must bring the oldest month to the left edge.
    chart->scrollBar()->setValue(0);
    QCOMPARE(chart->firstShown(), 0);
    QCOMPARE(chart->scrollBar()->value(), chart->scrollBar()->minimum());
}

// The chart widget draws a new chart for every change of months or look. The view only lets go of the chart it
// showed, so each one given up must be deleted here, the empty chart the view starts with included (which the
// sanitizer run reports as a leak when it is not).
void tst_Reports::overviewChartDeletesTheChartsItReplaces()
{
    CashFlowChart widget;
    const auto* view = widget.findChild<QChartView*>("chart");
    QVERIFY(view);
    // The chart the widget reports is the one its view shows, including the empty chart it starts
    // with.
    QCOMPARE(view->chart(), widget.chart());
    // A QPointer turns null when its QChart is deleted, which is how the replaced charts are shown
    // to be freed.
    const QPointer<QChart> first = widget.chart();
    widget.setMonths({{2, 2004, Money::fromUnits(900), Money::fromUnits(700)},
                      {3, 2004, Money::fromUnits(1000), Money::fromUnits(1200)}});
    QVERIFY(first.isNull());
    const QPointer<QChart> second = widget.chart();
    // Changing colours and font also builds a new chart, so the chart made by setMonths must be
    // deleted in turn.
    widget.setLook(Qt::white, Qt::black, QFont("DejaVu Sans", 10));
    QVERIFY(second.isNull());
    // After both changes, the view shows the widget's current chart and the data set earlier is
    // kept.
    QCOMPARE(view->chart(), widget.chart());
    QCOMPARE(widget.earnedSet()->count(), 2);
}

void tst_Reports::overviewSavesGridAndChartAsPdf()
{
    GuiHarness& h = harness();
    fillBudget(h);
    Main& main = h.start();
    main.show();
    fChartGrid* overview = main.openChartGrid();
    overview->Graph_Cash_Flow();
    auto* save = overview->findChild<QPushButton*>("cmdSavePdf");
    // With no save path set, the harness treats the save dialog as cancelled. It still records the
    // name the window suggested.
    QTest::mouseClick(save, Qt::LeftButton); // cancelled: nothing is written
    QCOMPARE(h.dialogs.suggestedPdfNames, QStringList{"Financial Overview February 2004 to March 2004.pdf"});
    // The path has no ending, and the saved file must appear as overview.pdf.
    h.dialogs.savePdfAs = h.path("overview"); // the ending is added
    QTest::mouseClick(save, Qt::LeftButton);
    // The PDF holds both the grid, with February savings of 1000 − 800 = 200.00, and the title. It
    // is matched through pdftotext's text.
    expectInPdf(h.path("overview.pdf"), {"Financial Overview February 2004 to March 2004", "Month", "Earned",
                                         "March 2004", "$700.00", "$62.50", "$637.50", "$200.00"});
    if (!qEnvironmentVariableIsEmpty("PURSEKIN_SCREENSHOTS")) {
        QFile::copy(h.path("overview.pdf"), qEnvironmentVariable("PURSEKIN_SCREENSHOTS") + "/overview.pdf");
    }
}

void tst_Reports::printableReportSavesAsPdf()
{
    GuiHarness& h = harness();
    fillBudget(h);
    Main& main = h.start();
    main.show();
    showPrintableReport(main, 3, 2004);
    fPrintable* printable = main.openPrintable();
    h.dialogs.savePdfAs = h.path("budget.pdf");
    QTest::mouseClick(printable->findChild<QPushButton*>("cmdSavePdf"), Qt::LeftButton);
    // The suggested name carries the report's month and year.
    QCOMPARE(h.dialogs.suggestedPdfNames, QStringList{"Budget March 2004.pdf"});
    expectInPdf(h.path("budget.pdf"),
                {"Budget for March 2004", "Spent Amount", "Food {daily}", "$50.00", "$62.50", "$-12.50", "$800.00"});
}

void tst_Reports::reportPagesSaveAsPdf()
{
    GuiHarness& h = harness();
    fillBudget(h);
    Main& main = h.start();
    main.show();
    runSavingsReport(main);
    // The savings report is the only web view open, so first() is its window.
    fWB* view = webViews(main).first();
    QVERIFY(waitForPage(view));
    h.dialogs.savePdfAs = h.path("savings.pdf");
    // The spy is set on the view before clicking, since the web page writes its PDF asynchronously
    // and signals when done.
    QSignalSpy saved(view, &fWB::pdfFinished);
    QTest::mouseClick(view->findChild<QPushButton*>("cmdSavePdf"), Qt::LeftButton);
    QVERIFY(saved.wait(240000));
    // pdfFinished's first argument is its success flag.
    QVERIFY(saved.first().first().toBool());
    QCOMPARE(h.dialogs.suggestedPdfNames, QStringList{"Savings report 2004.pdf"});
    expectInPdf(h.path("savings.pdf"),
                {"Monthly Savings as a Percent of Income", "03/2004", "$700.00", "$637.50", "91.07%", "Totals"});
    if (!qEnvironmentVariableIsEmpty("PURSEKIN_SCREENSHOTS")) {
        QTest::qWait(500);
        saveScreenshot(&main, "report-savings-chart");
    }

    // Command1 accepts the picker's preselected period, March 2004, without typing one.
    whenModalShown(
        [](QWidget* picker) { QTest::mouseClick(picker->findChild<QPushButton*>("Command1"), Qt::LeftButton); });
    runAllocationReport(main);
    // The allocation view is the newest sub-window, hence last().
    fWB* allocation = webViews(main).last();
    QVERIFY(waitForPage(allocation));
    h.dialogs.savePdfAs = h.path("allocation.pdf");
    QSignalSpy done(allocation, &fWB::pdfFinished);
    QTest::mouseClick(allocation->findChild<QPushButton*>("cmdSavePdf"), Qt::LeftButton);
    QVERIFY(done.wait(240000));
    // suggestedPdfNames keeps earlier suggestions, so only the latest one is checked.
    QCOMPARE(h.dialogs.suggestedPdfNames.last(), QString("Budget allocation March 2004.pdf"));
    // The allocation page writes the sign before the dollar sign, "-$12.50", while the printable
    // report writes "$-12.50".
    expectInPdf(h.path("allocation.pdf"), {"Budget Allocation for March 2004", "Food {daily}", "-$12.50", "$800.00"});
    if (!qEnvironmentVariableIsEmpty("PURSEKIN_SCREENSHOTS")) {
        QTest::qWait(500);
        saveScreenshot(&main, "report-allocation-chart");
        QFile::copy(h.path("allocation.pdf"), qEnvironmentVariable("PURSEKIN_SCREENSHOTS") + "/allocation.pdf");
    }
}

void tst_Reports::savingAPdfWhereNoneCanBeWrittenIsTold()
{
    GuiHarness& h = harness();
    fillBudget(h);
    Main& main = h.start();
    showPrintableReport(main, 3, 2004);
    // The folder does not exist, so writing the file must fail.
    h.dialogs.savePdfAs = h.path("no such folder/budget.pdf");
    h.prompt.answer(PromptAnswer::Ok);
    // savePdf is called directly rather than through its button, but it still goes through the
    // harness dialog.
    main.openPrintable()->savePdf();
    QCOMPARE(h.prompt.prompts().size(), std::size_t(1));
    const std::string& told = h.prompt.prompts()[0].text;
    // The message starts with the fixed sentence and names the file. No file is left behind, as
    // checked next.
    QVERIFY2(told.starts_with("The PDF could not be saved.") && told.find("budget.pdf") != std::string::npos,
             told.c_str());
    QVERIFY(!QFile::exists(h.dialogs.savePdfAs.value()));
}

QTEST_MAIN(tst_Reports)
#include "tst_reports.moc"
