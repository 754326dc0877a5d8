// SPDX-License-Identifier: MIT
#pragma once

// Qt's headers come first, as in GuiHarness.h: moc reads the tests that include this file.
#include <QString>
#include <QStringList>
#include <QtTest>

#ifndef Q_MOC_RUN
#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "screens/fBudget.h"
#endif

// What the budget screen's two test files share: the March fixture and opening the screen over it.
namespace pursekin::test {

/// Food, Rent and Fun; March 2004 budgets Food 150 and Rent 800, with 40 spent on Food; February budgets Food 100.
inline void writeMarch(GuiHarness& h)
{
    h.writeTable("category.txt", {"1|Food", "2|Rent", "3|Fun"});
    h.writeTable("budget.txt", {"1|2|2004|1|100", "2|3|2004|1|150", "3|3|2004|2|800"});
    h.writeTable("expense.txt", {"1|3/2/2004|1|Groceries|40", "2|2/9/2004|1|Groceries|30"});
}

/// The visible cells of each row: "Food|150.00|40.00|110.00".
inline QStringList rows(const fBudget* screen)
{
    return gridRows(*screen, {4, 5, 6, 7});
}

/// The tests of the budget screen, each on its own harness (GuiTestBase), open the screen on the main window.
class BudgetScreenTest : public GuiTestBase
{
protected:
    fBudget* screen = nullptr;

    fBudget* open()
    {
        Main& main = harness().start();
        main.show();
        if (!QTest::qWaitForWindowExposed(&main)) {
            return nullptr;
        }
        screen = main.openBudget();
        return screen;
    }
    template <class T> T* child(const char* name) const { return screen->findChild<T*>(name); }
};

} // namespace pursekin::test
