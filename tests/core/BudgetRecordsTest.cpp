// SPDX-License-Identifier: MIT
// The four table classes over small fixture tables: month and period rules, copy-forward, refusals, recent
// activity and the monthly status.
#include "budget/AppContext.h"
#include "budget/RecentActivity.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

using namespace pursekin;

namespace {

Money money(const char* text)
{
    // The parsed result is dereferenced without a check, so every literal given to this helper
    // must be a valid amount, such as "12.5" or "-5".
    return *Money::parse(text);
}
Date date(const char* text)
{
    // The parsed date is dereferenced the same way, so callers pass only month/day/year text that
    // parses, as in "3/1/2004".
    return *Date::parse(text);
}

class BudgetRecords : public pursekin::test::AppFixture
{
protected:
    // Walks the record set from its first row to Eof and collects the named field of each row as
    // text, so the vector keeps the set's own row order. The cursor is left at Eof afterwards.
    static std::vector<std::string> column(RecordSet& rs, const char* field)
    {
        std::vector<std::string> values;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            values.push_back(rs.Get(field).toText());
        }
        return values;
    }
};

using Strings = std::vector<std::string>;

TEST_F(BudgetRecords, MonthBudgetJoinsDescriptionsAndSpendingOrderedByDescription)
{
    table("category.txt", {"1|Rent", "2|Food", "3|Auto"});
    table("budget.txt", {"1|3|2004|1|800", "2|3|2004|2|250", "3|3|2004|3|100", "4|4|2004|2|999"});
    table("expense.txt", {"1|3/2/2004|2|Groceries|12.5", "2|3/31/2004|2|Market|7.25", "3|4/1/2004|2|April|50",
                          "4|3/10/2004|3|Gas|130"});
    // The third argument is false, so March is only read and nothing is copied into it; April's
    // 999 line and the 4/1 expense fall outside March.
    auto rs = start().gBudget->GetMonthBudget(3, 2004, false);
    EXPECT_EQ(column(*rs, "CatDesc"), (Strings{"Auto", "Food", "Rent"}));
    // Food's spending is 12.5 + 7.25 = 19.75, which shows both 3/2 and 3/31 count. Auto spent 130,
    // and Rent has no expense, so it shows 0.
    EXPECT_EQ(column(*rs, "SpentAmt"), (Strings{"130", "19.75", "0"}));
    // Remaining is budget minus spending: Auto 100 - 130 = -30, Food 250 - 19.75 = 230.25 and Rent
    // 800 - 0 = 800.
    EXPECT_EQ(column(*rs, "Remaining"), (Strings{"-30", "230.25", "800"}));
    EXPECT_GE(rs->FieldIndex("RowNumber"), 0) << "the table's hidden fields come along";
}

TEST_F(BudgetRecords, CopyForwardCopiesThePreviousMonthOnceAndLooksBackOneMonthOnly)
{
    table("category.txt", {"1|Rent", "2|Food", "3|Auto", "4|Fun"});
    table("budget.txt",
          {"1|1|2004|1|1", "2|2|2004|1|800", "3|2|2004|2|250", "4|2|2004|3|100", "5|2|2004|4|-5", "6|12|2003|2|300"});
    cBudget& budget = *start().gBudget;

    // March has no lines of its own and copying is requested, so February's four lines are
    // appended to budget.txt. It grows from 6 lines to 10, Fun's -5 is carried over unchanged, and
    // the single January line is not used.
    auto march = budget.GetMonthBudget(3, 2004, true);
    EXPECT_EQ(column(*march, "CatDesc"), (Strings{"Auto", "Food", "Fun", "Rent"}));
    EXPECT_EQ(column(*march, "Amount"), (Strings{"100", "250", "-5", "800"}));
    EXPECT_EQ(lines("budget.txt").size(), 10u);
    // March now has its own lines, so the second request only reads and returns the four copied
    // rows.
    EXPECT_EQ(budget.GetMonthBudget(3, 2004, true)->RecordCount(), 4);
    EXPECT_EQ(lines("budget.txt").size(), 10u) << "asking again copies nothing";

    // May's previous month (April) is empty: nothing is copied, March is never consulted.
    EXPECT_EQ(budget.GetMonthBudget(5, 2004, true)->RecordCount(), 0);
    EXPECT_EQ(lines("budget.txt").size(), 10u);

    auto january = budget.GetMonthBudget(1, 2004, true); // has its own line; nothing copied
    EXPECT_EQ(january->RecordCount(), 1);
    auto january2005 = budget.GetMonthBudget(1, 2005, true);
    EXPECT_EQ(january2005->RecordCount(), 0) << "December 2004 is empty";
}

