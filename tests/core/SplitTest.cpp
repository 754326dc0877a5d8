// SPDX-License-Identifier: MIT
// A payment split among categories: its parts are ordinary expenses that the totals count as any other, saved,
// deleted, undone and redone as one; a split whose parts do not make the whole, or break an expense's rule, changes
// nothing.
#include "budget/Splits.h"
#include "budget/cBudget.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "budget/cSplit.h"
#include "change/ChangePath.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace pursekin {
namespace {

Money money(const char* text)
{
    return *Money::parse(text);
}

class SplitTest : public test::AppFixture
{
protected:
    // Drops the running app before its files are rewritten, then clears any split and history file
    // a previous test left, so no split row or undo step carries over. The tables give March 2004
    // budget lines for categories 1 to 3 only, which is why Travel (4) counts as unbudgeted in
    // that month. The rule cases call this again before each case, so it must rebuild every file
    // the tests read.
    void SetUp() override
    {
        app.reset();
        for (const char* name : {"split.txt", "history.txt"}) {
            std::filesystem::remove(dir.path() / "DataFiles" / name);
        }
        table("category.txt", {"1|Food", "2|Household", "3|Gifts", "4|Travel"});
        table("budget.txt", {"1|3|2004|1|300", "2|3|2004|2|100", "3|3|2004|3|50"});
        table("expense.txt", {"1|3/10/2004|1|Supermarket|84.37", "2|3/11/2004|2|Soap|3"});
        table("income.txt", {"1|3/1/2004|Pay|1500"});
        start();
    }

    /// The supermarket receipt of 84.37 as Food 61.20, Household 18.17, Gifts 5.00, in place of expense 1.
    static SplitEntry receipt()
    {
        SplitEntry entry;
        entry.date = Date::fromYmd(2004, 3, 10);
        entry.description = "Supermarket";
        entry.whole = money("84.37");
        entry.parts = {{1, money("61.20"), ""}, {2, money("18.17"), "Cleaning"}, {3, money("5.00"), ""}};
        entry.replacing = 1;
        return entry;
    }

