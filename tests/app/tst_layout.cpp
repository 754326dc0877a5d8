// SPDX-License-Identifier: MIT
// Every figure readable at any window size and font: the grid screens at the smallest size they allow, filled with
// the widest values they take, at each of the three font sizes; and child windows that keep a usable shape.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

#include "screens/GridTable.h"
#include <QCategoryAxis>
#include <QChart>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "reports/CashFlowChart.h"
#include "reports/fChartGrid.h"
#include "screens/fBudget.h"
#include "screens/fExpense.h"
#include "screens/fIncome.h"
#include "shell/fOption.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Opens the budget, expense and income screens, the chart overview and the main window over tables
// filled with the widest values. It then checks with QFontMetrics that no figure, heading, box or
// title is drawn wider than its widget. Each grid screen is opened through openAtSmallest, which
// shrinks its MDI sub-window to its minimum size hint. cutFigures, cutFrame and boxCuts collect
// what does not fit, so one failing QVERIFY2 prints every offending cell at once. The font-size
// tests share fontSizes_data's three rows, and two further tests check that restoring a maximised
// child and saving options leave an open screen usable and unchanged.
const QString Fifty = "A description that runs to exactly fifty letters..";

/// The widest plausible values, all in December 2099: amounts of 9,999,999.99, a category and descriptions of 50
/// characters, and a budget line spent twice over (a negative remainder, drawn bold).
void writeWidest(GuiHarness& h, int fontSize)
{
    // Only the font size varies between runs; the font name is fixed so that measured widths
    // depend on the size under test alone.
    h.writeSettings({"[Variables]", "AGREEMENT=1", "MAIN_COLOR=16115932", "FONT_COLOR=5253140",
                     QString("FONT_SIZE=%1").arg(fontSize), "FONT_NAME=DejaVu Sans"});
    h.writeTable("category.txt", {"1|" + Fifty, "2|Rent"});
    // Two budget lines of the largest amount in the month the screens open on;
    // budgetFiguresAreNeverCut expects their sum, 19999999.98, in the total box.
    h.writeTable("budget.txt", {"1|12|2099|1|9999999.99", "2|12|2099|2|9999999.99"});
    // Dates on the 31st and 30th give the widest day numbers, and the negative amount adds a minus
    // sign to the widest figure.
    h.writeTable("expense.txt", {"1|12/31/2099|1|" + Fifty + "|9999999.99", "2|12/30/2099|1|" + Fifty + "|9999999.99",
                                 "3|12/1/2099|2|Rent|-9999999.99"});
    // As for expenses: the longest description, the widest date and a negative amount, so both the
    // widest positive and negative figures appear.
    h.writeTable("income.txt", {"1|12/31/2099|" + Fifty + "|9999999.99", "2|12/1/2099|Pay|-9999999.99"});
}

/// Figures of the grid cut or shortened: "row, column: text", one a line.
QStringList cutFigures(const GridScreen& screen, const QList<int>& figureColumns)
{
    // Each entry reads "row, column: text in N px", so a failure message shows the column width
    // that was too small.
    QStringList cut;
    const GridTable* fg = screen.grid();
    for (const int column : figureColumns) {
        for (int row = 0; row < fg->rowCount(); ++row) {
            const QString text = fg->cellText(row, column);
            // A cell may carry its own font (the bold negative remainder), which is wider than the
            // grid's, so that font is measured when it is set.
            const QVariant cellFont = fg->cellData(row, column, Qt::FontRole);
            const QFont font = cellFont.isValid() ? cellFont.value<QFont>() : fg->font();
            // The cell's own text margins and grid line take a few pixels.
            if (QFontMetrics(font).horizontalAdvance(text) + 6 > fg->columnWidth(column)) {
                // With the 6-pixel allowance, a text measuring 80 px fits a column of 86 px but is
                // reported in one of 85 px.
                cut << QString("%1, %2: %3 in %4 px").arg(row).arg(column).arg(text).arg(fg->columnWidth(column));
            }
        }
        // The column heading is checked through the label's own elision flag rather than by
        // measuring, once per figure column.
        const ClickableLabel* heading = screen.columnLabel(column);
        if (heading->isElided()) {
            cut << "heading " + heading->text();
        }
    }
    return cut;
}

