// SPDX-License-Identifier: MIT
// Totals over amounts near the edge of the money range: every query, screen total and report stays exact below the
// edge and shows "Out of range" beyond it, whether the amounts came in through the table classes or were already
// in the files; and percents are rounded exactly from the ten-thousandths.
#include "budget/AppContext.h"
#include "budget/RecentActivity.h"
#include "budget/cBudget.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "reports/Reports.h"
#include "support/AppFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace pursekin;

namespace {

using Strings = std::vector<std::string>;

// Percent cells are matched with their own prefix, which differs from Cell in its closing quotes,
// and every comparison below uses the exact text.
const std::string Cell = "  <td style='border-left:solid;border-right:solid;border-width:1px;'>";
const std::string Pct = "  <td style='border-left:solid;border-right:solid;border-width:1px;''>";

// The largest whole amount the entry screens take.
const std::string Largest = "922337203685477";

Money money(std::string_view text)
{
    // Test amounts are written as text and parsed, so they go through the same parser as entered
    // amounts.
    return Money::parse(text).value();
}

// Builds a total from ten-thousandths, so raw(10000) is one whole unit.
MoneyTotal raw(long long tenThousandths)
{
    return Money::fromRaw(tenThousandths);
}

TEST(MoneyTotalTest, StaysExactBeyondTheRangeAndShowsOnlyWhatFits)
{
    // The raw maximum, 9223372036854775807 ten-thousandths, is 922337203685477.5807, which formats
    // to two places as 922337203685477.58.
    const Money max = Money::fromRaw(std::numeric_limits<std::int64_t>::max());
    const Money min = Money::fromRaw(std::numeric_limits<std::int64_t>::min());
    MoneyTotal t = max;
    t += max;
    EXPECT_FALSE(t.toMoney());
    EXPECT_EQ(t.format(2), "Out of range");
    EXPECT_EQ(t.formatDollars(), "Out of range");
    EXPECT_FALSE(t.isNegative());
    t -= max; // back within the range: the sum was never cut
    ASSERT_TRUE(t.toMoney());
    EXPECT_EQ(*t.toMoney(), max);
    EXPECT_EQ(t.format(2), "922337203685477.58");

    MoneyTotal low = min;
    low += Money::fromRaw(-1);
    EXPECT_TRUE(low.isNegative());
    EXPECT_EQ(low.formatDollars(), "Out of range");
    // One ten-thousandth above the minimum is back within the range, and -922337203685477.5808
    // shows as -$922337203685477.58.
    EXPECT_EQ((low + Money::fromRaw(1)).formatDollars(), "-$922337203685477.58");

    // A total made from one known only to be beyond the range stays unknown, whatever is added to it.
    MoneyTotal unknown = MoneyTotal::outOfRange();
    unknown += min;
    unknown -= min;
    EXPECT_FALSE(unknown.known());
    EXPECT_FALSE(unknown.isZero());
    EXPECT_FALSE(unknown.isNegative());
    EXPECT_EQ(unknown.format(2), "Out of range");
    EXPECT_EQ((MoneyTotal(money("5")) - unknown).format(2), "Out of range");
}

TEST(MoneyTotalTest, PercentIsRoundedExactlyFromTheTenThousandths)
{
    struct Case
    {
        const char* name;
        MoneyTotal numerator;
        MoneyTotal denominator;
        const char* expected;
    };
    // For example, 2605499999999999 / 10000000000000000 is 26.05499999999999%, which stays 26.05;
    // 201 / 20000 is exactly 1.005%, which goes up to 1.01; 1 / 800 is 0.125%, which rounds to
    // 0.13; and -922337203685477 over one ten-thousandth is -9223372036854770000 times, shown as
    // -922337203685477000000.00%.
    const Case cases[] = {
        {"quarter", money("25"), money("100"), "25.00%"},
        {"negative", money("-25"), money("100"), "-25.00%"},
        {"negative denominator", money("25"), money("-100"), "-25.00%"},
        {"whole", money("100"), money("100"), "100.00%"},
        {"just below a half is not a tie", raw(2605499999999999), raw(10000000000000000), "26.05%"},
        {"just below a negative half", raw(-2605499999999999), raw(10000000000000000), "-26.05%"},
        {"just above a half", raw(2605500000000001), raw(10000000000000000), "26.06%"},
        {"a true tie goes away from zero", money("201"), money("20000"), "1.01%"},
        {"a negative tie goes away from zero", money("-201"), money("20000"), "-1.01%"},
        {"an eighth of a percent", money("1"), money("800"), "0.13%"},
        {"a third", money("1"), money("3"), "33.33%"},
        {"two thirds", money("2"), money("3"), "66.67%"},
        {"tiny negative shows no sign", raw(-1), money("1000"), "0.00%"},
        {"many times over", money("-922337203685477"), raw(1), "-922337203685477000000.00%"},
        {"totals beyond the range", MoneyTotal(money(Largest)) + money(Largest),
         MoneyTotal(money(Largest)) + money(Largest) + money(Largest) + money(Largest), "50.00%"},
        {"unknown numerator", MoneyTotal::outOfRange(), money("3"), "Out of range"},
        {"unknown denominator", money("3"), MoneyTotal::outOfRange(), "Out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatPercent(c.numerator, c.denominator), c.expected);
    }
    EXPECT_EQ(formatPercent(0.2605499999999999), "26.05%") << "no bias before rounding a double";
}

class Totals : public pursekin::test::AppFixture
{
protected:
    Totals() { std::filesystem::create_directories(dir / "html"); }

    /// Budget March 2004: Food (1) at 150 and Rent (2) at 800; February 2004: Food at 500000000000000.
    void budget()
    {
        table("category.txt", {"1|Food", "2|Rent"});
        table("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800", "3|2|2004|1|500000000000000"});
    }

    /// The table's rows, up to its end (the chart under it is checked elsewhere).
    static Strings bodyRows(const Strings& page)
    {
        // Skips the first 12 lines of the page and keeps the lines up to "</table>", or up to the
        // end if the page has none.
        return Strings(page.begin() + 12, std::find(page.begin(), page.end(), "</table>"));
    }

    /// Every question start-up, the screens and the reports ask of the tables; none may throw.
    void everyTotalIsShown(AppContext& a)
    {
        EXPECT_NO_THROW(RecentActivityText(a));
        for (const std::int16_t m : {3, 2, 0}) {
            EXPECT_NO_THROW(a.gBudget->GetMonthBudget(m, 2004, true));
        }
        EXPECT_NO_THROW(a.gBudget->GetMonthlyStatus());
        EXPECT_NO_THROW(savingsReportLines(a));
        a.ReportMonth = 0;
        a.ReportYear = 2004;
        EXPECT_NO_THROW(allocationReportLines(a));
        EXPECT_NO_THROW(BuildBudgetReportRecordSet(*a.gBudget->GetMonthBudget(3, 2004, false)));
    }
};

TEST_F(Totals, AFileWithAmountsWhoseTotalsLeaveTheRangeLoadsAndShowsThem)
{
    budget();
    // Two Largest amounts in Food in March add up to about 1844674407370954, which is beyond the
    // range, while Rent's 800 stays exact.
    table("expense.txt", {"1|3/1/2004|1|a|" + Largest, "2|3/2/2004|1|b|" + Largest, "3|3/3/2004|2|rent|800"});
    table("income.txt", {"1|3/1/2004|Pay|" + Largest, "2|3/2/2004|Bonus|" + Largest});
    AppContext& a = start();
    everyTotalIsShown(a);

    auto month = a.gBudget->GetMonthBudget(3, 2004, false);
    ASSERT_EQ(month->RecordCount(), 2);
    month->MoveFirst();
    EXPECT_EQ(month->GetText("CatDesc"), "Food");
    EXPECT_EQ(month->GetMoney("Amount"), money("150"));
    EXPECT_FALSE(totalField(*month, "SpentAmt").known());
    EXPECT_FALSE(totalField(*month, "Remaining").known());
    month->MoveNext();
    EXPECT_EQ(totalField(*month, "Remaining").format(2), "0.00");

    auto status = a.gBudget->GetMonthlyStatus();
    ASSERT_EQ(status->RecordCount(), 2);
    EXPECT_EQ(status->GetInt("Month"), 3);
    EXPECT_FALSE(totalField(*status, "Spent").known());
    EXPECT_FALSE(totalField(*status, "Earned").known());
    // 150 + 800 = 950, exact even though the spending and earnings of the same month are out of
    // range.
    EXPECT_EQ(totalField(*status, "Budgeted").format(2), "950.00");

    // Rows 2 to 5 hold the month's cells and rows 16 to 19 the bold total row; each must read Out
    // of range.
    const Strings savings = bodyRows(savingsReportLines(a));
    ASSERT_EQ(savings.size(), 21u);
    EXPECT_EQ(Strings(savings.begin() + 2, savings.begin() + 6),
              (Strings{Cell + "<center>Out of range</center></td>", Cell + "<center>Out of range</center></td>",
                       Cell + "<center>Out of range</center></td>", Pct + "<center>Out of range</center></td>"}));
    EXPECT_EQ(
        Strings(savings.begin() + 16, savings.begin() + 20),
        (Strings{Cell + "<center><b>Out of range</b></center></td>", Cell + "<center><b>Out of range</b></center></td>",
                 Cell + "<center><b>Out of range</b></center></td>",
                 Pct + "<center><b>Out of range</b></center></td>"}));

    a.ReportMonth = 3;
    a.ReportYear = 2004;
    const Strings allocation = bodyRows(allocationReportLines(a));
    EXPECT_EQ(Strings(allocation.begin(), allocation.begin() + 7),
              (Strings{"<tr>", Cell + "<center>Food</center></td>", Cell + "<center>$150.00</center></td>",
                       Cell + "<center>Out of range</center></td>", Cell + "<center>Out of range</center></td>",
                       Cell + "<center>Out of range</center></td>", "</tr>"}));
    EXPECT_EQ(reportDataText(*BuildBudgetReportRecordSet(*a.gBudget->GetMonthBudget(3, 2004, false))),
              "Category\x01"
              "Budgeted\x01Spent Amount\x01Remaining\x01\r\n"
              "Food\x01$150.00\x01Out of range\x01Out of range\x01\r\n"
              "Rent\x01$800.00\x01$800.00\x01$0.00\x01\r\n");
}

TEST_F(Totals, AYearWhoseBudgetLeavesTheRangeShowsItsTotalAsOutOfRange)
{
    budget();
    // Replaces the budget that budget() wrote: 500000000000000 twice, less 10, is 999999999999990,
    // beyond 922337203685477.5807.
    table("budget.txt", {"1|1|2004|1|500000000000000", "2|2|2004|1|500000000000000", "3|3|2004|1|-10"});
    table("expense.txt", {"1|1/1/2004|1|a|" + Largest, "2|2/1/2004|1|b|-" + Largest});
    AppContext& a = start();
    everyTotalIsShown(a);
    auto year = a.gBudget->GetMonthBudget(0, 2004, false);
    ASSERT_EQ(year->RecordCount(), 1);
    EXPECT_FALSE(totalField(*year, "Amount").known());
    EXPECT_FALSE(totalField(*year, "Remaining").known());
    // Largest minus Largest is 0, so the year's spending is exact even though its first month went
    // past the edge.
    EXPECT_EQ(totalField(*year, "SpentAmt").format(2), "0.00") << "a year's spending is exact across the edge";
}

TEST_F(Totals, TotalsThatComeBackWithinTheRangeAreExact)
{
    budget();
    // Largest + Largest - Largest + 0.5 comes back within the range as 922337203685477.50, and
    // Food's remaining is 150 minus that, -922337203685327.50.
    table("expense.txt", {"1|3/1/2004|1|a|" + Largest, "2|3/2/2004|1|b|" + Largest, "3|3/3/2004|1|c|-" + Largest,
                          "4|3/4/2004|1|d|0.5"});
    AppContext& a = start();
    EXPECT_EQ(a.gExpense->GetCategoryMonthExpense(3, 2004, 1).format(2), "922337203685477.50");
    EXPECT_EQ(a.gExpense->GetMonthTotalExpense(3, 2004).format(2), "922337203685477.50");
    auto month = a.gBudget->GetMonthBudget(3, 2004, false);
    EXPECT_EQ(totalField(*month, "Remaining").format(2), "-922337203685327.50");
}

TEST_F(Totals, AmountsEnteredThroughTheTableClassesAreTakenAndTheirTotalsShown)
{
    budget();
    AppContext& a = start();
    // Each round saves one Largest expense and one income of 99999999999999.99; two incomes make
    // 199999999999999.98, which is within the range, while two expenses are beyond it.
    for (int i = 0; i < 2; ++i) {
        a.gExpense->AddNew();
        a.gExpense->setTrxDate(Date::fromYmd(2004, 3, 10));
        a.gExpense->setCatID(1);
        a.gExpense->setTrxDesc("big");
        a.gExpense->setTrxAmt(money(Largest));
        ASSERT_TRUE(a.gExpense->Save());
        a.gIncome->AddNew();
        a.gIncome->setIncDate(Date::fromYmd(2004, 3, 10));
        a.gIncome->setIncDesc("big");
        a.gIncome->setIncAmt(money("99999999999999.99"));
        ASSERT_TRUE(a.gIncome->Save());
    }
    everyTotalIsShown(a);
    EXPECT_FALSE(a.gExpense->GetMonthTotalExpense(3, 2004).toMoney());
    EXPECT_EQ(a.gIncome->GetMonthTotalIncome(3, 2004).format(2), "199999999999999.98");

    // A later start over the same files shows the same.
    app.reset();
    AppContext& again = start();
    everyTotalIsShown(again);
    auto month = again.gBudget->GetMonthBudget(3, 2004, false);
    month->MoveFirst();
    EXPECT_EQ(totalField(*month, "SpentAmt").format(2), "Out of range");
}

TEST_F(Totals, PercentsOfTheReportsAreRoundedToTheNearestHundredth)
{
    // March saves 2605499999.9999 of 10000000000 and leaves as much of the same budget: 26.054999999999%, within
    // a billionth of a percent of the half. February saves 201 of 20000, 1.005% exactly.
    table("category.txt", {"1|Food"});
    table("budget.txt", {"1|3|2004|1|10000000000", "2|2|2004|1|20000"});
    table("expense.txt", {"1|3/1/2004|1|a|7394500000.0001", "2|2/2/2004|1|c|19799"});
    table("income.txt", {"1|3/1/2004|Pay|10000000000", "2|2/1/2004|Pay|20000"});
    AppContext& a = start();
    const Strings savings = bodyRows(savingsReportLines(a));
    ASSERT_EQ(savings.size(), 21u);
    // Row 5 is March's percent and row 12 February's.
    EXPECT_EQ(savings[5], Pct + "<center>26.05%</center></td>");
    EXPECT_EQ(savings[12], Pct + "<center>1.01%</center></td>") << "201 of 20000 is a true tie";
    a.ReportMonth = 3;
    a.ReportYear = 2004;
    EXPECT_EQ(bodyRows(allocationReportLines(a))[5], Cell + "<center>26.05%</center></td>");
}

} // namespace