TEST_F(BudgetRecords, JanuaryIsCopiedFromDecemberOfThePreviousYear)
{
    table("category.txt", {"1|Food"});
    table("budget.txt", {"1|12|2003|1|300"});
    // The previous month of January 2004 is December 2003, so its one Food line is copied with
    // Month 1, Year 2004 and the next free id, 2.
    auto rs = start().gBudget->GetMonthBudget(1, 2004, true);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->GetInt("Month"), 1);
    EXPECT_EQ(rs->GetInt("Year"), 2004);
    EXPECT_EQ(rs->GetMoney("Amount"), money("300"));
    EXPECT_EQ(lines("budget.txt"), (Strings{"1|12|2003|1|300", "2|1|2004|1|300"}));
}

// A hand-edited month that holds a category twice: the new month keeps one line per category, the first, as
// saving each copied line on its own would (the second is refused as already there).
TEST_F(BudgetRecords, CopyForwardKeepsOneLinePerCategory)
{
    table("category.txt", {"1|Food", "2|Rent"});
    table("budget.txt", {"1|2|2004|1|300", "2|2|2004|2|800", "3|2|2004|1|50"});
    auto march = start().gBudget->GetMonthBudget(3, 2004, true);
    EXPECT_EQ(column(*march, "CatDesc"), (Strings{"Food", "Rent"}));
    // Food keeps the first amount, 300, rather than the later 50 or the sum 350, and Rent's 800
    // comes over unchanged.
    EXPECT_EQ(column(*march, "Amount"), (Strings{"300", "800"}));
}

TEST_F(BudgetRecords, WholeYearSumsEachCategoryAndLeavesIdsWorking)
{
    table("category.txt", {"1|Rent", "2|Food"});
    table("budget.txt", {"1|1|2004|2|100", "2|2|2004|1|800", "3|2|2004|2|100", "4|3|2004|2|100", "5|3|2003|2|7"});
    table("expense.txt", {"1|1/5/2004|2|A|10", "2|12/31/2004|2|B|5", "3|1/1/2005|2|C|1000"});
    cBudget& budget = *start().gBudget;
    // Month 0 asks for the whole year 2004. Food sums its January, February and March lines, 100 +
    // 100 + 100 = 300, and the March 2003 line of 7 is left out.
    auto year = budget.GetMonthBudget(0, 2004, false);
    EXPECT_EQ(column(*year, "CatDesc"), (Strings{"Food", "Rent"}));
    EXPECT_EQ(column(*year, "Amount"), (Strings{"300", "800"}));
    // Food's spending is 10 + 5 = 15: the expenses on 1/5/2004 and 12/31/2004 count, and the one
    // on 1/1/2005 lies outside the year.
    EXPECT_EQ(column(*year, "SpentAmt"), (Strings{"15", "0"}));
    EXPECT_EQ(column(*year, "Remaining"), (Strings{"285", "800"}));
    // A month of -1 yields no rows from the budget query.
    EXPECT_EQ(budget.GetMonthBudget(-1, 2004, false)->RecordCount(), 0);

    // After the summed query, AddNew still hands out id 6, one past the highest id 5. Load(3)
    // still finds the stored March Food line of 100, so the per-year sums have not replaced the
    // table's rows.
    ASSERT_TRUE(budget.AddNew());
    EXPECT_EQ(budget.ID(), 6);
    ASSERT_TRUE(budget.Load(3));
    EXPECT_EQ(budget.Amount(), money("100"));
    EXPECT_EQ(budget.CatID(), 2);
}

