// SPDX-License-Identifier: MIT
// The entry rules, one table per kind of record: what is refused, with which words, at the edges of each field,
// with the limits the tables' format files give.
#include "budget/EntryRules.h"
#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "budget/cRecurring.h"
#include "common/Cp1252.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pursekin;

namespace {

// Fifty is exactly the limit of 50 that the checks below are given, so it must pass; Fifty + "y"
// and FiftyOne are one character over and must be refused.
const std::string Fifty(50, 'x');
const std::string FiftyOne = Fifty + "y";
// Fifty characters but 100 bytes in UTF-8, so it passes only if the limit counts characters and
// not bytes.
const std::string FiftyAccented = [] {
    std::string text;
    for (int i = 0; i < 50; ++i) {
        text += "\xC3\xA9"; // é: one character, two bytes
    }
    return text;
}();
// The refusals below quote only this one character after the colon, not the whole description.
const std::string Tea = "Tea \xE2\x98\x95"; // a cup of tea, which Windows-1252 does not have

// Turns a month/day/year literal into a Date; the parse result is used without a check, so only
// literals the parser accepts are passed here.
Date day(const char* text)
{
    return *Date::parse(text);
}

// Maps a pass to the empty string, so each table row gives "" for an entry that must be accepted
// and the exact refusal otherwise, and one EXPECT_EQ covers both.
std::string messageOf(const Checked& checked)
{
    return checked ? std::string() : checked.message();
}
// The same for checks that return a value on success, such as checkExpense and checkImportRow.
template <typename T> std::string messageOf(const Result<T>& result)
{
    return result ? std::string() : result.message();
}

// One entry checked both as an expense and as an income, with the refusal expected from each.
struct TransactionCase
{
    const char* name;
    std::optional<Date> date;
    std::optional<Money> amount;
    std::string description;
    std::string category; ///< expenses only
    // The two wordings differ: "expense" is lower case and "Income" is capitalised, and only the
    // expense check asks for a category.
    std::string expenseMessage;
    std::string incomeMessage;
};

// The checks run in a fixed order: date, amount, description, then the expense's category. Each
// case leaves the later fields empty, so the first failing check alone decides the message; "the
// date comes first" lacks every field yet reports only the date.
TEST(EntryRules, TransactionsAreCheckedInTheScreensOrderAndWords)
{
    const std::optional<Date> d = day("3/14/2004");
    const std::optional<Money> m = Money::parse("12.50");
    const std::vector<TransactionCase> cases = {
        {"all good", d, m, "Lunch", "Food", "", ""},
        {"the date comes first", std::nullopt, std::nullopt, "", "", "Date is not in the correct format",
         "Date is not in the correct format"},
        {"then the amount", d, std::nullopt, "", "", "The expense amount must be numeric",
         "The Income amount must be numeric"},
        {"then a description at all", d, m, "", "", "The expense description must have a value",
         "The Income description must have a value"},
        {"exactly at the limit", d, m, Fifty, "Food", "", ""},
        {"the limit counts characters, not bytes", d, m, FiftyAccented, "Food", "", ""},
        {"one over", d, m, Fifty + "y", "Food", "The expense description may not be longer then fifty characters",
         "The Income description may not be longer then fifty characters"},
        {"a character the file cannot hold", d, m, Tea, "Food",
         "The expense description cannot be saved. The text holds characters that cannot be stored: \xE2\x98\x95",
         "The Income description cannot be saved. The text holds characters that cannot be stored: \xE2\x98\x95"},
        {"a line break", d, m, "two\nlines", "Food",
         "The expense description cannot be saved. The text holds a line break, which cannot be stored.",
         "The Income description cannot be saved. The text holds a line break, which cannot be stored."},
        {"no category, after the description", d, m, "Lunch", "", "Choose a category for the expense.", ""},
        {"blanks are no category", d, m, "Lunch", "  ", "Choose a category for the expense.", ""},
    };
    for (const TransactionCase& c : cases) {
        // The same entry goes to both checks; the category is passed to the expense check only.
        const TransactionEntry entry{c.date, c.amount, c.description};
        const Result<TransactionValues> expense = checkExpense(entry, c.category, 50);
        EXPECT_EQ(messageOf(expense), c.expenseMessage) << c.name;
        EXPECT_EQ(messageOf(checkIncome(entry, 50)), c.incomeMessage) << c.name;
        // Date and amount are compared only on a pass; on a refusal there are no values to read.
        if (expense) {
            EXPECT_EQ(expense->date, *c.date) << c.name;
            EXPECT_EQ(expense->amount, *c.amount) << c.name;
        }
    }
}

// An expense is accepted only when its category has a budget line in the calendar month of its
// date; the month's first and last days count, and the same month in another year does not.
TEST(EntryRules, AnExpenseGoesOnlyToACategoryBudgetedInTheMonthOfItsDate)
{
    // As the cases read, each line is year, month, category id: Food (1) is budgeted in March 2004
    // and March 2005, Home (2) in March and April 2004.
    const BudgetLineSet lines = {{2004, 3u, 1}, {2004, 3u, 2}, {2004, 4u, 2}, {2005, 3u, 1}};
    // The refusal is this text with the upper-cased category name in front; an empty name leaves
    // the text starting with its space.
    const std::string refusal = " does not exist as a category in the month you indicated this transaction occured.";
    struct Case
    {
        const char* date;
        std::int32_t catId;
        std::string category;
        std::string message;
    };
    // The id decides whether the month has the category; the name only fills the message. An id of
    // 0 is never budgeted, and "Café straße" is upper-cased to "CAFÉ STRASSE", ß becoming two
    // letters.
    const std::vector<Case> cases = {
        {"3/1/2004", 1, "Food", ""},
        {"3/31/2004", 1, "Food", ""},
        {"4/1/2004", 1, "Food", "FOOD" + refusal},
        {"3/15/2003", 1, "Food", "FOOD" + refusal}, // the same month of another year is another month
        {"3/15/2005", 1, "Food", ""},
        {"3/15/2004", 3, "Fun", "FUN" + refusal},
        {"3/15/2004", 0, "New one", "NEW ONE" + refusal}, // no category has the name
        {"3/15/2004", 0, "", refusal},
        {"3/15/2004", 3,
         "Caf\xC3\xA9 stra\xC3\x9F"
         "e",
         "CAF\xC3\x89 STRASSE" + refusal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageOf(checkCategoryBudgeted(lines, day(c.date), c.catId, c.category)), c.message) << c.date;
    }
    // A month has a budget when any category has a line in it: April 2004 has Home's line, May
    // 2004 has none.
    EXPECT_TRUE(monthHasBudget(lines, day("4/30/2004")));
    EXPECT_FALSE(monthHasBudget(lines, day("5/1/2004")));
    // The ids budgeted in the date's month, in ascending order: March 2004 gives 1 and 2.
    EXPECT_EQ(budgetedCategories(lines, day("3/9/2004")), (std::vector<std::int32_t>{1, 2}));
}

TEST(EntryRules, CategoriesAndBudgetLines)
{
    // Empty, blank-only and over-long names all get this one message.
    const std::string categoryWords = "Category description must be entered and fewer then fifty characters.";
    struct Case
    {
        std::string description;
        std::string message;
    };
    // A byte of code 1 and a character outside Windows-1252 each get their own message instead of
    // the length wording.
    const std::vector<Case> categories = {
        {"Food", ""},
        {"", categoryWords},
        {"   ", categoryWords},
        {Fifty, ""},
        {Fifty + "y", categoryWords},
        {"a\x01"
         "b",
         "The text holds the field separator character (code 1), which cannot be stored."},
        {Tea, "The text holds characters that cannot be stored: \xE2\x98\x95"},
    };
    for (const Case& c : categories) {
        EXPECT_EQ(messageOf(checkCategory(c.description, 50)), c.message) << c.description;
    }

    // The budget screen refuses only an amount that did not read; a negative amount is returned
    // unchanged.
    EXPECT_EQ(messageOf(checkBudgetAmount(std::nullopt)), "The Budget amount must be numeric");
    EXPECT_EQ(*checkBudgetAmount(Money::parse("-5")), *Money::parse("-5")) << "the budget screen takes any number";

    // given tells a field left empty from one that was typed but did not read as a number, so the
    // two get different messages.
    struct SetUpCase
    {
        bool given;
        std::optional<Money> amount;
        std::string message;
    };
    // Zero passes and one cent below zero is refused; the line's name ends each message.
    const std::vector<SetUpCase> setUp = {
        {true, Money::parse("0"), ""},
        {true, Money::parse("250"), ""},
        {false, std::nullopt, "You must enter the amount budgeted for Rent"},
        {true, std::nullopt, "Non-numeric amound entered for Rent"},
        {true, Money::parse("-0.01"), "The budgeted amount must be zero or larger for Rent"},
    };
    for (const SetUpCase& c : setUp) {
        EXPECT_EQ(messageOf(checkSetUpLine("Rent", c.given, c.amount)), c.message) << c.message;
    }
}

TEST(EntryRules, RecurringItems)
{
    const std::optional<Date> first = day("3/1/2004");
    const std::optional<Money> m = Money::parse("40");
    struct Case
    {
        const char* name;
        // As the cases read: whether it is an expense, the transaction entry, whether a last date
        // was typed, the last date if it read, and the category name.
        RecurringEntry entry;
        std::string message;
    };
    // The checks keep the transaction order, then the last date, then the category, so an expense
    // without a category is refused only once both dates read. A last date marked as given but
    // missing is refused even though the first date is good.
    const std::vector<Case> cases = {
        {"an expense", {true, {first, m, "Gym"}, false, std::nullopt, "Fun"}, ""},
        {"an income needs no category", {false, {first, m, "Salary"}, false, std::nullopt, ""}, ""},
        {"the first date",
         {true, {std::nullopt, m, "Gym"}, false, std::nullopt, "Fun"},
         "Date is not in the correct format"},
        {"the income wording",
         {false, {first, m, FiftyOne}, false, std::nullopt, ""},
         "The Income description may not be longer then fifty characters"},
        {"at the limit", {true, {first, m, Fifty}, false, std::nullopt, "Fun"}, ""},
        {"a last date that did not read",
         {true, {first, m, "Gym"}, true, std::nullopt, "Fun"},
         "The last date is not in the correct format"},
        {"a category after the dates",
         {true, {first, m, "Gym"}, true, day("3/1/2005"), ""},
         "Please choose a category for the expense."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageOf(checkRecurringEntry(c.entry, 50)), c.message) << c.name;
    }

    // The schedule keeps its defaults apart from the first date; each copy changes one field so
    // that exactly one rule fails.
    Schedule monthly;
    monthly.first = *first;
    Schedule backwards = monthly;
    backwards.last = day("2/1/2004");
    Schedule tooEarly = monthly;
    // 12/31/1989 is the day before the years 1990 to 2700 that the refusal names.
    tooEarly.first = day("12/31/1989");
    Schedule never = monthly;
    never.every = 0;
    struct ItemCase
    {
        const char* name;
        bool expense;
        std::int32_t catId;
        std::string description;
        Schedule schedule;
        std::string message;
    };
    // The recurring-item check words a description refusal differently from the entry screens, and
    // uses the same words for empty and over-long.
    const std::string descriptionWords = "Description must be more then 0 characters and less then 50 characters.";
    // An expense with category id 0 is refused, while an income with id 0 passes.
    const std::vector<ItemCase> items = {
        {"kept", true, 2, "Gym", monthly, ""},
        {"a date before the years kept", true, 2, "Gym", tooEarly, "Year must be between 1990 and 2700."},
        {"a last date before the first", true, 2, "Gym", backwards,
         "The last date must not come before the first date."},
        {"a schedule that never falls", true, 2, "Gym", never,
         "Repeat every 1 to 999 days, weeks, months or years, on a day from 1 to 31, and a number of times of 0 or "
         "more."},
        {"an expense without a category", true, 0, "Gym", monthly, "Please choose a category for the expense."},
        {"an income without one", false, 0, "Salary", monthly, ""},
        {"no description", false, 0, "", monthly, descriptionWords},
        {"one over", false, 0, Fifty + "y", monthly, descriptionWords},
        {"unstorable", false, 0, Tea, monthly, "The text holds characters that cannot be stored: \xE2\x98\x95"},
    };
    for (const ItemCase& c : items) {
        EXPECT_EQ(messageOf(checkRecurringItem(c.expense, c.catId, c.description, c.schedule, 50)), c.message)
            << c.name;
    }
}

TEST(EntryRules, ImportRows)
{
    // Today is 3/15/2004: a row dated today passes, and one dated 3/16 is refused.
    const Date today = day("3/15/2004");
    struct Case
    {
        const char* name;
        const char* date;
        const char* amount;
        std::string description;
        std::string message;
    };
    // An import row is refused for an empty or over-long description, a date after today, a zero
    // amount, or a year outside 1991 to 2700, one year narrower at the low end than the recurring
    // schedule.
    const std::vector<Case> cases = {
        {"a debit", "3/14/2004", "-12.50", "KIOSK", ""},
        {"today is not after today", "3/15/2004", "100", "Salary", ""},
        {"no description", "3/14/2004", "-1", "", "the description is empty"},
        {"at the limit", "3/14/2004", "-1", Fifty, ""},
        {"one over", "3/14/2004", "-1", Fifty + "y", "the description is longer than fifty characters"},
        {"unstorable", "3/14/2004", "-1", Tea, "The text holds characters that cannot be stored: \xE2\x98\x95"},
        {"tomorrow", "3/16/2004", "-1", "KIOSK", "the date 03/16/2004 is after today"},
        {"nothing", "3/14/2004", "0", "KIOSK", "the amount is 0.00"},
        {"before the years kept", "12/31/1990", "-1", "KIOSK", "the date 12/31/1990 is outside the years 1991 to 2700"},
    };
    for (const Case& c : cases) {
        // The limit of 50 and today are passed in, not read from the tables.
        EXPECT_EQ(messageOf(checkImportRow(day(c.date), *Money::parse(c.amount), c.description, 50, today)), c.message)
            << c.name;
    }
}

TEST(EntryRules, UpperCaseCoversWhatTheTableFilesHold)
{
    EXPECT_EQ(upperCaseText("food & drink 2"), "FOOD & DRINK 2");
    // àÿœšžß become ÀŸŒŠŽ and "SS", so the upper-cased text can be longer than the input.
    EXPECT_EQ(upperCaseText("\xC3\xA0\xC3\xBF\xC5\x93\xC5\xA1\xC5\xBE\xC3\x9F"), // àÿœšžß
              "\xC3\x80\xC5\xB8\xC5\x92\xC5\xA0\xC5\xBD"
              "SS");
    EXPECT_EQ(upperCaseText("\xC3\xB7"), "\xC3\xB7") << "the division sign has no capital";
}

/// The limits come from the format files, not from the rules.
class EntryLimits : public pursekin::test::AppFixture
{
};

// The format file sets TrxDesc to 10, so the expense description takes its limit from that file;
// the other tables, whose format files this test does not set, report 50.
TEST_F(EntryLimits, EachTableHoldsWhatItsFormatFileSays)
{
    table("expense_format.txt", {"ID|3|0", "TrxDate|7|0", "CatID|3|0", "TrxDesc|200|10", "TrxAmt|6|0"});
    table("category.txt", {"1|Food"});
    table("budget.txt", {"1|3|2004|1|100"});
    AppContext& context = start();
    EXPECT_EQ(textFieldSize(context.gExpense->table(), "TrxDesc"), 10u);
    EXPECT_EQ(textFieldSize(context.gIncome->table(), "IncDesc"), 50u);
    EXPECT_EQ(textFieldSize(context.gCategory->table(), "CatDesc"), 50u);
    EXPECT_EQ(textFieldSize(context.gRecurring->table(), "RecDesc"), 50u);
    // A field that is not text reports the largest size_t, so no text limit applies to it.
    EXPECT_EQ(textFieldSize(context.gExpense->table(), "TrxAmt"), std::numeric_limits<std::size_t>::max());

    // The expense table class keeps to the same limit as the screens.
    cExpense& expense = *context.gExpense;
    // Eleven characters is one over the limit of 10 that the format file gives.
    expense.AddNew();
    expense.setTrxDate(day("3/14/2004"));
    expense.setCatID(1);
    expense.setTrxAmt(*Money::parse("5"));
    expense.setTrxDesc("eleven char");
    EXPECT_FALSE(expense.Save());
    // The refusal keeps its fixed wording, which names 50 even though the limit here is 10.
    EXPECT_EQ(expense.ErrorDescription(), "Description must be more then 0 characters and less then 50 characters.");
    EXPECT_EQ(expense.table().rs().RecordCount(), 0) << "the refused expense is not kept";
    // Ten characters is exactly the limit and is kept.
    expense.AddNew();
    expense.setTrxDate(day("3/14/2004"));
    expense.setCatID(1);
    expense.setTrxAmt(*Money::parse("5"));
    expense.setTrxDesc("ten chars!");
    EXPECT_TRUE(expense.Save()) << expense.ErrorDescription();

    // Read from budget.txt, whose one line budgets category 1 in March 2004; March 31 is the
    // month's last day.
    const BudgetLineSet budgeted = budgetLinesOf(*context.gBudget);
    EXPECT_TRUE(isBudgeted(budgeted, day("3/31/2004"), 1));
    // The lookup ignores case, so "FOOD" finds "Food"; a name no category has gives 0.
    EXPECT_EQ(context.gCategory->FindCatID("FOOD"), 1) << "compared as the lookup compares";
    EXPECT_EQ(context.gCategory->FindCatID("Fun"), 0);
    EXPECT_EQ(lines("category.txt"), std::vector<std::string>{"1|Food"}) << "finding adds nothing";
}

} // namespace
