// SPDX-License-Identifier: MIT
// What a screen reader hears: every control a user can operate says what it is for, in every window, and the grids
// say what they show.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "reports/fChartGrid.h"
#include "reports/fMonthYear.h"
#include "reports/fPrintable.h"
#include "reports/fWB.h"
#include "screens/GridTable.h"
#include "screens/fBudget.h"
#include "screens/fExpense.h"
#include "screens/fExport.h"
#include "screens/fGenericCat.h"
#include "screens/fImport.h"
#include "screens/fIncome.h"
#include "shell/fAbout.h"
#include "shell/fAgreement.h"
#include "shell/fOption.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Decides which widgets a user operates and so must carry a name: buttons, lists, text boxes, item
// views, spin boxes, text editors and sliders. A scroll bar is itself a QAbstractSlider, so the
// second half of the last clause is what keeps scroll bars out. A null widget fails every cast and
// counts as not operable.
bool operable(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget));
}

/// Part of a control that speaks for it (a list's text box, a grid's header, a spin box's editor) or of Qt's own
/// furniture (scroll areas, the menu bar's extension), rather than a control of the program's.
bool inner(const QWidget* widget, const QWidget* window)
{
    // The text box of an editable list takes the focus itself, so it is what a screen reader names.
    if (const auto* list = qobject_cast<const QComboBox*>(widget->parentWidget());
        list && list->isEditable() && list->lineEdit() == widget) {
        // The editable list's text box is checked on its own and must carry a name, even though
        // its operable parent would otherwise make the walk below call it inner.
        return false;
    }
    // Widgets with a qt_ name prefix are taken as Qt's own parts and never reported.
    if (widget->objectName().startsWith("qt_")) {
        return true;
    }
    // Walks up from the parent to the window itself, stopping at the window's parent. Any operable
    // ancestor means the widget belongs to that control, as a spin box's editor belongs to the
    // spin box.
    for (const QWidget* up = widget->parentWidget(); up && up != window->parentWidget(); up = up->parentWidget()) {
        if (operable(up) || up->objectName().startsWith("qt_")) {
            return true;
        }
    }
    // No ancestor claims it, so it is a control in its own right.
    return false;
}

/// Every operable control under `window` without a name, or whose name is only its current value: "Name of
/// Class: problem", one a line.
QStringList unnamed(QWidget* window)
{
    QStringList problems;
    // findChildren searches recursively, so controls nested in frames and tabs are included. The
    // window is put in front so that a window that is itself operable is checked too.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : std::as_const(widgets)) {
        if (!operable(widget) || inner(widget, window)) {
            continue;
        }
        // A widget with no accessible interface cannot be read at all, so that is reported in
        // place of any name problem.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        // The report label, such as CatDesc of QComboBox.
        const QString where = widget->objectName() + " of " + widget->metaObject()->className();
        if (!face) {
            problems << where + ": no accessible interface";
            continue;
        }
        // Trimmed so that a name of spaces only counts as no name.
        const QString name = face->text(QAccessible::Name).trimmed();
        // The value a control shows and the user changes; a grid's or a button's text is no such value.
        QString value;
        if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            value = list->currentText();
        } else if (const auto* box = qobject_cast<const QLineEdit*>(widget)) {
            value = box->text();
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
            value = spin->text();
        }
        // An empty name is reported once, as no name, whatever the value. A list showing 2004
        // March whose name is also 2004 March is reported as named by its value. An empty box with
        // an empty name gets only the first message.
        if (name.isEmpty()) {
            problems << where + ": no name";
        } else if (!value.isEmpty() && name == value.trimmed()) {
            problems << where + ": named by its value \"" + value + "\"";
        }
    }
    return problems;
}

// Lines are pipe-separated with the identifier first. Budget lines read identifier, month, year,
// category and amount, so 1|3|2004|1|150 gives Food 150 in March 2004, and the 200 of Groceries
// leaves it 50 over.
void writeTables(GuiHarness& h)
{
    h.writeTable("category.txt", {"1|Food", "2|Rent"});
    h.writeTable("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800"});
    h.writeTable("expense.txt", {"1|3/2/2004|1|Groceries|200"});
    h.writeTable("income.txt", {"1|3/1/2004|Salary|2000"});
}

/// The accessible name of a grid cell.
QString cellName(QWidget* grid, int row, int column)
{
    // Each step may yield null: no interface, not a table, or no such cell. Any of these gives an
    // empty string, so a wrong index fails the comparison instead of crashing.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(grid);
    QAccessibleTableInterface* table = face ? face->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(row, column) : nullptr;
    return cell ? cell->text(QAccessible::Name) : QString();
}

} // namespace