TEST_F(BudgetRecords, DuplicateLineIsRefusedAndLeavesNoTrace)
{
    table("category.txt", {"1|Food"});
    table("budget.txt", {"1|3|2004|1|250"});
    cBudget& budget = *start().gBudget;
    budget.AddNew();
    budget.setMnth(3);
    budget.setYr(2004);
    budget.setCatID(1);
    budget.setAmount(money("10"));
    // Month 3, year 2004 and category 1 already have a line, so Save is refused.
    EXPECT_FALSE(budget.Save());
    EXPECT_EQ(budget.ErrDesc(), "Category already exists for this month/year");
    // The refused new line is gone from March as well, which still holds only the original line.
    EXPECT_EQ(budget.GetMonthBudget(3, 2004, false)->RecordCount(), 1);

    budget.AddNew();
    budget.setMnth(4);
    budget.setYr(2004);
    budget.setCatID(1);
    budget.setAmount(money("20"));
    // The same category in April is accepted and appended with id 2.
    EXPECT_TRUE(budget.Save());
    EXPECT_EQ(lines("budget.txt"), (Strings{"1|3|2004|1|250", "2|4|2004|1|20"}));
}

TEST_F(BudgetRecords, MonthAndYearWritesAreValidated)
{
    table("budget.txt", {"1|3|2004|1|250"});
    cBudget& budget = *start().gBudget;
    ASSERT_TRUE(budget.Load(1));
    struct Case
    {
        int month, year;
        int expectedMonth, expectedYear;
        const char* error;
    };
    // The cases run one after another against the same loaded record, so each starts from the
    // values the previous one left. A refused month keeps 3. The third case's month 12 is accepted
    // while its year 1990 is refused and leaves 2004. The fourth case's 2701 is refused, and the
    // last case stores 2700.
    for (const Case& c : {Case{0, 2004, 3, 2004, "Month must be between 1 and 12."},
                          Case{13, 2004, 3, 2004, "Month must be between 1 and 12."},
                          Case{12, 1990, 12, 2004, "Year must be between 1990 and 2700."},
                          Case{1, 2701, 1, 2004, "Year must be between 1990 and 2700."}, Case{1, 2700, 1, 2700, ""}}) {
        budget.setMnth(static_cast<std::int16_t>(c.month));
        budget.setYr(static_cast<std::int16_t>(c.year));
        EXPECT_EQ(budget.Mnth(), c.expectedMonth);
        EXPECT_EQ(budget.Yr(), c.expectedYear);
        // The last case has no message to compare and only checks the stored month and year.
        if (*c.error) {
            EXPECT_EQ(budget.ErrDesc(), c.error);
        }
    }
}

TEST_F(BudgetRecords, PeriodListsAlwaysHoldTheCurrentMonthAndUnusedCategoriesAreComplement)
{
    table("category.txt", {"1|Rent", "2|Food", "3|Auto"});
    start();
    // budget.txt is not written at this point, yet both period lists already hold one entry,
    // 3/2004, which the test's name calls the current month.
    auto years = app->gBudget->GetAllYearRecordSet();
    EXPECT_EQ(column(*years, "Year"), (Strings{"2004"}));
    auto months = app->gBudget->GetAllMonthYearRecordSet();
    EXPECT_EQ(column(*months, "Month"), (Strings{"3"}));

    table("budget.txt", {"1|5|2006|1|1", "2|3|2004|1|1", "3|3|2004|2|1", "4|3|2004|3|1", "5|1|2001|2|1"});
    cBudget budget(*app);
    EXPECT_EQ(column(*budget.GetAllYearRecordSet(), "Year"), (Strings{"2004", "2006", "2001"}));
    // March 2004 uses all three categories, so no category is left unused.
    EXPECT_EQ(budget.GetUnusedCategories(3, 2004)->RecordCount(), 0);
    // In May 2006 only Rent has a line, so Food and Auto remain. Month 0 for 2004 matches no line
    // here and returns all three categories.
    EXPECT_EQ(column(*budget.GetUnusedCategories(5, 2006), "CatDesc"), (Strings{"Food", "Auto"}));
    EXPECT_EQ(budget.GetUnusedCategories(0, 2004)->RecordCount(), 3);
    EXPECT_TRUE(budget.Does_Month_Year_CatID_Exist(5, 2006, 1));
    EXPECT_FALSE(budget.Does_Month_Year_CatID_Exist(5, 2006, 2));
}