/// The month selector, the whole of its entry shown, and two whole rows of the grid at the least.
QStringList cutFrame(const GridScreen& screen)
{
    QStringList cut;
    const QComboBox* month = screen.monthYear();
    // The arrow of the list takes about a line's height.
    const QFontMetrics metrics(month->font());
    // Needed width is the text plus one line height for the drop-down arrow plus 8 px of frame;
    // with 120 px of text and a 16 px line, anything under 144 px is reported.
    if (metrics.horizontalAdvance(month->currentText()) + metrics.height() + 8 > month->width()) {
        cut << "month selector " + month->currentText();
    }
    const GridTable* fg = screen.grid();
    // Row 0's height stands for both rows, so the grid must show at least twice that much of its
    // viewport.
    if (fg->viewport()->height() < 2 * fg->rowHeight(0)) {
        cut << QString("grid %1 px high").arg(fg->viewport()->height());
    }
    return cut;
}

/// A text box too narrow for its whole text.
bool boxCuts(const QLineEdit* box)
{
    // The 8 pixels allow for the box's frame and inner margins.
    return QFontMetrics(box->font()).horizontalAdvance(box->text()) + 8 > box->width();
}

// open is a pointer to a Main member that opens one screen; returning nullptr when the main window
// cannot be made active lets the caller's QVERIFY(screen) fail instead of crashing.
template <class Screen> Screen* openAtSmallest(GuiHarness& h, Screen* (Main::*open)())
{
    Main* main = h.startActive();
    if (!main) {
        return nullptr;
    }
    Screen* screen = (main->*open)();
    // The screen's parent is expected to be its QMdiSubWindow; showNormal leaves the maximised
    // state so that the size set next is the window's own.
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    sub->showNormal();
    sub->resize(sub->minimumSizeHint());
    // Lets the resize and the relayout it triggers finish before anything is measured.
    QApplication::processEvents();
    return screen;
}

} // namespace

// Each slot writes its own settings and tables through harness() before starting the main window,
// so runs do not depend on one another.
class tst_Layout : public GuiTestBase
{
    Q_OBJECT

public:
    // The widest date a screen shows is in the month the screens open on.
    tst_Layout() : GuiTestBase(Date::fromYmd(2099, 12, 31)) {}

private:
private slots:
    // The three sizes the options screen offers as Small, Medium and Large; each *_data slot below
    // reuses these rows.
    void fontSizes_data()
    {
        QTest::addColumn<int>("fontSize");
        QTest::newRow("Small") << 8;
        QTest::newRow("Medium") << 10;
        QTest::newRow("Large") << 12;
    }

    void budgetFiguresAreNeverCut_data() { fontSizes_data(); }
    void budgetFiguresAreNeverCut()
    {
        QFETCH(int, fontSize);
        writeWidest(harness(), fontSize);
        fBudget* screen = openAtSmallest(harness(), &Main::openBudget);
        QVERIFY(screen);
        // Figure columns 5, 6 and 7 are checked cell by cell, then the month selector and the
        // visible rows of the grid.
        const QStringList cut = cutFigures(*screen, {5, 6, 7}) + cutFrame(*screen);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        for (const char* name : {"TotalTrxAmt", "TotalSpentAmt", "TotalRemaining"}) {
            const auto* box = screen->findChild<QLineEdit*>(name);
            QVERIFY2(!boxCuts(box), qPrintable(QString(name) + ": " + box->text()));
        }
        // The two budget lines of 9999999.99 sum to 19999999.98, which must appear whole rather
        // than rounded or shortened.
        QCOMPARE(screen->findChild<QLineEdit*>("TotalTrxAmt")->text(), QString("19999999.98"));
        const auto* totals = screen->findChild<QLabel*>("Totals");
        // The totals label must fit in full, since it is measured without any allowance.
        QVERIFY(QFontMetrics(totals->font()).horizontalAdvance(totals->text()) <= totals->width());
        QVERIFY(!boxCuts(screen->findChild<QLineEdit*>("NewTrxAmt")));
        // One screenshot per test, at the largest font, where cutting is most likely.
        if (fontSize == 12) {
            saveScreenshot(harness().main().window(), "budget-smallest-large");
        }
    }

