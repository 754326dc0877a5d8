// SPDX-License-Identifier: MIT
// The year at a glance and the carry-over rule: a table of cases over small tables, then the changes that must
// show in every later carried figure at once.
#include "budget/YearFigures.h"
#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "change/ChangePath.h"
#include "reports/Reports.h"
#include "storage/cTextTable.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pursekin {
namespace {

Money money(std::string_view text)
{
    return Money::parse(text).value();
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (std::string line : lines) {
        for (char& c : line) {
            if (c == '|') {
                c = FieldSep;
            }
        }
        bytes += line + "\r\n";
    }
    return bytes;
}

/// One month of category 1 ("Clothes") as the year view shows it: "-" for a month without a budget line.
struct Expected
{
    int month;
    const char* carried;
    const char* available;
    const char* remaining;
};

struct Case
{
    const char* name;
    std::vector<std::string> budget;   ///< ID|Month|Year|CatID|Amount
    std::vector<std::string> expenses; ///< ID|TrxDate|CatID|TrxDesc|TrxAmt
    const char* carry;                 ///< the setting of category 1, or nullptr for none
    int year;
    std::vector<Expected> months;
};

// Category 1 budgets 100 a month in 2004 unless a case says otherwise; category 2 never carries and is there to
// show that a carrying neighbour changes nothing for it.
std::vector<std::string> everyMonth2004()
{
    std::vector<std::string> lines;
    for (int m = 1; m <= 12; ++m) {
        lines.push_back(std::to_string(m) + "|" + std::to_string(m) + "|2004|1|100");
    }
    lines.push_back("100|1|2004|2|50");
    return lines;
}

class YearFiguresTest : public test::AppFixture
{
protected:
    /// Switches carry-over as the year view does: one step.
    void carry(std::int32_t catId, const std::optional<CarryOver>& setting)
    {
        ASSERT_TRUE(isDone(writeCarryOver(*app, catId, "Clothes", setting)));
    }