TEST_F(BudgetRecords, MissingCategoryShowsAVisibleDescription)
{
    table("category.txt", {"1|Food"});
    table("budget.txt", {"1|3|2004|9|10"});
    auto rs = start().gBudget->GetMonthBudget(3, 2004, false);
    EXPECT_EQ(rs->GetText("CatDesc"), "(unknown category 9)");
}

TEST_F(BudgetRecords, ExpensePeriodsIncludeBothEnds)
{
    table("expense.txt", {"1|3/1/2004|4|A|12.50", "2|3/31/2004|4|B|7.25", "3|3/15/2004|5|C|100.00",
                          "4|4/1/2004|4|D|1000", "5|3/20/2004|4|Refund|-20", "6|12/31/2700|4|Far|1"});
    cExpense& e = *start().gExpense;
    struct Case
    {
        int m, y, cat;
        const char* expected;
    };
    // Category 4 in March is 12.50 + 7.25 - 20 = -0.25, so both 3/1 and 3/31 count and the refund
    // subtracts. Month 0 of 2004 adds April's 1000 to give 999.75. Month -1 with year 1 adds the
    // 12/31/2700 expense of 1 to give 1000.75.
    for (const Case& c : {Case{3, 2004, 4, "-0.25"}, Case{3, 2004, 5, "100"}, Case{4, 2004, 4, "1000"},
                          Case{0, 2004, 4, "999.75"}, Case{-1, 1, 4, "1000.75"}, Case{2, 2004, 4, "0"}}) {
        EXPECT_EQ(
            e.GetCategoryMonthExpense(static_cast<std::int16_t>(c.m), static_cast<std::int16_t>(c.y), c.cat).toText(),
            c.expected)
            << c.m << "/" << c.y << " category " << c.cat;
    }
    // All categories for March are -0.25 + 100 = 99.75.
    EXPECT_EQ(e.GetMonthTotalExpense(3, 2004), money("99.75"));
    EXPECT_EQ(e.table().rs().RecordCount(), 6) << "no filter left behind";
    auto march = e.GetMonthExpense(3, 2004);
    // March holds rows 1, 2, 3 and 5. The returned set carries the joined CatDesc, which the
    // table's own record set does not have.
    EXPECT_EQ(march->RecordCount(), 4);
    EXPECT_GE(march->FieldIndex("CatDesc"), 0);
    EXPECT_LT(e.table().rs().FieldIndex("CatDesc"), 0);
}

TEST_F(BudgetRecords, RefusedExpenseDescriptionBlocksSaveUntilTheNextLoad)
{
    table("category.txt", {"4|Food"});
    table("expense.txt", {"1|3/1/2004|4|Lunch|12.5"});
    cExpense& e = *start().gExpense;
    const auto before = lines("expense.txt");
    ASSERT_TRUE(e.Load(1));
    // Setting an empty description records a refusal right away, and the following Save fails
    // without touching expense.txt.
    e.setTrxDesc("");
    EXPECT_EQ(e.ErrorDescription(), "Please enter a description to continue.");
    EXPECT_FALSE(e.Save());
    EXPECT_EQ(lines("expense.txt"), before);
    // Loading again clears the refusal, so Save succeeds and the stored description is still
    // Lunch.
    ASSERT_TRUE(e.Load(1));
    EXPECT_TRUE(e.Save());
    ASSERT_TRUE(e.Load(1));
    EXPECT_EQ(e.TrxDesc(), "Lunch");
    EXPECT_FALSE(e.Load(42));
    EXPECT_EQ(e.ErrorDescription(), "Could not find the requested expense ID.");

    e.AddNew();
    e.setTrxDesc("Line\nbreak");
    EXPECT_NE(e.ErrorDescription().find("line break"), std::string::npos);
    EXPECT_FALSE(e.Save());
    // A description containing a newline is refused at Save. The added record is removed, and the
    // record set is back to its single loaded row.
    EXPECT_EQ(e.table().rs().RecordCount(), 1) << "the refused new expense is taken out again";
}