    // The March 2004 expense total of one category, formatted with two decimals, so 5 comes back
    // as "5.00".
    std::string categoryTotal(std::int32_t catId)
    {
        return app->gExpense->GetCategoryMonthExpense(3, 2004, catId).format();
    }
};

TEST_F(SplitTest, PartsAreExpensesInTheirCategoriesSavedUndoneAndRedoneAsOne)
{
    const Result<std::int32_t> saved = saveSplit(*app, receipt());
    ASSERT_TRUE(saved) << saved.message();
    // Expense 1 is gone and the parts follow Soap with IDs 3, 4 and 5, one past the highest ID
    // left; amounts are written without trailing zeros (61.2, 5).
    EXPECT_EQ(lines("expense.txt"),
              (std::vector<std::string>{"2|3/11/2004|2|Soap|3", "3|3/10/2004|1|Supermarket|61.2",
                                        "4|3/10/2004|2|Cleaning|18.17", "5|3/10/2004|3|Supermarket|5"}));
    EXPECT_EQ(categoryTotal(1), "61.20");
    // Household holds the Soap of 3 plus the Cleaning part of 18.17.
    EXPECT_EQ(categoryTotal(2), "21.17");
    EXPECT_EQ(categoryTotal(3), "5.00");
    // The month total is 84.37 + 3 = 87.37, the same as before the split, because the parts make
    // up the whole they replace.
    EXPECT_EQ(app->gExpense->GetMonthTotalExpense(3, 2004).format(), "87.37");
    // Asking from any one part gives the same split and the IDs of all its parts, in order.
    for (const std::int32_t part : {3, 4, 5}) {
        const std::optional<SplitInfo> split = splitOf(*app, true, part);
        ASSERT_TRUE(split) << part;
        EXPECT_EQ(split->splitId, *saved);
        EXPECT_EQ(split->recordIds, (std::vector<std::int32_t>{3, 4, 5}));
        EXPECT_EQ(splitMark(*split), "Part of \u201CSupermarket\u201D 84.37");
    }
    EXPECT_FALSE(splitOf(*app, true, 2));
    EXPECT_FALSE(splitOf(*app, false, 3)) << "an income of the same number is no part";
    EXPECT_EQ(*app->changes->undoText(), "Undo Split \u201CSupermarket\u201D 84.37 into 3 Parts");

    // Kept so the redo can be checked byte for byte against what the save wrote.
    const auto afterSplit = lines("expense.txt");
    // A single undo brings expense 1 back under its own ID and removes every split row.
    ASSERT_TRUE(isDone(app->changes->undo()));
    EXPECT_EQ(lines("expense.txt"),
              (std::vector<std::string>{"1|3/10/2004|1|Supermarket|84.37", "2|3/11/2004|2|Soap|3"}));
    EXPECT_TRUE(app->gSplit->Rows().empty());
    EXPECT_FALSE(splitOf(*app, true, 3));
    ASSERT_TRUE(isDone(app->changes->redo()));
    EXPECT_EQ(lines("expense.txt"), afterSplit);
    // The redo brings back one split row for each of the three parts.
    EXPECT_EQ(app->gSplit->Rows().size(), 3u);
    EXPECT_EQ(categoryTotal(2), "21.17");
}

TEST_F(SplitTest, DeletingASplitTakesEveryPartAndUndoBringsThemAllBack)
{
    const Result<std::int32_t> saved = saveSplit(*app, receipt());
    ASSERT_TRUE(saved) << saved.message();
    // Both files are kept so the undo of the delete can be compared with them exactly.
    const auto split = lines("expense.txt");
    const auto rows = lines("split.txt");
    ASSERT_TRUE(isDone(deleteSplit(*app, *saved)));
    // Deleting the split takes all three parts and does not bring back the expense they replaced.
    EXPECT_EQ(lines("expense.txt"), (std::vector<std::string>{"2|3/11/2004|2|Soap|3"}));
    EXPECT_TRUE(app->gSplit->Rows().empty());
    EXPECT_EQ(*app->changes->undoText(), "Undo Delete Split \u201CSupermarket\u201D 84.37");
    ASSERT_TRUE(isDone(app->changes->undo()));
    EXPECT_EQ(lines("expense.txt"), split);
    EXPECT_EQ(lines("split.txt"), rows);
    // No split has the next ID, so the delete is refused.
    EXPECT_FALSE(deleteSplit(*app, *saved + 1));
}

// Find deletes an expense as the table does, whatever split it is a part of.
TEST_F(SplitTest, APartDeletedAloneTakesItsRowSoALaterExpenseOfItsNumberIsNoPart)
{
    ASSERT_TRUE(saveSplit(*app, receipt()));
    cExpense& expenses = *app->gExpense;
    // The part is deleted through the expense table itself, not through the split functions.
    ASSERT_TRUE(expenses.Delete(5));
    ASSERT_TRUE(expenses.Save());
    // The deleted part's split row goes with it, leaving the rows of parts 3 and 4.
    EXPECT_EQ(app->gSplit->Rows().size(), 2u);
    EXPECT_EQ(splitOf(*app, true, 3)->recordIds, (std::vector<std::int32_t>{3, 4}));
    ASSERT_TRUE(isDone(app->changes->undo()));
    // Asked through the restored part 5, which shows the undo brought back the expense and its
    // split row together.
    EXPECT_EQ(splitOf(*app, true, 5)->recordIds, (std::vector<std::int32_t>{3, 4, 5})) << "one step with the part";
    // The redo deletes part 5 again, so ID 5 is free for the next new expense.
    ASSERT_TRUE(isDone(app->changes->redo()));

    expenses.AddNew();
    expenses.setTrxDate(Date::fromYmd(2004, 3, 12));
    expenses.setCatID(1);
    expenses.setTrxAmt(money("2"));
    expenses.setTrxDesc("Milk");
    ASSERT_TRUE(expenses.Save()) << expenses.ErrorDescription();
    // The new expense gets ID 5 again, one past the highest ID now in the file, which is 4.
    ASSERT_EQ(lines("expense.txt").back(), "5|3/12/2004|1|Milk|2");
    EXPECT_FALSE(splitOf(*app, true, 5));
}

TEST_F(SplitTest, SplittingAPartAgainReplacesTheWholeSplit)
{
    const Result<std::int32_t> first = saveSplit(*app, receipt());
    ASSERT_TRUE(first) << first.message();
    SplitEntry again = receipt();
    again.parts = {{1, money("80"), ""}, {3, money("4.37"), ""}};
    // Expense 4 is a part of the first split, so saving this replaces all three of that split's
    // parts.
    again.replacing = 4;
    const Result<std::int32_t> second = saveSplit(*app, again);
    ASSERT_TRUE(second) << second.message();
    // With 3, 4 and 5 removed, the highest ID left is 2, so the two new parts take IDs 3 and 4
    // again.
    EXPECT_EQ(lines("expense.txt"), (std::vector<std::string>{"2|3/11/2004|2|Soap|3", "3|3/10/2004|1|Supermarket|80",
                                                              "4|3/10/2004|3|Supermarket|4.37"}));
    EXPECT_EQ(app->gSplit->Rows().size(), 2u);
    ASSERT_TRUE(splitOf(*app, true, 3));
    // Part 3 now belongs to the second split, not to the first.
    EXPECT_EQ(splitOf(*app, true, 3)->splitId, *second);
}

TEST_F(SplitTest, IncomeSplitsAsExpensesDoWithoutCategories)
{
    // Income parts carry category 0, and each part's note becomes its description.
    SplitEntry pay;
    pay.expense = false;
    pay.date = Date::fromYmd(2004, 3, 1);
    pay.description = "Pay";
    pay.whole = money("1500");
    pay.parts = {{0, money("1400"), "Salary"}, {0, money("100"), "Bonus"}};
    pay.replacing = 1;
    const Result<std::int32_t> saved = saveSplit(*app, pay);
    ASSERT_TRUE(saved) << saved.message();
    // With income 1 replaced and nothing else in the file, the parts start again at ID 1.
    EXPECT_EQ(lines("income.txt"), (std::vector<std::string>{"1|3/1/2004|Salary|1400", "2|3/1/2004|Bonus|100"}));
    ASSERT_TRUE(splitOf(*app, false, 2));
    EXPECT_EQ(splitOf(*app, false, 2)->recordIds, (std::vector<std::int32_t>{1, 2}));
    // The same number asked as an expense finds no part.
    EXPECT_FALSE(splitOf(*app, true, 2));
}

TEST_F(SplitTest, ASplitThatBreaksARuleChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(SplitEntry&)> alter;
        const char* why; ///< part of the refusal; empty for a split that is saved
    };
    // The first case, left unaltered, is the baseline that must save.
    const Case cases[] = {
        {"parts adding up to the whole", [](SplitEntry&) {}, ""},
        {"a cent short", [](SplitEntry& e) { e.parts[1].amount = money("18.16"); },
         "The parts add up to 84.36, not 84.37: 0.01 is still to assign."},
        {"more than the whole",
         [](SplitEntry& e) {
             // The total becomes 84.3701, which shows that amounts keep four decimal places and
             // are not rounded to cents before the parts are compared with the whole.
             e.parts.push_back({3, money("0.0001"), ""});
         },
         "The parts add up to 84.3701, not 84.37: 0.0001 too much."},
        {"one part", [](SplitEntry& e) { e.parts.resize(1); }, "at least two parts"},
        {"the expense it replaces gone", [](SplitEntry& e) { e.replacing = 9; },
         "Could not find the requested expense ID."},
        {"no description for the whole", [](SplitEntry& e) { e.description.clear(); },
         "Enter a description for the whole payment."},
        {"a part's note too long", [](SplitEntry& e) { e.parts[0].note = std::string(51, 'x'); },
         "may not be longer then fifty characters"},
        {"a part without a category", [](SplitEntry& e) { e.parts[2].catId = 0; },
         "Choose a category for the expense."},
        {"a category the month does not budget", [](SplitEntry& e) { e.parts[2].catId = 4; },
         "TRAVEL does not exist as a category in the month"},
        {"a category the user agreed to budget",
         [](SplitEntry& e) {
             e.parts[2].catId = 4;
             e.linesToAdd = {4};
         },
         ""},
        {"agreed, in a month without a budget, left to its copy-forward",
         [](SplitEntry& e) {
             // The refusal names FOOD, the first part's category, even though lines for all three
             // categories are offered.
             e.date = Date::fromYmd(2004, 2, 10);
             e.linesToAdd = {1, 2, 3};
         },
         "FOOD does not exist as a category in the month"},
    };
    // Each case starts from freshly written tables, so no case sees what an earlier one saved.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const auto expenses = lines("expense.txt");
        const auto budget = lines("budget.txt");
        SplitEntry entry = receipt();
        c.alter(entry);
        const Result<std::int32_t> saved = saveSplit(*app, entry);
        // An empty reason marks a case that must save.
        if (*c.why == '\0') {
            ASSERT_TRUE(saved) << saved.message();
            // The budget file grows by exactly the lines the entry asked to add.
            EXPECT_EQ(lines("budget.txt").size(), budget.size() + entry.linesToAdd.size());
            ASSERT_TRUE(isDone(app->changes->undo())) << "budget lines and parts go back together";
            EXPECT_EQ(lines("budget.txt"), budget);
            EXPECT_EQ(lines("expense.txt"), expenses);
            continue;
        }
        // A refused split leaves the files, the split rows and the undo history as they were.
        ASSERT_FALSE(saved);
        EXPECT_NE(saved.message().find(c.why), std::string::npos) << saved.message();
        EXPECT_EQ(lines("expense.txt"), expenses);
        EXPECT_EQ(lines("budget.txt"), budget);
        EXPECT_TRUE(app->gSplit->Rows().empty());
        EXPECT_FALSE(app->changes->undoText());
    }
}

TEST_F(SplitTest, ADamagedSplitTableIsSaidAndNeverChangesARecord)
{
    // A first line that loads is followed by a second line of garbage.
    dir.writeBytes("DataFiles/split.txt", "1\x01"
                                          "1\x01"
                                          "Expense\x01"
                                          "2\x01"
                                          "3\x01"
                                          "Soap\r\ngarbage\r\n");
    // Kept to prove that nothing later rewrites the damaged file.
    const std::string damaged = dir.readBytes("DataFiles/split.txt");
    app.reset();
    // A restart, so the damaged file is read at load.
    start();
    const auto problems = app->tableLoadProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("split.txt, line 2"), std::string::npos) << problems[0];
    EXPECT_EQ(splitOf(*app, true, 2)->description, "Soap") << "what did load is still read";
    const auto expenses = lines("expense.txt");
    // While the split table is damaged, both saving and deleting a split are refused, and no
    // expense or split byte changes.
    EXPECT_FALSE(saveSplit(*app, receipt()));
    EXPECT_FALSE(deleteSplit(*app, 1));
    EXPECT_EQ(lines("expense.txt"), expenses);
    EXPECT_EQ(dir.readBytes("DataFiles/split.txt"), damaged);
}

} // namespace
} // namespace pursekin
