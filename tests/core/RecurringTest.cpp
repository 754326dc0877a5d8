// SPDX-License-Identifier: MIT
// Recurring items: the calendar rules of a schedule, the recurring table, what is due, and posting it as one step.
#include "budget/AppContext.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "budget/cRecurring.h"
#include "change/ChangePath.h"
#include "common/Schedule.h"
#include "recurring/DueItems.h"
#include "support/AppFixture.h"
#include "support/FaultyFileOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace pursekin {
namespace {

using test::FaultyFileOps;

// Parses a written date and dereferences the result unchecked, so every literal the tests pass
// must parse.
Date d(const char* text)
{
    return *Date::parse(text);
}

// Joins the dates with single spaces and no leading space; an empty list gives "", which is how a
// case expecting no dates compares.
std::string datesText(const std::vector<Date>& dates)
{
    std::string out;
    for (const Date& date : dates) {
        out += (out.empty() ? "" : " ") + date.toText();
    }
    return out;
}

// `after` is the exclusive lower bound handed to `between` (nullopt starts at the first date),
// `upTo` its inclusive end, and `expected` the space-joined dates.
struct CalendarCase
{
    const char* name;
    Schedule schedule;
    std::optional<Date> after;
    const char* upTo;
    const char* expected;
};

// Builds a schedule with no last date and a times value of 0, as every uncounted case here uses;
// day 0 makes each occurrence keep the first date's day, while a nonzero day such as 5 from 1/20
// makes the series start on the next 5th, 2/5.
Schedule monthly(const char* first, int day = 0, int every = 1)
{
    return Schedule{every, RepeatUnit::Months, day, d(first), std::nullopt, 0};
}

// Each case lists the dates `between` yields after the optional start (exclusive) up to `upTo`
// (inclusive); a day the month lacks falls on its last day without shifting later months, e.g.
// every three months from 31 January gives 4/30 and then 7/31 again.
TEST(RecurringCalendar, CasesFallWhereTheRulesSay)
{
    // The last date is inclusive of occurrences up to it, so 3/15 is paid and the series stops
    // before 4/15.
    Schedule ending = monthly("1/15/2004");
    ending.last = d("3/31/2004");
    // With a count of 3 and `after` set to 1/15, only 2/15 and 3/15 show: the count runs from the
    // first date, not from the window start.
    Schedule counted = monthly("1/15/2004");
    counted.times = 3;
    // The first occurrence is 2/5, the first 5th on or after 1/20, so a count of 2 gives 2/5 and
    // 3/5.
    Schedule countedFromLateStart = monthly("1/20/2004", 5);
    countedFromLateStart.times = 2;
    const CalendarCase cases[] = {
        {"the 31st falls on each shorter month's last day and back on the 31st after it", monthly("1/31/2004"),
         std::nullopt, "7/31/2004", "1/31/2004 2/29/2004 3/31/2004 4/30/2004 5/31/2004 6/30/2004 7/31/2004"},
        {"the 31st in a February of a common year", monthly("1/31/2005"), std::nullopt, "3/31/2005",
         "1/31/2005 2/28/2005 3/31/2005"},
        {"every three months on the 31st", monthly("1/31/2004", 0, 3), std::nullopt, "12/31/2004",
         "1/31/2004 4/30/2004 7/31/2004 10/31/2004"},
        {"a day after the first date's day", monthly("1/20/2004", 5), std::nullopt, "4/30/2004",
         "2/5/2004 3/5/2004 4/5/2004"},
        {"29 February yearly falls on 28 February in other years",
         Schedule{1, RepeatUnit::Years, 0, d("2/29/2004"), std::nullopt, 0}, std::nullopt, "3/1/2008",
         "2/29/2004 2/28/2005 2/28/2006 2/28/2007 2/29/2008"},
        {"2100 is no leap year", Schedule{4, RepeatUnit::Years, 29, d("2/29/2096"), std::nullopt, 0}, std::nullopt,
         "12/31/2104", "2/29/2096 2/28/2100 2/29/2104"},
        {"weekly across the spring clock change", Schedule{1, RepeatUnit::Weeks, 0, d("3/22/2004"), std::nullopt, 0},
         std::nullopt, "4/12/2004", "3/22/2004 3/29/2004 4/5/2004 4/12/2004"},
        {"weekly across the autumn clock change", Schedule{1, RepeatUnit::Weeks, 0, d("10/20/2004"), std::nullopt, 0},
         d("10/20/2004"), "11/10/2004", "10/27/2004 11/3/2004 11/10/2004"},
        {"every two weeks counts from the first date",
         Schedule{2, RepeatUnit::Weeks, 0, d("1/2/2004"), std::nullopt, 0}, d("3/20/2004"), "4/30/2004",
         "3/26/2004 4/9/2004 4/23/2004"},
        {"every ten days over a year end", Schedule{10, RepeatUnit::Days, 0, d("12/25/2003"), std::nullopt, 0},
         std::nullopt, "1/20/2004", "12/25/2003 1/4/2004 1/14/2004"},
        {"catch-up after 14 months", monthly("1/1/2003"), d("1/1/2003"), "3/15/2004",
         "2/1/2003 3/1/2003 4/1/2003 5/1/2003 6/1/2003 7/1/2003 8/1/2003 9/1/2003 10/1/2003 11/1/2003 12/1/2003 "
         "1/1/2004 2/1/2004 3/1/2004"},
        {"a last date ends the series", ending, std::nullopt, "12/31/2004", "1/15/2004 2/15/2004 3/15/2004"},
        {"a count ends the series", counted, d("1/15/2004"), "12/31/2004", "2/15/2004 3/15/2004"},
        {"a count counts from the first occurrence on or after the first date", countedFromLateStart, std::nullopt,
         "12/31/2004", "2/5/2004 3/5/2004"},
        {"nothing before the first date", monthly("6/1/2004"), std::nullopt, "5/31/2004", ""},
    };
    for (const CalendarCase& c : cases) {
        // Names the failing case in gtest's output, since all cases share one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(datesText(c.schedule.between(c.after, d(c.upTo))), c.expected);
    }
}

TEST(RecurringCalendar, RefusesSchedulesThatCannotFall)
{
    // Each schedule is one way not to fall: an interval of 0, a day of 32, and a last date before
    // the first.
    for (const Schedule& s : {Schedule{0, RepeatUnit::Days, 0, d("1/1/2004"), std::nullopt, 0},
                              Schedule{1, RepeatUnit::Months, 32, d("1/1/2004"), std::nullopt, 0},
                              Schedule{1, RepeatUnit::Months, 0, d("2/1/2004"), d("1/1/2004"), 0}}) {
        EXPECT_FALSE(s.valid());
        // `onOrAfter` gives nothing for a schedule that is not valid, so callers get no date from
        // a broken schedule.
        EXPECT_FALSE(s.onOrAfter(d("1/1/2004")));
    }
}

// An edit after postings never pays a period twice, and a count is of payments made, whatever moved. Each case
// lists every payment the series makes in all: those posted before the edit, then what the kept schedule brings.
TEST(RecurringCalendar, AnEditAfterPostingsAppliesFromThePeriodNotYetPaid)
{
    struct EditCase
    {
        const char* name;
        Schedule before;
        Schedule edited;
        const char* lastPosted;
        // Each case's expected payments run to 4/30/2024, the end of the window the test reads the
        // kept schedule up to.
        const char* payments; ///< up to the end of April 2024
    };
    // Takes the schedule by value, so each use returns a counted copy without changing the shared
    // one.
    const auto counted = [](Schedule s, int times) {
        s.times = times;
        return s;
    };
    // 1/1/2024 is a Monday, so the Wednesday case edits a Monday series; with the last posting on
    // 1/8, Wednesday 1/10 of that paid week is dropped and payments resume 1/17.
    const Schedule weekly{1, RepeatUnit::Weeks, 0, d("1/1/2024"), std::nullopt, 0};
    const EditCase cases[] = {
        {"the day moved later: March is not paid twice", monthly("1/1/2024", 1), monthly("1/1/2024", 15), "3/1/2024",
         "1/1/2024 2/1/2024 3/1/2024 4/15/2024"},
        {"the day moved earlier: April is paid on its new day", monthly("1/15/2024"), monthly("1/1/2024", 1),
         "3/15/2024", "1/15/2024 2/15/2024 3/15/2024 4/1/2024"},
        {"three payments stay three when the first date moves", counted(monthly("1/1/2024"), 3),
         counted(monthly("3/1/2024"), 3), "2/1/2024", "1/1/2024 2/1/2024 3/1/2024"},
        {"a count already paid ends the series", counted(monthly("1/1/2024"), 3), counted(monthly("1/1/2024", 20), 3),
         "3/1/2024", "1/1/2024 2/1/2024 3/1/2024"},
        {"a count raised alone counts from the first date", counted(monthly("1/1/2024"), 3),
         counted(monthly("1/1/2024"), 4), "2/1/2024", "1/1/2024 2/1/2024 3/1/2024 4/1/2024"},
        {"a count lowered alone counts from the first date", counted(monthly("1/1/2024"), 4),
         counted(monthly("1/1/2024"), 2), "2/1/2024", "1/1/2024 2/1/2024"},
        {"a week moved to Wednesday: the paid week is not paid again", weekly,
         Schedule{1, RepeatUnit::Weeks, 0, d("1/3/2024"), d("1/31/2024"), 0}, "1/8/2024",
         "1/1/2024 1/8/2024 1/17/2024 1/24/2024 1/31/2024"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Date posted = d(c.lastPosted);
        // The kept schedule is built from the old one, the edit, and the last posted date; e.g.
        // moving day 1 to 15 after the 3/1 posting yields 4/15 next, not 3/15.
        const Schedule kept = scheduleAfterPostings(c.before, c.edited, posted);
        ASSERT_TRUE(kept.valid());
        // What was already paid is the old schedule up to and including the last posting.
        const std::string paid = datesText(c.before.between(std::nullopt, posted));
        // The kept schedule is read strictly after the last posting, so the paid date itself can
        // never come back.
        const std::string coming = datesText(kept.between(posted, d("4/30/2024")));
        EXPECT_EQ(paid + (coming.empty() ? "" : " ") + coming, c.payments);
    }
}

// Categories Rent (1) and Phone (2); March 2004 budgets both, February only Rent, January nothing. Today is
// 15 March 2004.
class Recurring : public test::AppFixture
{
protected:
    void fillTables()
    {
        // `table` writes rows with '|' as written here; the recurring rows read id, kind,
        // category, description, amount, interval, unit, day, first, last, count and last posted
        // date.
        table("category.txt", {"1|Rent", "2|Phone"});
        table("budget.txt", {"1|2|2004|1|800", "2|3|2004|1|800", "3|3|2004|2|40"});
        // The March rent came in from the bank a day late; the salary of 12 March a day late too.
        table("expense.txt", {"1|3/2/2004|1|Landlord|800"});
        table("income.txt", {"1|3/13/2004|Employer|1000"});
        // Rent was last posted 1/1/2004, so it is due from 2/1; Phone and Salary were never posted
        // (12/31/1989) and fall from their first dates; 12/31/2700 is the last date an item with
        // no end is saved with.
        table("recurring.txt", {"1|Expense|1|Rent|800|1|Months|1|1/1/2004|12/31/2700|0|1/1/2004",
                                "2|Expense|2|Phone|35.5|1|Months|12|1/12/2004|12/31/2700|0|12/31/1989",
                                "3|Income|0|Salary|1000|2|Weeks|0|2/27/2004|12/31/2700|0|12/31/1989"});
        // Each run starts with no history file, and `filesNow` reports it as "-" until the code
        // writes one.
        std::filesystem::remove(dir.path() / "DataFiles" / "history.txt");
    }

    // One line per row with its flags in a fixed order, so whole lists compare as text and a
    // mismatch shows every row.
    static std::string rowsText(const std::vector<DueRow>& rows)
    {
        std::ostringstream out;
        for (const DueRow& r : rows) {
            out << r.date.toText() << ' ' << r.description << (r.ticked ? " ticked" : "")
                << (r.upcoming ? " upcoming" : "") << (r.probablyRecorded() ? " recorded" : "")
                << (r.unbudgeted ? " unbudgeted" : "") << '\n';
        }
        return out.str();
    }

    // Snapshots the bytes of the four files a posting can touch, with "-" for a missing one, so a
    // run can be compared with before or with a clean posting.
    std::string filesNow()
    {
        std::string out;
        for (const char* name : {"expense.txt", "income.txt", "recurring.txt", "history.txt"}) {
            out += name + std::string(":") +
                   (dir.exists(std::string("DataFiles/") + name) ? dir.readBytes(std::string("DataFiles/") + name)
                                                                 : std::string("-")) +
                   "\n";
        }
        return out;
    }
};

// Phone in January and February is unbudgeted (no Phone budget line those months) and left
// unticked; Rent 3/1 is recorded by the 3/2 Landlord expense and Salary 3/12 by the 3/13 income;
// the biweekly salary from 2/27 gives 3/12 and 3/26.
constexpr const char* DueOnTheFifteenth = "1/12/2004 Phone unbudgeted\n"
                                          "2/1/2004 Rent ticked\n"
                                          "2/12/2004 Phone unbudgeted\n"
                                          "2/27/2004 Salary ticked\n"
                                          "3/1/2004 Rent recorded\n"
                                          "3/12/2004 Phone ticked\n"
                                          "3/12/2004 Salary recorded\n"
                                          "3/26/2004 Salary upcoming\n";

TEST_F(Recurring, ListsWhatIsDueWithWhatIsProbablyRecordedAndUnbudgetedUnticked)
{
    fillTables();
    AppContext& ctx = start();
    // Upcoming reaches 14 days ahead, to 29 March: the salary of 26 March, but not the rent of 1 April.
    const std::vector<DueRow> rows = dueItems(ctx, ctx.today());
    EXPECT_EQ(rowsText(rows), DueOnTheFifteenth);
    // Seven of the eight rows are due; the upcoming 3/26 salary is not counted.
    EXPECT_EQ(dueCount(rows), 7U);
}

TEST_F(Recurring, PostingIsOneStepAndItsUndoMakesTheItemsDueAgain)
{
    fillTables();
    AppContext& ctx = start();
    const std::vector<DueRow> before = dueItems(ctx, ctx.today());
    // The ticked rows are the 2/1 rent, the 3/12 phone bill and the 2/27 salary: two expenses and
    // one income, taking expense ids 2 and 3.
    const PostOutcome posted = postDueItems(ctx, before);
    ASSERT_TRUE(posted.done) << posted.message;
    EXPECT_EQ(posted.expensesAdded, 2U);
    EXPECT_EQ(posted.incomeAdded, 1U);
    EXPECT_EQ(*ctx.changes->undoText(), "Undo Post Due 2 Expenses and 1 Income");
    EXPECT_EQ(lines("expense.txt"), (std::vector<std::string>{"1|3/2/2004|1|Landlord|800", "2|2/1/2004|1|Rent|800",
                                                              "3|3/12/2004|2|Phone|35.5"}));
    // The rent passed over as recorded is done with, and the salary recorded on 13 March counts as that
    // occurrence; the phone bills Pursekin left unticked (their months have no Phone line) stay due, although a
    // later one was posted, and the posting says so.
    EXPECT_EQ(posted.leftDue, 2U);
    // Only the unticked unbudgeted phone bills and the upcoming salary remain.
    const std::string left = "1/12/2004 Phone unbudgeted\n2/12/2004 Phone unbudgeted\n3/26/2004 Salary upcoming\n";
    EXPECT_EQ(rowsText(dueItems(ctx, ctx.today())), left);

    // Skipping is a choice of its own: the chosen row and its item's earlier ones, one step Undo takes back.
    const std::vector<DueRow> due = dueItems(ctx, ctx.today());
    // Skipping the 2/12 Phone row also takes the 1/12 one, so two rows go.
    EXPECT_EQ(skippedWith(due, due[1]), 2U);
    ASSERT_TRUE(isDone(skipDueItems(ctx, due[1])));
    // The undo label writes the skipped-to date with two-digit month and day.
    EXPECT_EQ(*ctx.changes->undoText(), "Undo Skip Due \u201CPhone\u201D to 02/12/2004");
    EXPECT_EQ(rowsText(dueItems(ctx, ctx.today())), "3/26/2004 Salary upcoming\n");
    // One undo brings back both skipped rows, and the posting is still in place.
    ASSERT_TRUE(isDone(ctx.changes->undo()));
    EXPECT_EQ(rowsText(dueItems(ctx, ctx.today())), left);

    // The second undo takes back the posting: the list matches the first one again and the expense
    // file holds only the bank's entry.
    ASSERT_TRUE(isDone(ctx.changes->undo()));
    EXPECT_EQ(rowsText(dueItems(ctx, ctx.today())), rowsText(before));
    EXPECT_EQ(lines("expense.txt"), std::vector<std::string>{"1|3/2/2004|1|Landlord|800"});
}

TEST_F(Recurring, RefusesTickedUnbudgetedExpensesUntilTheLineIsAdded)
{
    fillTables();
    AppContext& ctx = start();
    std::vector<DueRow> rows = dueItems(ctx, ctx.today());
    // Ticking an unbudgeted row makes the whole posting refuse, so nothing is written.
    rows[0].ticked = true; // the January phone bill
    const PostOutcome refused = postDueItems(ctx, rows);
    EXPECT_FALSE(refused.done);
    // The refusal names the offending row by description and two-digit date.
    EXPECT_NE(refused.message.find("Phone 01/12/2004"), std::string::npos) << refused.message;
    EXPECT_EQ(lines("expense.txt").size(), 1U);

    // Adding the Phone line to January's budget makes the same row budgeted on the next listing.
    ASSERT_TRUE(isDone(addToMonthBudget(ctx, rows[0].date, rows[0].catId)));
    rows = dueItems(ctx, ctx.today());
    EXPECT_FALSE(rows[0].unbudgeted);
    rows[0].ticked = true;
    EXPECT_TRUE(postDueItems(ctx, rows).done);
}

// A month without any budget gets its copy of the month before first: one line must never stand in for it, which
// would stop its copy-forward for good.
TEST_F(Recurring, AddingTheLineToAMonthWithoutBudgetCopiesTheMonthBeforeFirst)
{
    fillTables();
    // A third category gives the new month a line the copied budget cannot already hold.
    table("category.txt", {"1|Rent", "2|Phone", "3|Gym"});
    AppContext& ctx = start();
    // April 2004 has no budget; March has Rent and Phone.
    ASSERT_TRUE(isDone(addToMonthBudget(ctx, d("4/3/2004"), 3)));
    EXPECT_EQ(*ctx.changes->undoText(), "Undo Copy Budget to April 2004 and Add \u201CGym\u201D");
    const std::vector<std::string> budget = lines("budget.txt");
    // The first three lines are the fixture's; March's Phone and Rent lines are copied as ids 4
    // and 5, then Gym is added as id 6 with amount 0.
    EXPECT_EQ(std::vector<std::string>(budget.begin() + 3, budget.end()),
              (std::vector<std::string>{"4|4|2004|2|40", "5|4|2004|1|800", "6|4|2004|3|0"}));
    // A category the copy already holds gets no second line.
    ASSERT_TRUE(isDone(addToMonthBudget(ctx, d("4/9/2004"), 1)));
    EXPECT_EQ(lines("budget.txt").size(), 6U);
    // One undo leaving three lines means the call that added nothing pushed no step, and the copy
    // and the Gym line went as one step.
    ASSERT_TRUE(isDone(ctx.changes->undo()));
    EXPECT_EQ(lines("budget.txt").size(), 3U) << "the copy and the line are one step";
}

TEST_F(Recurring, EditingAScheduleNeverPostsAgainWhatWasPosted)
{
    fillTables();
    AppContext& ctx = start();
    ASSERT_TRUE(postDueItems(ctx, dueItems(ctx, ctx.today())).done);
    cRecurring& items = *ctx.gRecurring;
    ASSERT_TRUE(items.Load(1));
    RecurringItem rent = items.Item();
    // Moving the first date back and the day to the 28th must not bring back months already paid.
    rent.schedule.first = d("6/1/2003");
    rent.schedule.day = 28;
    items.setItem(rent);
    ASSERT_TRUE(items.Save()) << items.ErrDesc();
    // March's rent is paid (recorded on 2 March): the 28th falls again from April on.
    EXPECT_EQ(rowsText(dueItems(ctx, ctx.today())),
              "1/12/2004 Phone unbudgeted\n2/12/2004 Phone unbudgeted\n3/26/2004 Salary upcoming\n");
    ASSERT_TRUE(items.Load(1));
    // Saving rewrites the first date to the first occurrence after the paid March rent.
    EXPECT_EQ(items.Item().schedule.first, d("4/28/2004"));
}

// What stands for an occurrence already: an entry after the item's last posting, not another item's posting, the
// nearest first. Each case posts what is ticked on each of its days and ends with the expenses recorded.
TEST_F(Recurring, OnlyEntriesThatAreNoPostingOfTheirOwnStandForAnOccurrence)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> items;
        std::vector<std::string> expenses;
        std::vector<int> postOnDays; // of April 2024
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a daily item posted day by day keeps every day",
         {"1|Expense|1|Bus|5|1|Days|0|4/1/2024|12/31/2700|0|12/31/1989"},
         {},
         {1, 2, 3, 4},
         {"1|4/1/2024|1|Bus|5", "2|4/2/2024|1|Bus|5", "3|4/3/2024|1|Bus|5", "4|4/4/2024|1|Bus|5"}},
        {"one item's posting never hides another's of the same amount",
         {"1|Expense|1|Music|9.99|1|Months|1|4/1/2024|12/31/2700|0|12/31/1989",
          "2|Expense|1|Video|9.99|1|Months|3|4/3/2024|12/31/2700|0|12/31/1989"},
         {},
         {1, 3},
         {"1|4/1/2024|1|Music|9.99", "2|4/3/2024|1|Video|9.99"}},
        {"an entry stands for the occurrence nearest to it",
         {"1|Expense|1|Bus|5|1|Days|0|4/1/2024|12/31/2700|0|12/31/1989"},
         {"1|4/3/2024|1|Bus ticket|5"},
         {3},
         {"1|4/3/2024|1|Bus ticket|5", "2|4/1/2024|1|Bus|5", "3|4/2/2024|1|Bus|5"}},
        {"an entry from the bank still stands for its occurrence",
         {"1|Expense|1|Rent|800|1|Months|1|3/1/2024|12/31/2700|0|3/1/2024"},
         {"1|4/2/2024|1|Landlord|800"},
         {4},
         {"1|4/2/2024|1|Landlord|800"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh application on rewritten files, so no state carries over from
        // the case before.
        app.reset();
        table("category.txt", {"1|Spending"});
        table("budget.txt", {"1|4|2024|1|500"});
        table("income.txt", {});
        std::filesystem::remove(dir.path() / "DataFiles" / "history.txt");
        // Writes rows raw, swapping '|' for the field separator and ending each with CRLF, which
        // the empty expense table of the first two cases needs too.
        const auto put = [&](const char* name, const std::vector<std::string>& rows) {
            std::string bytes;
            for (std::string row : rows) {
                std::replace(row.begin(), row.end(), '|', FieldSep);
                bytes += row + "\r\n";
            }
            dir.writeBytes(std::string("DataFiles/") + name, bytes);
        };
        put("recurring.txt", c.items);
        put("expense.txt", c.expenses);
        // The clock is set before start so the application loads on 4/1.
        clock.set(Date::fromYmd(2024, 4, 1));
        AppContext& ctx = start();
        for (const int day : c.postOnDays) {
            clock.set(Date::fromYmd(2024, 4, static_cast<unsigned>(day)));
            const PostOutcome posted = postDueItems(ctx, dueItems(ctx, ctx.today()));
            // A day with nothing ticked gives this message instead of a posting, and that counts
            // as success.
            ASSERT_TRUE(posted.done || posted.message == "Nothing is ticked, so nothing was posted.") << posted.message;
        }
        // In the nearest-entry case the 4/3 ticket stands for 4/3, so 4/1 and 4/2 are posted; in
        // the bank case the 4/2 Landlord entry stands for April's rent, so nothing is added.
        EXPECT_EQ(lines("expense.txt"), c.expected);
    }
}

TEST_F(Recurring, TheTableChecksAnItemAsAnExpenseOrAnIncomeIsChecked)
{
    fillTables();
    AppContext& ctx = start();
    cRecurring& items = *ctx.gRecurring;
    RecurringItem item;
    item.catId = 2;
    item.description = "Insurance";
    item.amount = *Money::parse("120");
    item.schedule = Schedule{1, RepeatUnit::Years, 0, d("4/30/2004"), std::nullopt, 5};
    // AddNew then setItem then Save is the order that appends a new row; it gets id 4 after the
    // three fixture rows.
    items.AddNew();
    items.setItem(item);
    ASSERT_TRUE(items.Save()) << items.ErrDesc();
    // With no last date the row is saved with 12/31/2700, and a never-posted item with 12/31/1989.
    EXPECT_EQ(lines("recurring.txt").back(), "4|Expense|2|Insurance|120|1|Years|0|4/30/2004|12/31/2700|5|12/31/1989");

    struct Refusal
    {
        const char* why;
        RecurringItem item;
    };
    RecurringItem noCategory = item;
    noCategory.catId = 0;
    RecurringItem noDescription = item;
    noDescription.description.clear();
    RecurringItem endsBeforeItStarts = item;
    endsBeforeItStarts.schedule.last = d("1/1/2004");
    RecurringItem tooEarly = item;
    tooEarly.schedule.first = d("12/1/1989");
    for (const Refusal& r :
         {Refusal{"Please choose a category for the expense.", noCategory},
          Refusal{"Description must be more then 0 characters and less then 50 characters.", noDescription},
          Refusal{"The last date must not come before the first date.", endsBeforeItStarts},
          Refusal{"Year must be between 1990 and 2700.", tooEarly}}) {
        items.AddNew();
        items.setItem(r.item);
        EXPECT_FALSE(items.Save());
        EXPECT_EQ(items.ErrDesc(), r.why);
        EXPECT_EQ(lines("recurring.txt").size(), 4U);
    }
}

TEST_F(Recurring, AnyFailingFileOperationLeavesEverythingAsBeforeOrThePostingWhole)
{
    fillTables();
    int operations = 0;
    std::string filesAfter;
    {
        FaultyFileOps counting;
        // The context is built directly on counting file operations so every file call of the
        // posting can be counted.
        AppContext ctx(dir.path(), counting, clock, prompt);
        ctx.createTables();
        const std::vector<DueRow> rows = dueItems(ctx, ctx.today());
        // Resets the count after loading, so only the posting's own operations are numbered.
        counting.restartCount();
        ASSERT_TRUE(postDueItems(ctx, rows).done);
        operations = counting.count();
        filesAfter = filesNow();
    }
    ASSERT_GT(operations, 6);
    int refused = 0;
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails");
        // Tables are rewritten on each pass, because an earlier pass may have posted.
        fillTables();
        FaultyFileOps ops;
        AppContext ctx(dir.path(), ops, clock, prompt);
        ctx.createTables();
        const std::vector<DueRow> rows = dueItems(ctx, ctx.today());
        const std::string before = filesNow();
        ops.restartCount();
        // Makes exactly the nth file operation of the posting fail.
        ops.failAt(n);
        const PostOutcome outcome = postDueItems(ctx, rows);
        // A posting that still reports done must leave the same files as the clean run.
        if (outcome.done) {
            EXPECT_EQ(filesNow(), filesAfter);
        } else {
            ++refused;
            EXPECT_TRUE(outcome.message.starts_with("Nothing was posted: ")) << outcome.message;
            // A refused posting must leave every file byte for byte as before.
            EXPECT_EQ(filesNow(), before);
            // Memory too: what is due is what was due.
            EXPECT_EQ(rowsText(dueItems(ctx, ctx.today())), rowsText(rows));
        }
    }
    // Most of the failure points must make the posting refuse.
    EXPECT_GT(refused, 6);
}

