// SPDX-License-Identifier: MIT
// Splitting an expense on the expense screen, from the keyboard alone.
// Qt's headers come first: moc cannot parse the standard library's concepts when it meets them before Qt's own.
#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "budget/cExpense.h"
#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "screens/GridTable.h"
#include "screens/fExpense.h"
#include "screens/fIncome.h"
#include "screens/fSplit.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Each processEvents turn can post more events, so several turns let chains of queued work finish
// before the deferred refresh runs and the grid and tables are read.
void settle()
{
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::processEvents();
    }
    letRefreshRun();
}

} // namespace

class tst_Split : public GuiTestBase
{
    Q_OBJECT

private:
    // Reads the category's March 2004 expense total from the running app's expense object and
    // formats it, for example "61.20", so checks see stored state and not only the grid.
    QString total(std::int32_t catId)
    {
        return QString::fromStdString(harness().app().gExpense->GetCategoryMonthExpense(3, 2004, catId).format());
    }

private slots:
    void aReceiptIsSplitFromTheKeyboardAndOneUndoTakesItBack()
    {
        harness().writeTable("category.txt", {"1|Food", "2|Household", "3|Gifts"});
        harness().writeTable("budget.txt", {"1|3|2004|1|300", "2|3|2004|2|100", "3|3|2004|3|50"});
        harness().writeTable("expense.txt", {"1|3/10/2004|1|Supermarket|84.37"});
        Main* main = harness().startActive();
        QVERIFY(main);
        fExpense* screen = main->openExpense();
        QVERIFY(screen);
        screen->grid()->setFocus();
        // Column 4 is the description cell: gridRows reads columns 3, 4 and 5 as category,
        // description and amount. Ctrl+T then splits the current row.
        screen->grid()->setCurrentCell(0, 4);

        press(Qt::Key_T, Qt::ControlModifier);
        // A QPointer becomes null when the dialog is destroyed, which is what QTRY_VERIFY(!dialog)
        // later waits for.
        QPointer<fSplit> dialog = screen->findChild<fSplit*>("fSplit");
        QVERIFY(dialog);
        QTRY_COMPARE(focusName(), QString("SplitCategory"));
        auto* remainder = dialog->findChild<QLabel*>("SplitRemainder");
        auto* ok = dialog->findChild<QPushButton*>("SplitOk");
        // With no part listed, the whole 84.37 is unassigned, and OK stays disabled until the
        // remainder reaches zero.
        QCOMPARE(remainder->text(), QString("Still to assign: 84.37"));
        QVERIFY(!ok->isEnabled());

        // Food is the expense's own category. Once a part is listed, the amount box offers what is left.
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("SplitAmount"));
        type("61.20");
        // The preview subtracts the typed part: 84.37 - 61.20 = 23.17.
        QCOMPARE(remainder->text(), QString("Still to assign: 84.37 (23.17 after this part)"));
        press(Qt::Key_Return);
        // Return lists the part and sends focus back to the category for the next one.
        QCOMPARE(focusName(), QString("SplitCategory"));
        type("Household");
        press(Qt::Key_Tab);
        // This part leaves 84.37 - 61.20 - 18.17 = 5.00 unassigned.
        type("18.17");
        press(Qt::Key_Tab);
        type("Cleaning");
        press(Qt::Key_Return);
        // The 5.00 still open keeps OK disabled.
        QVERIFY(!ok->isEnabled());
        // The list keeps the category of the part before (Household); Gifts is the one above it.
        press(Qt::Key_Up);
        press(Qt::Key_Tab);
        // The amount box is already filled with the 5.00 still unassigned, so Tab and Return are
        // enough to list the last part.
        QCOMPARE(dialog->findChild<QLineEdit*>("SplitAmount")->text(), QString("5.00"));
        press(Qt::Key_Return);
        QCOMPARE(remainder->text(), QString("Still to assign: 0.00"));
        // OK is enabled only now that the remainder is exactly zero.
        QVERIFY(ok->isEnabled());
        // Focus is not on a field that takes Return, so Return presses the enabled OK.
        press(Qt::Key_Return);
        settle();
        QTRY_VERIFY(!dialog);

        // The original row keeps id 1 and becomes the first part. The other parts take ids 2 and
        // 3. Amounts are stored without trailing zeros (61.2, 5). A part with no description of
        // its own keeps "Supermarket".
        const QStringList split = {"1|3/10/2004|1|Supermarket|61.2", "2|3/10/2004|2|Cleaning|18.17",
                                   "3|3/10/2004|3|Supermarket|5"};
        QCOMPARE(harness().readTable("expense.txt"), split);
        QCOMPARE(total(1), QString("61.20"));
        QCOMPARE(total(2), QString("18.17"));
        QCOMPARE(total(3), QString("5.00"));
        // Splitting moves money between categories but leaves the month total at 61.20 + 18.17 +
        // 5.00 = 84.37.
        QCOMPARE(QString::fromStdString(harness().app().gExpense->GetMonthTotalExpense(3, 2004).format()),
                 QString("84.37"));
        QCOMPARE(gridRows(*screen, {3, 4, 5}),
                 QStringList({"Food|Supermarket|61.20", "Gifts|Supermarket|5.00", "Household|Cleaning|18.17"}));
        // Row 0's description cell names the expense it came from. The same text is in the
        // accessible description, so screen readers get it too.
        const QModelIndex part = screen->grid()->model()->index(0, 4);
        QCOMPARE(part.data(Qt::ToolTipRole).toString(), QString("Part of \u201CSupermarket\u201D 84.37"));
        QCOMPARE(part.data(Qt::AccessibleDescriptionRole).toString(), QString("Part of \u201CSupermarket\u201D 84.37"));