    void budgetCategoriesStayApartAtTheSmallestSize()
    {
        writeWidest(harness(), 12);
        // Names share their first letters ("Car insurance" and "Car payment", "Child care" and
        // "Childcare fund"), so eliding them in a narrow column could make two look the same.
        const QStringList names = {"Cable", "Car insurance", "Car payment", "Charity", "Child care", "Childcare fund"};
        QStringList categories;
        QStringList budget;
        for (int i = 0; i < names.size(); ++i) {
            categories << QString("%1|%2").arg(i + 1).arg(names[i]);
            // Each name gets its own budget line, in the same category number, for 10.
            budget << QString("%1|12|2099|%1|10").arg(i + 1);
        }
        harness().writeTable("category.txt", categories);
        harness().writeTable("budget.txt", budget);
        fBudget* screen = openAtSmallest(harness(), &Main::openBudget);
        QVERIFY(screen);
        const GridTable* fg = screen->grid();
        // As the grid draws them: shortened in the middle to the column's room, less the cell's margins.
        QStringList shown;
        for (int row = 0; row < fg->rowCount(); ++row) {
            const QString name = fg->cellText(row, 4);
            // Mirrors how the grid draws the name: its own elide mode and the column width less 8
            // px of cell margins.
            shown << QFontMetrics(fg->font()).elidedText(name, fg->textElideMode(), fg->columnWidth(4) - 8);
        }
        QCOMPARE(shown.size(), names.size());
        // A set as large as the list means no two shortened names came out identical.
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
    }

    void expenseFiguresAreNeverCut_data() { fontSizes_data(); }
    void expenseFiguresAreNeverCut()
    {
        QFETCH(int, fontSize);
        writeWidest(harness(), fontSize);
        fExpense* screen = openAtSmallest(harness(), &Main::openExpense);
        QVERIFY(screen);
        // Expense figures are in columns 1 and 5; the new-date box must also show its whole date.
        const QStringList cut = cutFigures(*screen, {1, 5}) + cutFrame(*screen);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        QVERIFY(!boxCuts(screen->findChild<QLineEdit*>("NewTrxDate")));
        if (fontSize == 12) {
            saveScreenshot(harness().main().window(), "expenses-smallest-large");
        }
    }

    void incomeFiguresAreNeverCut_data() { fontSizes_data(); }
    void incomeFiguresAreNeverCut()
    {
        QFETCH(int, fontSize);
        writeWidest(harness(), fontSize);
        fIncome* screen = openAtSmallest(harness(), &Main::openIncome);
        QVERIFY(screen);
        // Income figures are in columns 1 and 3.
        const QStringList cut = cutFigures(*screen, {1, 3}) + cutFrame(*screen);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        QVERIFY(!boxCuts(screen->findChild<QLineEdit*>("NewTrxDate")));
        if (fontSize == 12) {
            saveScreenshot(harness().main().window(), "income-smallest-large");
        }
    }

    void titlesAreNeverCutAtBothEnds()
    {
        writeWidest(harness(), 12);
        fExpense* screen = openAtSmallest(harness(), &Main::openExpense);
        QVERIFY(screen);
        const auto* title = screen->findChild<QLabel*>("ExpenseTitle");
        QVERIFY(QFontMetrics(title->font()).horizontalAdvance(title->text()) <= title->width());
        // A title may be shortened to fit only if its tooltip still carries the full text.
        QVERIFY(title->text() == "Expenses for December 2099" || title->toolTip() == "Expenses for December 2099");
    }