    void load(const Case& c)
    {
        table("category.txt", {"1|Clothes", "2|Food"});
        dir.writeBytes("DataFiles/budget.txt", joined(c.budget));
        dir.writeBytes("DataFiles/expense.txt", joined(c.expenses));
        // Income never carries: a salary in every case must change no figure.
        table("income.txt", {"1|1/31/2004|Salary|5000", "2|12/31/2003|Salary|5000"});
        start();
        // The settings file outlives a case; each case says its own.
        carry(1, c.carry ? carryOverFromText(c.carry) : std::nullopt);
    }
};

TEST_F(YearFiguresTest, CarryOverFollowsTheWrittenRule)
{
    const std::vector<Case> cases = {
        {"unspent money carries into the next month and on",
         everyMonth2004(),
         {"1|1/10/2004|1|Coat|30", "2|3/5/2004|1|Shoes|250"},
         "2004-01",
         2004,
         {{1, "0.00", "100.00", "70.00"},
          {2, "70.00", "170.00", "170.00"},
          {3, "170.00", "270.00", "20.00"},
          {4, "20.00", "120.00", "120.00"}}},
        {"overspending does not carry unless ticked",
         everyMonth2004(),
         {"1|1/10/2004|1|Coat|130"},
         "2004-01",
         2004,
         {{1, "0.00", "100.00", "-30.00"}, {2, "0.00", "100.00", "100.00"}, {3, "100.00", "200.00", "200.00"}}},
        {"overspending carries when ticked",
         everyMonth2004(),
         {"1|1/10/2004|1|Coat|130"},
         "2004-01 overspending",
         2004,
         {{1, "0.00", "100.00", "-30.00"}, {2, "-30.00", "70.00", "70.00"}, {3, "70.00", "170.00", "170.00"}}},
        {"a month without a budget line ends the chain",
         {"1|1|2004|1|100", "3|3|2004|1|100", "4|4|2004|1|100", "100|2|2004|2|50"},
         {"1|2/10/2004|1|Socks|5"},
         "2004-01",
         2004,
         {{1, "0.00", "100.00", "100.00"},
          {2, "-", "0.00", "-5.00"},
          {3, "0.00", "100.00", "100.00"},
          {4, "100.00", "200.00", "200.00"}}},
        {"switched on mid-year: earlier months keep their figures",
         everyMonth2004(),
         {"1|1/10/2004|1|Coat|10", "2|3/10/2004|1|Hat|40"},
         "2004-03",
         2004,
         {{1, "0.00", "100.00", "90.00"},
          {2, "0.00", "100.00", "100.00"},
          {3, "0.00", "100.00", "60.00"},
          {4, "60.00", "160.00", "160.00"}}},
        {"the chain runs across the year's end",
         [] {
             auto lines = everyMonth2004();
             lines.push_back("50|11|2003|1|100");
             lines.push_back("51|12|2003|1|100");
             return lines;
         }(),
         {"1|11/10/2003|1|Coat|50", "2|12/10/2003|1|Hat|100"},
         "2003-11",
         2004,
         {{1, "50.00", "150.00", "150.00"}, {2, "150.00", "250.00", "250.00"}}},
        {"switched on in a later year: nothing carries yet",
         everyMonth2004(),
         {},
         "2005-01",
         2004,
         {{1, "0.00", "100.00", "100.00"}, {12, "0.00", "100.00", "100.00"}}},
        {"overspending ticked later: the months before keep what they carried",
         everyMonth2004(),
         {"1|1/10/2004|1|Coat|130", "2|6/10/2004|1|Boots|550"},
         "2004-01, 2004-06 overspending",
         2004,
         {{2, "0.00", "100.00", "100.00"}, {6, "400.00", "500.00", "-50.00"}, {7, "-50.00", "50.00", "50.00"}}},
        {"switched off later: the months before keep what they carried, the rest carries nothing",
         everyMonth2004(),
         {"1|1/10/2004|1|Coat|30"},
         "2004-01, 2004-04 off",
         2004,
         {{3, "170.00", "270.00", "270.00"}, {4, "0.00", "100.00", "100.00"}, {5, "0.00", "100.00", "100.00"}}},
        {"switched on again: the new run starts from nothing",
         everyMonth2004(),
         {},
         "2004-01, 2004-03 off, 2004-05 overspending",
         2004,
         {{3, "0.00", "100.00", "100.00"}, {5, "0.00", "100.00", "100.00"}, {6, "100.00", "200.00", "200.00"}}},
        {"a category that does not carry",
         everyMonth2004(),
         {"1|1/10/2004|1|Coat|30"},
         nullptr,
         2004,
         {{1, "0.00", "100.00", "70.00"}, {2, "0.00", "100.00", "100.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c);
        const YearFigures figures = yearFigures(*app, c.year);
        const CategoryYear* clothes = figures.row(1);
        ASSERT_NE(clothes, nullptr);
        EXPECT_EQ(clothes->name, "Clothes");
        for (const Expected& e : c.months) {
            SCOPED_TRACE("month " + std::to_string(e.month));
            const CellFigures& cell = clothes->months[static_cast<std::size_t>(e.month - 1)];
            EXPECT_EQ(cell.budgeted ? cell.carried.format(2) : "-", e.carried);
            EXPECT_EQ(cell.available().format(2), e.available);
            EXPECT_EQ(cell.remaining().format(2), e.remaining);
        }
        // The neighbour that does not carry keeps its own figures, and the totals add the rows up.
        const CategoryYear* food = figures.row(2);
        ASSERT_NE(food, nullptr);
        EXPECT_EQ(food->months[1].carried.format(2), "0.00");
        EXPECT_EQ(figures.totals[1].available().format(2),
                  (clothes->months[1].available() + food->months[1].available()).format(2));
    }
}

TEST_F(YearFiguresTest, AnEarlierChangeShowsInEveryLaterCarriedFigure)
{
    load({"", everyMonth2004(), {"1|1/10/2004|1|Coat|30"}, "2004-01", 2004, {}});
    EXPECT_EQ(yearFigures(*app, 2004).row(1)->months[3].carried.format(2), "270.00");

    // An expense in January, through the table class: April's carried amount is 20 less at once.
    cExpense& expense = *app->gExpense;
    ASSERT_TRUE(expense.Load(1));
    expense.setTrxAmt(money("50"));
    ASSERT_TRUE(expense.Save()) << expense.ErrorDescription();
    EXPECT_EQ(yearFigures(*app, 2004).row(1)->months[3].carried.format(2), "250.00");

    // February's budget halved: March on carries 50 less.
    cBudget& budget = *app->gBudget;
    ASSERT_TRUE(budget.Load(2));
    budget.setAmount(money("50"));
    ASSERT_TRUE(budget.Save()) << budget.ErrDesc();
    const YearFigures after = yearFigures(*app, 2004);
    EXPECT_EQ(after.row(1)->months[2].carried.format(2), "100.00");
    EXPECT_EQ(after.row(1)->months[3].carried.format(2), "200.00");
    // Nothing of it is stored: the budget table still holds the amounts as written.
    EXPECT_EQ(lines("budget.txt").size(), 13U);
}

TEST_F(YearFiguresTest, CarryingFollowsTheCategoryThroughARename)
{
    load({"", everyMonth2004(), {"1|1/10/2004|1|Coat|30"}, "2004-01", 2004, {}});
    table("category.txt", {"1|Apparel", "2|Food"});
    start();
    const YearFigures figures = yearFigures(*app, 2004);
    ASSERT_NE(figures.row(1), nullptr);
    EXPECT_EQ(figures.row(1)->name, "Apparel");
    EXPECT_EQ(figures.row(1)->months[1].carried.format(2), "70.00");
    EXPECT_EQ(figures.rows.front().name, "Apparel"); // rows by description
}

TEST_F(YearFiguresTest, SettingsLiveInASectionOfTheirOwn)
{
    load({"", everyMonth2004(), {}, nullptr, 2004, {}});
    const std::string before = "[Variables]\r\nAgreement=1\r\nFONT_SIZE=10\r\n";
    dir.writeBytes("DataFiles/appdat.dat", before);
    app->settings->load(); // as start-up reads them
    carry(1, CarryOver{2004, 4, true});
    carry(2, CarryOver{2003, 12, false});
    EXPECT_EQ(readCarryOver(*app), (CarryOverSettings{{1, {2004, 4, true}}, {2, {2003, 12, false}}}));
    carry(1, std::nullopt);
    EXPECT_EQ(readCarryOver(*app), (CarryOverSettings{{2, {2003, 12, false}}}));
    // The written settings keep every line they had, in front of the new section.
    const std::string after = dir.readBytes("DataFiles/appdat.dat");
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_NE(after.find("[CarryOver]\r\n1=off\r\n2=2003-12\r\n"), std::string::npos);
    for (const char* bad : {"", "2004", "2004-13", "x-1", "2004-4 everything"}) {
        EXPECT_FALSE(carryOverFromText(bad)) << bad;
    }
}

// A switch made in a month replaces one made in that month or after it and leaves earlier switches alone, so the
// months before keep what they carried.
TEST(CarryOverSwitches, ApplyFromTheMonthTheyAreMadeIn)
{
    struct SwitchCase
    {
        const char* before; ///< nullptr: the category never carried
        int year;
        int month;
        bool carries;
        bool overspending;
        const char* after; ///< the text written, "off" for none
        const char* since; ///< the month the present run began, "" when it does not carry now
    };
    const std::vector<SwitchCase> cases = {
        {nullptr, 2004, 6, true, false, "2004-06", "2004-06"},
        {nullptr, 2004, 6, false, false, "off", ""},
        {"2004-02", 2004, 6, true, true, "2004-02, 2004-06 overspending", "2004-02"},
        {"2004-02", 2004, 6, false, false, "2004-02, 2004-06 off", ""},
        {"2004-02 overspending", 2004, 6, true, false, "2004-02 overspending, 2004-06", "2004-02"},
        {"2004-06", 2004, 6, false, false, "off", ""},                       // on and off in one month: never on
        {"2004-06", 2004, 6, true, true, "2004-06 overspending", "2004-06"}, // ticked in the month it started
        {"2004-02, 2004-06 overspending", 2004, 6, true, false, "2004-02", "2004-02"},
        {"2004-02, 2004-04 off", 2004, 9, true, false, "2004-02, 2004-04 off, 2004-09", "2004-09"},
        {"2004-02", 2004, 9, true, false, "2004-02", "2004-02"}, // as it was: nothing to switch
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(std::string(c.before ? c.before : "never") + " then " + std::to_string(c.month));
        const std::optional<CarryOver> before = c.before ? carryOverFromText(c.before) : std::nullopt;
        ASSERT_EQ(before.has_value(), c.before != nullptr);
        const std::optional<CarryOver> after =
            before.value_or(CarryOver()).switchedAt(c.year * 12 + c.month - 1, c.carries, c.overspending);
        EXPECT_EQ(after ? carryOverText(*after) : "off", c.after);
        const int since = after && after->carriesNow() ? after->carriesSince() : -1;
        EXPECT_EQ(since < 0 ? "" : carryOverText(CarryOver(since / 12, since % 12 + 1, false)), c.since);
        if (after) {
            EXPECT_EQ(carryOverFromText(carryOverText(*after)), after) << "read back as written";
        }
    }
    for (const char* bad : {"2004-05, 2004-03", "2004-05,", "2004-05, off"}) {
        EXPECT_FALSE(carryOverFromText(bad)) << bad;
    }
}

// One stray untick must not wipe every earlier carried figure for good: the switch is a step like any other.
TEST_F(YearFiguresTest, SwitchingCarryOverOffIsUndoneWithEveryCarriedFigure)
{
    load({"", everyMonth2004(), {"1|1/10/2004|1|Coat|30"}, "2004-01", 2004, {}});
    const auto carried = [this] { return yearFigures(*app, 2004).row(1)->months[5].carried.format(2); };
    const std::string before = carried();
    ASSERT_NE(before, "0.00");
    const std::string file = dir.readBytes("DataFiles/appdat.dat");
    carry(1, std::nullopt);
    EXPECT_EQ(carried(), "0.00");
    EXPECT_EQ(app->changes->undoText(), "Undo Stop Carrying Over \u201CClothes\u201D");
    ASSERT_TRUE(isDone(app->changes->undo()));
    EXPECT_EQ(carried(), before);
    EXPECT_EQ(dir.readBytes("DataFiles/appdat.dat"), file) << "the settings file as it was, byte for byte";
    ASSERT_TRUE(isDone(app->changes->redo()));
    EXPECT_EQ(carried(), "0.00");
}

TEST_F(YearFiguresTest, YearColumnAndTotalsAddTheMonthsUp)
{
    load({"",
          everyMonth2004(),
          {"1|1/10/2004|1|Coat|30", "2|2/1/2004|2|Bread|60", "3|1/1/2005|1|Next year|9"},
          nullptr,
          2004,
          {}});
    const YearFigures figures = yearFigures(*app, 2004);
    ASSERT_EQ(figures.rows.size(), 2U);
    EXPECT_EQ(figures.row(1)->year.budget.format(2), "1200.00");
    EXPECT_EQ(figures.row(1)->year.spent.format(2), "30.00");
    EXPECT_EQ(figures.row(2)->months[1].remaining().format(2), "-60.00"); // spending without a budget line
    EXPECT_TRUE(figures.row(2)->months[1].overspent());
    EXPECT_EQ(figures.total.budget.format(2), "1250.00");
    EXPECT_EQ(figures.total.spent.format(2), "90.00");
    EXPECT_EQ(figures.totals[0].lineId, 0);
    EXPECT_EQ(figures.row(1)->months[0].lineId, 1);
    EXPECT_TRUE(yearFigures(*app, 1999).rows.empty());
}

TEST_F(YearFiguresTest, TheAllocationReportNotesACarryingCategoryUnderItsTable)
{
    load({"", everyMonth2004(), {"1|1/10/2004|1|Coat|30"}, nullptr, 2004, {}});
    app->ReportMonth = 2;
    app->ReportYear = 2004;
    const std::vector<std::string> written = allocationReportLines(*app);
    carry(1, CarryOver{2004, 1, false});
    std::vector<std::string> noted = allocationReportLines(*app);
    const auto tableEnd = std::find(noted.begin(), noted.end(), "</table>");
    ASSERT_NE(tableEnd, noted.end());
    ASSERT_NE(tableEnd + 1, noted.end());
    EXPECT_EQ(*(tableEnd + 1), "<p>Clothes carries over: $70.00 carried in, $170.00 available.</p>");
    noted.erase(tableEnd + 1);
    EXPECT_EQ(noted, written); // nothing else changes
}

} // namespace
} // namespace pursekin