TEST_F(Recurring, MoneyAheadIsWhatTheMonthStillHoldsUnposted)
{
    fillTables();
    AppContext& ctx = start();
    // March's expenses count only the 3/12 phone bill, the rent being recorded; its income only
    // the 3/26 salary, the 3/12 one being recorded.
    const MoneyAhead march = moneyAhead(ctx, 3, 2004);
    // The phone bill of 12 March; the rent and the salary of 12 March are recorded; the salary of 26 March comes.
    EXPECT_EQ(march.expenses.format(2), "35.50");
    EXPECT_EQ(march.income.format(2), "1000.00");
}

TEST_F(Recurring, TheStartUpListIsOnUntilSwitchedOffInItsOwnSection)
{
    fillTables();
    // The settings file starts with a section of its own that switching the list off must keep
    // intact.
    dir.writeBytes("DataFiles/appdat.dat", "[Variables]\r\nAGREEMENT=1\r\n");
    AppContext& ctx = start();
    const std::string settings = dir.readBytes("DataFiles/appdat.dat");
    // With no Recurring section the start-up list is on.
    EXPECT_TRUE(showDueAtStart(ctx));
    ASSERT_TRUE(isDone(setShowDueAtStart(ctx, false)));
    EXPECT_FALSE(showDueAtStart(ctx));
    const std::string written = dir.readBytes("DataFiles/appdat.dat");
    // The earlier settings stay as a byte-for-byte prefix, and the switch is written as a new
    // section after them.
    EXPECT_EQ(written.substr(0, settings.size()), settings);
    EXPECT_NE(written.find("[Recurring]\r\nSHOW_DUE_AT_START=0\r\n"), std::string::npos) << written;
}

} // namespace
} // namespace pursekin