    void restoredChildWindowsKeepAUsableSize()
    {
        writeWidest(harness(), 10);
        Main* main = harness().startActive();
        QVERIFY(main);
        fBudget* budget = main->openBudget();
        auto* sub = qobject_cast<QMdiSubWindow*>(budget->parentWidget());
        // Screens open maximised, so the restore below is where a child window could shrink to an
        // unusable size.
        QVERIFY(sub->isMaximized());
        // The options are a fixed window: becoming the active one restores the maximised screen behind them.
        main->openOptions();
        sub->showNormal();
        const QSize area = main->mdiArea()->viewport()->size();
        // The restored window must cover at least half the MDI viewport in each direction.
        QVERIFY2(sub->width() >= area.width() / 2 && sub->height() >= area.height() / 2,
                 qPrintable(QString("%1 x %2").arg(sub->width()).arg(sub->height())));
        QVERIFY(budget->width() >= budget->minimumWidth());
    }

    void savedOptionsLeaveAnOpenScreenWhollyAsItWas()
    {
        writeWidest(harness(), 10);
        Main* main = harness().startActive();
        QVERIFY(main);
        fExpense* screen = main->openExpense();
        // The expense screen's window colour before any option is saved; the loop below expects
        // every styled part to keep it.
        const QColor before = screen->palette().color(QPalette::Window);
        fOption* options = main->openOptions();
        // Queued answer for the colour dialog that Command1 opens, so no real dialog is shown.
        harness().dialogs.colors.push_back(QColor(0, 0, 160));
        QTest::mouseClick(options->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        // Index 2 is Large, 12 points, as gFontSize confirms after saving.
        options->findChild<QComboBox*>("FntSz")->setCurrentIndex(2);
        QTest::mouseClick(options->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        QCOMPARE(harness().app().gFontSize, std::int16_t{12});
        // Whatever lays the screen out again afterwards (its window maximised once more, a resize of the user's).
        auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
        // Restoring and maximising again forces a fresh layout, which must not pick up the new
        // colour or size.
        sub->showNormal();
        sub->showMaximized();
        QApplication::processEvents();

        // The screen itself, its background shapes, its title and a column heading all have to
        // keep the colour the screen opened with.
        const QList<QWidget*> styled{screen, screen->findChild<QWidget*>("Shape"),
                                     screen->findChild<QWidget*>("Frame2"), screen->findChild<QLabel*>("ExpenseTitle"),
                                     screen->columnLabel(1)};
        for (QWidget* widget : styled) {
            QCOMPARE(widget->palette().color(QPalette::Window), before);
        }
        // The open screen stays at its 10 point size even though the saved size is now 12.
        QCOMPARE(screen->columnLabel(1)->font().pointSizeF(), 10.0);
        QCOMPARE(screen->monthYear()->font().pointSizeF(), 10.0);
        QCOMPARE(screen->findChild<QLineEdit*>("NewTrxDate")->font().pointSizeF(), 10.0);
        QCOMPARE(screen->grid()->font().pointSizeF(), 10.0);
    }

    void overviewTitleKeepsBothEnds()
    {
        writeWidest(harness(), 12);
        // An income nearly two years before December 2099 widens the period the overview covers,
        // so the title has its longest form.
        harness().writeTable("income.txt", {"1|1/1/2098|Pay|100", "2|12/1/2099|Pay|100"});
        Main* main = harness().startActive();
        QVERIFY(main);
        fChartGrid* chart = main->openChartGrid();
        chart->Graph_Cash_Flow();
        auto* sub = qobject_cast<QMdiSubWindow*>(chart->parentWidget());
        sub->showNormal();
        // A narrow window, so the title has to wrap and the table's columns have little room.
        sub->resize(420, 400);
        QApplication::processEvents();
        const auto* title = chart->findChild<QLabel*>("Title");
        QVERIFY(title->text().startsWith("Financial Overview") && title->text().endsWith("2099"));
        // Measured in a box as wide as the label and very tall, so word wrapping decides the
        // height; the wrapped text must then fit both the label's width and height.
        const QRect needed =
            QFontMetrics(title->font())
                .boundingRect(QRect(0, 0, title->width(), 10000), Qt::AlignCenter | Qt::TextWordWrap, title->text());
        QVERIFY2(needed.width() <= title->width() && needed.height() <= title->height(),
                 qPrintable(QString("%1 x %2 in %3 x %4")
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(title->width())
                                .arg(title->height())));
        // Save as PDF covers neither the title nor the figures.
        const auto* savePdf = chart->findChild<QWidget*>("cmdSavePdf");
        // The message gives the button's position and width and the title's span, to show how far
        // they overlap.
        QVERIFY2(!savePdf->geometry().intersects(title->geometry()),
                 qPrintable(QString("button %1,%2 %3 wide; title from %4 to %5")
                                .arg(savePdf->x())
                                .arg(savePdf->y())
                                .arg(savePdf->width())
                                .arg(title->x())
                                .arg(title->geometry().right())));
        const auto* fg = chart->findChild<QTableWidget*>("fg");
        QVERIFY(!savePdf->geometry().intersects(fg->geometry()));
        QVERIFY(!savePdf->geometry().intersects(chart->chart()->geometry()));
        for (int row = 0; row < fg->rowCount(); ++row) {
            for (int column = 0; column < fg->columnCount(); ++column) {
                const QString text = fg->item(row, column)->text();
                // Every table cell uses the same 6-pixel allowance as cutFigures.
                QVERIFY2(QFontMetrics(fg->font()).horizontalAdvance(text) + 6 <= fg->columnWidth(column),
                         qPrintable(text));
            }
        }
        // Every money name on the value axis has a line of height and the width it needs, so none is cut to "...".
        QChart* plot = chart->chart()->chart();
        // The first vertical axis must be a category axis, whose labels are the money names
        // checked below.
        auto* values = qobject_cast<QCategoryAxis*>(plot->axes(Qt::Vertical).value(0));
        QVERIFY(values);
        const QFontMetrics axisFont(values->labelsFont());
        const QStringList names = values->categoriesLabels();
        QVERIFY(names.size() >= 2);
        // Between the first and last of n labels there are n − 1 gaps, each needing at least one
        // line of height in the plot area.
        QVERIFY2((names.size() - 1) * axisFont.height() <= plot->plotArea().height(),
                 qPrintable(names.join(", ") + QString(" in %1 pixels").arg(plot->plotArea().height())));
        for (const QString& name : names) {
            // Axis labels are drawn to the left of the plot area, so each must be no wider than
            // that margin.
            QVERIFY2(axisFont.horizontalAdvance(name) <= plot->plotArea().left(), qPrintable(name));
        }
        saveScreenshot(main, "overview-narrow-large");
    }

    void mainWindowLabelsFitAtEveryFontSize_data() { fontSizes_data(); }
    void mainWindowLabelsFitAtEveryFontSize()
    {
        QFETCH(int, fontSize);
        writeWidest(harness(), fontSize);
        Main& main = harness().start();
        // Applies the settings' font to the main window before its labels are measured.
        main.ApplyMainWindowStyle();
        // The three labels Main_Label_0 to Main_Label_2 must fit in width and in height.
        for (int i = 0; i < 3; ++i) {
            const auto* label = main.findChild<QLabel*>(QString("Main_Label_%1").arg(i));
            const QFontMetrics metrics(label->font());
            QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
            QVERIFY2(metrics.height() <= label->height(), qPrintable(label->text()));
        }
        if (fontSize == 12) {
            saveScreenshot(&main, "main-large");
        }
    }
};

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
