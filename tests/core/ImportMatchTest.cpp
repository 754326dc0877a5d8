// SPDX-License-Identifier: MIT
// The matching rules of the import preview, on plain values: category guess, duplicates, bad rows, budget flags.
#include "import/ImportPlan.h"
#include "import/ImportSettings.h"
#include "import/ImportText.h"

#include <gtest/gtest.h>

namespace pursekin {
namespace {

Date d(int y, unsigned m, unsigned day)
{
    return Date::fromYmd(y, m, day);
}
Money money(const char* text)
{
    return *Money::parse(text);
}

ExistingRecords sample()
{
    ExistingRecords e;
    e.categories = {{1, "Food"}, {2, "Coffee"}, {3, "Rent"}};
    e.expenses = {{d(2025, 1, 5), money("4.50"), "Coffee Shop", 1, 1},
                  {d(2025, 2, 1), money("3.00"), "coffee   SHOP ", 2, 2},
                  {d(2025, 2, 1), money("9.00"), "Coffee shop", 1, 3},
                  {d(2025, 3, 1), money("800"), "Landlord", 3, 4}};
    e.income = {{d(2025, 3, 2), money("1500"), "Payroll", 0, 1}};
    e.budgetLines = {{2025, 3, 1}, {2025, 3, 2}, {2025, 4, 2}};
    e.index();
    return e;
}

// A NUL, a tab, a line break or a C1 control inside a field reaches no table: each is a space.
TEST(ImportMatching, ControlCharactersInTheFileBecomeSpaces)
{
    const std::pair<std::string, std::string> cases[] = {
        {std::string("ALDI\0STORE", 10), "ALDI STORE"},
        {"Coffee\tShop\r\n", "Coffee Shop"},
        {"Bell\x07", "Bell"},
        {"Next\xC2\x85line \xC3\xA9t\xC3\xA9", "Next line \xC3\xA9t\xC3\xA9"},
        {"\x7F", ""},
    };
    StatementRead read;
    int line = 0;
    for (const auto& [text, expected] : cases) {
        read.rows.push_back({++line, d(2025, 3, 10), money("-1"), text, "Fo\x01od"});
    }
    const ImportPlan plan = planImport(read, sample(), d(2025, 4, 20));
    ASSERT_EQ(plan.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(plan.rows[i].source.description, cases[i].second) << i;
        EXPECT_EQ(plan.rows[i].source.categoryHint, "Fo od") << i;
    }
}

TEST(ImportMatching, CategoryGuessTakesTheLatestEarlierExpenseIgnoringCaseAndSpacing)
{
    const ExistingRecords e = sample();
    struct Case
    {
        const char* description;
        Date day;
        std::int32_t expected;
    };
    const std::vector<Case> cases{
        {"COFFEE SHOP", d(2025, 3, 10), 1}, // two on 2/1: the higher number is the later one
        {"  coffee shop", d(2025, 1, 20), 1}, {"Coffee Shop", d(2025, 1, 5), 0}, // none before that day
        {"Coffee  Shop", d(2025, 2, 2), 1},   {"Tea", d(2025, 3, 10), 0},        {"landlord", d(2025, 4, 1), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guessCategory(e, c.description, c.day), c.expected) << c.description;
    }
}

TEST(ImportMatching, PreviewFlagsDuplicatesBadRowsAndBudgetGaps)
{
    const ExistingRecords e = sample();
    StatementRead read;
    const Date today = d(2025, 4, 20);
    read.rows = {
        {2, d(2025, 3, 1), money("-800"), "LANDLORD", ""},      // already recorded
        {3, d(2025, 3, 2), money("1500"), "payroll", ""},       // recorded income
        {4, d(2025, 3, 10), money("-2.75"), "Coffee Shop", ""}, // guessed Food, budgeted in March
        {5, d(2025, 3, 10), money("-2.75"), "coffee shop", ""}, // alike line 4: a second coffee, no duplicate
        {6, d(2025, 4, 21), money("-1"), "Tomorrow", ""},       // after today
        {7, d(2025, 3, 11), money("-1"),
         "\xE4\xB8\xAD"
         "x",
         ""}, // not in Windows-1252
        {8, d(2025, 3, 12), money("-1"), std::string(51, 'x'), ""},
        {9, d(2025, 4, 2), money("-9"), "Landlord", ""},          // Rent is not budgeted in April
        {10, d(2025, 5, 2), money("-9"), "Coffee Shop", ""},      // no budget at all in May... and after today
        {11, d(2025, 2, 2), money("-5"), "Unknown shop", ""},     // February has no budget
        {12, d(2025, 3, 3), money("-5"), "Corner store", "food"}, // the file's own category
        {13, d(2025, 3, 4), money("250.10"), "Refund", ""},
        {14, d(2025, 3, 4), money("0"), "Nothing", ""},
    };
    read.errors = {{1, "the date \"x\" cannot be read", "x", ""}};
    const ImportPlan plan = planImport(read, e, today);
    ASSERT_EQ(plan.rows.size(), read.rows.size());
    EXPECT_EQ(plan.errors.size(), 1u);
    struct Expected
    {
        bool ticked;
        std::int32_t catId;
        const char* flags;
    };
    const std::vector<Expected> expected{
        {false, 0, "duplicate of a recorded transaction"}, // the recorded one is not earlier
        {false, 0, "duplicate of a recorded transaction"},
        {true, 1, ""},
        {true, 1, ""},
        {false, 0, "the date 04/21/2025 is after today"},
        {false, 0, "The text holds"},
        {false, 0, "choose a category"}, // shortened to fifty characters, no longer a problem
        {false, 3, "Rent is not budgeted in this month"},
        {false, 1, "the date 05/02/2025 is after today"},
        {false, 0, "the month has no budget"},
        {true, 1, ""},
        {true, 0, ""},
        {false, 0, "the amount is 0.00"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(plan.rows[i].source.line));
        EXPECT_EQ(plan.rows[i].ticked, expected[i].ticked);
        EXPECT_EQ(plan.rows[i].catId, expected[i].catId);
        const std::string flags = plan.rows[i].flagText(e);
        EXPECT_TRUE(flags.starts_with(expected[i].flags)) << flags;
        if (!*expected[i].flags) {
            EXPECT_EQ(flags, "");
        }
    }
    EXPECT_EQ(plan.tickedCount(), 4u);
}

// A statement lists every transaction once: rows alike are as many purchases, of which only as many as are on
// record are duplicates, and the bank's ids tell its transactions apart. An overlapping statement that words a payee
// its own way, or at such length that the table kept it shortened, is matched by the words of the full texts.
TEST(ImportMatching, DuplicatesAreCountedToldApartByBankIdsAndComparedByWords)
{
    ExistingRecords e;
    e.categories = {{1, "Food"}};
    e.expenses = {{d(2025, 3, 10), money("8.50"), "BURGER BAR", 1, 1},
                  {d(2025, 3, 9), money("12.30"), "LASTSCHRIFT EDEKA Markt Muenchen Sendlinger Stra", 1, 2},
                  {d(2025, 3, 12), money("23.10"), "Albert Heijn 1234", 1, 3},
                  {d(2025, 3, 11), money("5"), "Rewe", 1, 4},
                  {d(2025, 3, 13), money("40"), "TRANSFER TO JOHN SMITH", 1, 5}};
    e.income = {{d(2025, 3, 12), money("40"), "Refund: shop", 0, 1}};
    e.budgetLines = {{2025, 3, 1}};
    e.index();
    struct Case
    {
        StatementRow row;
        const char* duplicateOf; ///< how the flag begins; "" for a new transaction
    };
    const std::vector<Case> cases{
        {{2, d(2025, 3, 10), money("-8.50"), "Burger Bar", "", ""}, "a recorded transaction"},
        {{3, d(2025, 3, 10), money("-8.50"), "Burger Bar", "", ""}, ""}, // the second burger of the day
        {{4, d(2025, 3, 14), money("-3"), "Kiosk", "", "F1"}, ""},
        {{5, d(2025, 3, 14), money("-3"), "Kiosk", "", "F2"}, ""}, // another id: another purchase
        {{6, d(2025, 3, 14), money("-3"), "Kiosk", "", "F1"}, "line 4 of this file"},
        {{7, d(2025, 3, 10), money("-12.30"),
          "EDEKA MARKT MUENCHEN SENDLINGER STRASSE 12 KARTENZAHLUNG VOM 09.03. UM 10:22", "", ""},
         "the recorded expense \"LASTSCHRIFT EDEKA"},
        {{8, d(2025, 3, 12), money("-23.10"),
          "BETAALAUTOMAAT 12.03.25 12:22 PASNR 123 TERMINAL 445566 ALBERT HEIJN 1234 AMSTERDAM", "", ""},
         "the recorded expense \"Albert Heijn 1234\""},
        {{9, d(2025, 3, 11), money("40"), "Shop, refund 4471", "", ""}, "the recorded income \"Refund: shop\""},
        {{10, d(2025, 3, 11), money("-5"), "REWE MARKT", "", ""}, "the recorded expense \"Rewe\""},
        {{11, d(2025, 3, 12), money("-5"), "REWE MARKT", "", ""}, ""}, // the one recorded is taken by line 10
        {{12, d(2025, 3, 13), money("-40"), "TRANSFER TO MARY JONES", "", ""}, ""},
    };
    StatementRead read;
    for (const Case& c : cases) {
        read.rows.push_back(c.row);
    }
    const ImportPlan plan = planImport(read, e, d(2025, 4, 1));
    ASSERT_EQ(plan.rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(cases[i].row.line));
        EXPECT_TRUE(plan.rows[i].duplicateOf.starts_with(cases[i].duplicateOf)) << plan.rows[i].duplicateOf;
        if (!*cases[i].duplicateOf) {
            EXPECT_EQ(plan.rows[i].duplicateOf, "");
        }
    }
    // The words that matched lie beyond what the table keeps: the full text was compared.
    EXPECT_EQ(plan.rows[6].source.description, "BETAALAUTOMAAT 12.03.25 12:22 PASNR 123 TERMINAL");
}

TEST(ImportMatching, RulesComeBeforeTheLastExpenseAndSurviveTheSettingsText)
{
    ExistingRecords e = sample();
    e.rules = {{"coffee", 2}, {"shop", 3}};
    StatementRead read;
    read.rows = {{2, d(2025, 3, 10), money("-2"), "Coffee  Shop #12", ""}, // the first matching rule wins
                 {3, d(2025, 3, 10), money("-2"), "Landlord", ""},         // no rule: the last expense
                 {4, d(2025, 3, 10), money("-2"), "BIG SHOP", ""}};
    const ImportPlan plan = planImport(read, e, d(2025, 4, 1));
    EXPECT_EQ(plan.rows[0].catId, 2);
    EXPECT_EQ(plan.rows[1].catId, 3);
    EXPECT_EQ(plan.rows[2].catId, 3);

    EXPECT_EQ(ruleFromText(ruleToText({"a|b", 7})), (CategoryRule{"a|b", 7}));
    for (const char* bad : {"", "7", "x|coffee", "0|coffee", "-1|coffee", "7|  ", "7 |coffee"}) {
        EXPECT_FALSE(ruleFromText(bad)) << bad;
    }
}

TEST(ImportMatching, EvaluatingAgainKeepsChoicesAndSeesNewBudgetLines)
{
    ExistingRecords e = sample();
    StatementRead read;
    read.rows = {{2, d(2025, 4, 2), money("-9"), "Landlord", ""}, {3, d(2025, 3, 9), money("-4"), "Kiosk", ""}};
    ImportPlan plan = planImport(read, e, d(2025, 4, 20));
    EXPECT_FALSE(plan.rows[0].importable());
    EXPECT_FALSE(plan.rows[1].importable()) << "no category yet";
    e.budgetLines.insert({2025, 4, 3});
    plan.rows[1].catId = 2;
    plan.rows[1].ticked = true;
    evaluateImport(plan, e, d(2025, 4, 20));
    EXPECT_TRUE(plan.rows[0].importable());
    EXPECT_FALSE(plan.rows[0].ticked) << "a tick is the user's, never given by a re-check";
    EXPECT_TRUE(plan.rows[1].importable());
    EXPECT_TRUE(plan.rows[1].ticked);
    plan.rows[1].source.description.clear();
    evaluateImport(plan, e, d(2025, 4, 20));
    EXPECT_FALSE(plan.rows[1].ticked) << "a row that can no longer be imported loses its tick";
}

TEST(ImportMatching, ALineThatCouldNotBeReadBecomesARowWithWhatTheUserTypes)
{
    const ExistingRecords e = sample();
    StatementRead read;
    read.rows = {{2, d(2025, 3, 5), money("-4"), "Kiosk", ""}};
    read.errors = {{3, "the date \"31.02.2025\" cannot be read", "31.02.2025;Coffee shop;-4,50", "Coffee shop"},
                   {4, "the amount \"x\" cannot be read", "03.03.2025;Tea;x", "Tea"}};
    ImportPlan plan = planImport(read, e, d(2025, 4, 20));
    const ImportRow& row =
        reviveLine(plan, 0, {0, d(2025, 3, 1), money("-4.50"), "Coffee shop", ""}, e, d(2025, 4, 20));
    EXPECT_EQ(row.source.line, 3);
    EXPECT_EQ(row.catId, 1) << "guessed as any row's";
    EXPECT_TRUE(row.ticked);
    ASSERT_EQ(plan.rows.size(), 2u);
    ASSERT_EQ(plan.errors.size(), 1u);
    EXPECT_EQ(plan.errors[0].line, 4);
    // A completed line that repeats a recorded transaction is flagged as any row is.
    const ImportRow& again = reviveLine(plan, 0, {0, d(2025, 3, 1), money("-800"), "LANDLORD", ""}, e, d(2025, 4, 20));
    EXPECT_EQ(again.duplicateOf, "a recorded transaction");
    EXPECT_FALSE(again.ticked);
}

TEST(ImportMatching, DatesAndAmountsAsTheUserTypesThem)
{
    EXPECT_EQ(parseTypedDate("03/15/2025"), d(2025, 3, 15)); // as the preview shows dates
    EXPECT_EQ(parseTypedDate("04/03/2025"), d(2025, 4, 3));
    EXPECT_EQ(parseTypedDate(" 15.03.2025"), d(2025, 3, 15)); // dotted: day first
    EXPECT_EQ(parseTypedDate("2025-03-15"), d(2025, 3, 15));
    EXPECT_EQ(parseTypedDate("15 Mar 2025"), d(2025, 3, 15));
    EXPECT_EQ(parseTypedDate("15/03/2025"), std::nullopt);
    EXPECT_EQ(parseTypedAmount("12.50"), money("12.5"));
    EXPECT_EQ(parseTypedAmount("-12,50"), money("-12.5"));
    EXPECT_EQ(parseTypedAmount("1,234.50"), money("1234.5"));
    EXPECT_EQ(parseTypedAmount("twelve"), std::nullopt);
}

} // namespace
} // namespace pursekin