TEST_F(BudgetRecords, ExpenseExistsMatchesAQuoteInsideTheDescription)
{
    table("expense.txt", {"1|3/1/2004|4|Joe's Diner|12.5"});
    cExpense& e = *start().gExpense;
    // Only the full description on the same date, amount and category matches. The prefix "Joe's"
    // and the date 3/2 both fail to match.
    EXPECT_TRUE(e.Expense_Exists(money("12.5"), date("3/1/2004"), "Joe's Diner", 4));
    EXPECT_FALSE(e.Expense_Exists(money("12.5"), date("3/1/2004"), "Joe's", 4));
    EXPECT_FALSE(e.Expense_Exists(money("12.5"), date("3/2/2004"), "Joe's Diner", 4));
}

TEST_F(BudgetRecords, IncomeDescriptionLimitAndRefusedNewRecord)
{
    table("income.txt", {"1|3/1/2004|Pay|1500", "2|3/31/2004|Bonus|250.50"});
    cIncome& inc = *start().gIncome;
    // March income is 1500 + 250.50 = 1750.50, and both 3/1 and 3/31 count. April has no income
    // and gives a default Money, and month 0 covers the whole year.
    EXPECT_EQ(inc.GetMonthTotalIncome(3, 2004), money("1750.50"));
    EXPECT_EQ(inc.GetMonthTotalIncome(4, 2004), Money());
    EXPECT_EQ(inc.GetMonthTotalIncome(0, 2004), money("1750.50"));
    EXPECT_LT(inc.GetMonthIncome(3, 2004)->FieldIndex("CatDesc"), 0);

    inc.AddNew();
    // Fifty characters are stored, while fifty-one are refused with the message below. Save then
    // fails with the same message, removes the new record from memory and leaves income.txt
    // unchanged.
    inc.setIncDesc(std::string(50, 'x'));
    EXPECT_EQ(inc.IncDesc(), std::string(50, 'x'));
    inc.setIncDesc(std::string(51, 'y'));
    EXPECT_EQ(inc.ErrDesc(), "Description must be more then 0 characters and less then 50 characters.");
    const auto before = lines("income.txt");
    EXPECT_FALSE(inc.Save());
    EXPECT_EQ(inc.ErrDesc(), "Description must be more then 0 characters and less then 50 characters.");
    EXPECT_EQ(inc.table().rs().RecordCount(), 2) << "the refused new record is gone from memory";
    EXPECT_EQ(lines("income.txt"), before);
    EXPECT_FALSE(inc.Load(99));
    EXPECT_FALSE(inc.ErrDesc().empty()) << "a failed load leaves the refusal";
    // A successful Load clears the refusal, so the record saves again.
    ASSERT_TRUE(inc.Load(1));
    EXPECT_TRUE(inc.Save());
}

TEST_F(BudgetRecords, CategoryLookupOnlyReadsAndAddingHoldsEachDescriptionOnce)
{
    cCategory& cat = *start().gCategory;
    // Looking up a description that does not exist returns 0 and does not add a row.
    EXPECT_EQ(cat.FindCatID("Joe's"), 0);
    EXPECT_TRUE(lines("category.txt").empty()) << "a lookup never writes";
    EXPECT_EQ(cat.AddCategory("Joe's"), 1);
    // Lookups ignore case, so "joe's" finds id 1, and adding "JOE'S" is refused, returning 0 with
    // an error.
    EXPECT_EQ(cat.FindCatID("joe's"), 1);
    EXPECT_EQ(cat.AddCategory("JOE'S"), 0) << "a description is held once";
    EXPECT_EQ(cat.ErrDesc(), "A category with that description already exists.");
    EXPECT_EQ(cat.AddCategory("Food"), 2);
    EXPECT_EQ(lines("category.txt"), (Strings{"1|Joe's", "2|Food"}));
    EXPECT_EQ(cat.table().rs().RecordCount(), 2) << "unfiltered after every lookup";
    // A second cCategory built over the same app sees both rows that were just added.
    cCategory other(*app);
    EXPECT_EQ(other.GetCategoryRecordSet().RecordCount(), 2);

    cat.AddNew();
    cat.setCatDesc(std::string(50, 'a'));
    EXPECT_EQ(cat.CatDesc(), std::string(50, 'a'));
    // A 51-character description is refused and the 50-character one stays.
    cat.setCatDesc(std::string(51, 'b'));
    EXPECT_EQ(cat.ErrDesc(), "Category description must be entered and fewer then fifty characters.");
    EXPECT_EQ(cat.CatDesc(), std::string(50, 'a'));
}