        // One Undo takes back all three parts, and brings back the expense they replaced.
        QTRY_COMPARE(focusName(), screen->grid()->objectName());
        // Focus has to be back on the grid first, so that Ctrl+Z reaches the screen's Undo and not
        // a line edit.
        press(Qt::Key_Z, Qt::ControlModifier);
        settle();
        QCOMPARE(harness().readTable("expense.txt"), QStringList({"1|3/10/2004|1|Supermarket|84.37"}));
        // Household had only the split part, so its total returns to zero.
        QCOMPARE(total(2), QString("0.00"));
        QCOMPARE(gridRows(*screen, {3, 4, 5}), QStringList({"Food|Supermarket|84.37"}));

        // Deleting a part asks about the whole split, and takes all of it.
        press(Qt::Key_Y, Qt::ControlModifier);
        // Ctrl+Y redoes the split, bringing back the three rows that the delete below works on.
        settle();
        QCOMPARE(harness().readTable("expense.txt"), split);
        screen->grid()->setFocus();
        // Row 1 is a part other than the one holding id 1, so the question is shown whichever part
        // is chosen.
        screen->grid()->setCurrentCell(1, 4);
        // The queued "Yes" answers only this exact text, which names the original expense and the
        // count of parts.
        expectPrompts(harness(), {"Yes: This expense is part of \u201CSupermarket\u201D 84.37, split into 3 parts. "
                                  "Would you like to delete the whole split?"});
        press(Qt::Key_Delete);
        settle();
        // One Yes deletes all three parts, not only the selected row.
        QCOMPARE(harness().readTable("expense.txt"), QStringList());
        QCOMPARE(gridRows(*screen, {3, 4, 5}), QStringList());
    }

    void anIncomeIsSplitWithoutCategoriesAndItsPartsStayTogether()
    {
        harness().writeTable("income.txt", {"1|3/1/2004|Pay|1500"});
        Main* main = harness().startActive();
        QVERIFY(main);
        fIncome* screen = main->openIncome();
        QVERIFY(screen);
        screen->grid()->setFocus();
        // Column 2 of an income row is its description. Income has no category column.
        screen->grid()->setCurrentCell(0, 2);
        press(Qt::Key_T, Qt::ControlModifier);
        QPointer<fSplit> dialog = screen->findChild<fSplit*>("fSplit");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Split Income"));
        // An income split has no category field, so the dialog starts on the amount.
        QTRY_COMPARE(focusName(), QString("SplitAmount"));
        type("1400");
        press(Qt::Key_Tab);
        type("Salary");
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QString("SplitAmount"));
        // Tab passes over the amount box, already filled with 1500 - 1400 = 100.
        press(Qt::Key_Tab);
        type("Bonus");
        press(Qt::Key_Return);
        // The second Return presses OK, since nothing is left to assign.
        press(Qt::Key_Return);
        settle();
        QTRY_VERIFY(!dialog);
        const QStringList split = {"1|3/1/2004|Salary|1400", "2|3/1/2004|Bonus|100"};
        QCOMPARE(harness().readTable("income.txt"), split);

        // No to the question keeps every part; a part's amount is changed in the split editor only.
        QTRY_COMPARE(focusName(), screen->grid()->objectName());
        // The grid order need not follow the ids, so the Salary row is found by its description
        // among the column 2 values.
        const int salary = static_cast<int>(gridRows(*screen, {2}).indexOf("Salary"));
        QVERIFY(salary >= 0);
        screen->grid()->setCurrentCell(salary, 2);
        // "No" keeps every part. The table check below shows that nothing was deleted.
        expectPrompts(harness(), {"No: This income is part of \u201CPay\u201D 1500.00, split into 2 parts. Would "
                                  "you like to delete the whole split?"});
        press(Qt::Key_Delete);
        settle();
        QCOMPARE(harness().readTable("income.txt"), split);
        press(Qt::Key_Return);
        typeInto(screen->findChild<QLineEdit*>("TrxAmt"), "1300");
        // Saving a new amount on a part is refused with this message, so the stored 1400 stays.
        expectPrompts(harness(), {"This income is part of a split: change its amount with Split\u2026 (Ctrl+T)."});
        press(Qt::Key_Return);
        settle();
        QCOMPARE(harness().readTable("income.txt"), split);
        // Escape leaves the row with an unsaved edit. "No" to the save question throws the 1300
        // away.
        expectPrompts(harness(), {"No: Would you like to save your changes to Salary?"});
        press(Qt::Key_Escape);
    }
};

QTEST_MAIN(tst_Split)
#include "tst_split.moc"