class tst_Accessibility : public GuiTestBase
{
    Q_OBJECT

private:
    // QVERIFY returns from this helper only, so after a failure the caller goes on to the next
    // window. The message puts the window's object name first and each problem on its own line.
    void checkNamed(QWidget* window)
    {
        QVERIFY(window);
        const QStringList problems = unnamed(window);
        QVERIFY2(problems.isEmpty(), qPrintable(window->objectName() + ":\n" + problems.join('\n')));
    }

private slots:
    void everyControlOfEveryWindowSaysWhatItIsFor()
    {
        writeTables(harness());
        Main& main = harness().start();
        main.show();
        checkNamed(&main);
        checkNamed(main.openBudget());
        checkNamed(main.openExpense());
        checkNamed(main.openIncome());
        checkNamed(main.openOptions());
        checkNamed(main.openGenericCat());
        checkNamed(main.openChartGrid());
        checkNamed(main.openPrintable());
        checkNamed(main.newWebView());
        // These dialogs are built on the stack with the main window as parent and are destroyed
        // when the function ends.
        fExport exportDialog(main, &main);
        checkNamed(&exportDialog);
        fMonthYear picker(harness().app(), &main);
        checkNamed(&picker);
        fAbout about(main, &main);
        checkNamed(&about);
        fAgreement agreement(harness().app(), &main);
        checkNamed(&agreement);

        // A one-line statement is written and its path queued in the harness's dialogs, so that
        // importStatement has a file to open.
        QFile statement(harness().path("statement.csv"));
        QVERIFY(statement.open(QIODevice::WriteOnly));
        statement.write("Date,Description,Amount\r\n03/02/2004,Corner Shop,-5.00\r\n");
        statement.close();
        harness().dialogs.statementFiles.push_back(statement.fileName());
        fImport* import = main.importStatement();
        checkNamed(import);
        import->findChild<QPushButton*>("cmdPreview")->click();
        // Checked again after Preview, so that whatever the preview puts in the window meets the
        // same rule.
        checkNamed(import);
        import->reject();
    }

    void gridsSayWhatAndWhichMonthTheyShow()
    {
        writeTables(harness());
        Main& main = harness().start();
        main.show();
        // The fixture's dates all fall in March 2004, the month these screens open on. After 2004
        // Overall is chosen, the name gives the year alone.
        QCOMPARE(main.openBudget()->grid()->accessibleName(), QString("Budget for March 2004"));
        fExpense* expenses = main.openExpense();
        QCOMPARE(expenses->grid()->accessibleName(), QString("Expenses for March 2004"));
        choosePeriod(expenses, "2004 Overall");
        QCOMPARE(expenses->grid()->accessibleName(), QString("Expenses for 2004"));
        QCOMPARE(main.openIncome()->grid()->accessibleName(), QString("Income for March 2004"));
    }

    void listsAreNamedForTheirPurpose()
    {
        writeTables(harness());
        Main& main = harness().start();
        main.show();
        fExpense* expenses = main.openExpense();
        QCOMPARE(expenses->monthYear()->accessibleName(), QString("Month shown"));
        QCOMPARE(expenses->findChild<QComboBox*>("CatDesc")->accessibleName(),
                 QString("Category of the edited expense"));
        fBudget* budget = main.openBudget();
        QCOMPARE(budget->findChild<QComboBox*>("NewCatDesc")->accessibleName(), QString("New category"));
        fOption* options = main.openOptions();
        QCOMPARE(options->findChild<QComboBox*>("FntSz")->accessibleName(), QString("Font size"));
    }

    void deleteCellsNameTheirRowAndFiguresKeepTheirSign()
    {
        writeTables(harness());
        Main& main = harness().start();
        main.show();
        fExpense* expenses = main.openExpense();
        // Columns 6, 4 and 8 are the delete columns of the expense, income and budget grids, and
        // each delete cell names its row's description or category.
        QCOMPARE(cellName(expenses->grid(), 0, 6), QString("Delete Groceries"));
        fIncome* income = main.openIncome();
        QCOMPARE(cellName(income->grid(), 0, 4), QString("Delete Salary"));
        fBudget* budget = main.openBudget();
        QCOMPARE(cellName(budget->grid(), 0, 8), QString("Delete Food"));
        // Food: 150 budgeted, 200 spent. Red on screen is a minus sign in words.
        QCOMPARE(cellName(budget->grid(), 0, 7), QString("-50.00"));
    }
};

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