TEST_F(BudgetRecords, RecentActivityCoversTheLastWeekNewestFirst)
{
    table("expense.txt", {"1|3/8/2004|1|Seven days|0.5", "2|3/7/2004|1|Eight days|1", "3|3/15/2004|1|Rent|100",
                          "4|3/20/2004|1|Future|2"});
    table("income.txt", {"1|3/15/2004|Pay|1500"});
    start();
    // Each entry is date, description and dollar amount with two decimals, each followed by CRLF,
    // and entries are separated by a blank line. Income and expenses are merged newest first, and
    // the 3/20 entry is included. The 3/8 expense is kept while the 3/7 one is dropped, and on
    // 3/15 Pay comes before Rent.
    EXPECT_EQ(RecentActivityText(*app), "3/20/2004\r\nFuture\r\n$2.00\r\n\r\n"
                                        "3/15/2004\r\nPay\r\n$1500.00\r\n\r\n"
                                        "3/15/2004\r\nRent\r\n$100.00\r\n\r\n"
                                        "3/8/2004\r\nSeven days\r\n$0.50\r\n\r\n");
    // Once the fixture clock moves to 2005-01-01, no posting falls in the window, so a fixed
    // message is returned instead.
    clock.set(Date::fromYmd(2005, 1, 1));
    EXPECT_EQ(RecentActivityText(*app), "No transaction posted for the past week");
}

TEST_F(BudgetRecords, MonthlyStatusListsBudgetedMonthsUpToTodayNewestFirst)
{
    table("budget.txt",
          {"1|1|2004|1|100", "2|1|2004|2|50", "3|3|2004|1|10", "4|4|2004|1|10", "5|5|2004|1|10", "6|12|2003|1|5"});
    table("expense.txt", {"1|1/5/2004|1|A|40", "2|5/2/2004|1|B|3", "3|2/2/2004|1|Unbudgeted|1"});
    table("income.txt", {"1|1/1/2004|Pay|100"});
    auto rs = start().gBudget->GetMonthlyStatus();
    // February has an expense but no budget line, so it is not listed. April, per the message, is
    // left out, while May, which has a 5/2 expense, stays.
    EXPECT_EQ(column(*rs, "Month"), (Strings{"5", "3", "1", "12"})) << "April is later than today and idle";
    EXPECT_EQ(column(*rs, "Spent"), (Strings{"3", "0", "40", "0"}));
    EXPECT_EQ(column(*rs, "Earned"), (Strings{"0", "0", "100", "0"}));
    // January is budgeted at 100 + 50 = 150, spent 40 and earned 100. May spent 3 on its budget of
    // 10.
    EXPECT_EQ(column(*rs, "Budgeted"), (Strings{"10", "10", "150", "5"}));
}

} // namespace

namespace {

TEST_F(BudgetRecords, ADamagedTableIsReportedAndNeverSavedOver)
{
    table("budget.txt", {"1|3|2004|1|250", "2|3|2004|1|not money"});
    const auto before = lines("budget.txt");
    start();
    const auto problems = app->tableLoadProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("budget.txt"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("line 2"), std::string::npos) << problems[0];
    app->gBudget->AddNew();
    app->gBudget->setMnth(4);
    app->gBudget->setYr(2004);
    app->gBudget->setCatID(1);
    // Once budget.txt has failed to load, the new line is refused and the file keeps its original
    // text.
    EXPECT_FALSE(app->gBudget->Save());
    EXPECT_EQ(lines("budget.txt"), before);
}

} // namespace
