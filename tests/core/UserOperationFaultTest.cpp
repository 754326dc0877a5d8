// SPDX-License-Identifier: MIT
// Every change a user can make, with each of its file operations failing in turn: afterwards the tables in memory
// are exactly what their files hold, no record names a category missing from the category file, and a failed
// change says what failed.
#include "budget/Splits.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "budget/cSplit.h"
#include "support/AppFixture.h"
#include "support/FaultyFileOps.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>

namespace pursekin {
namespace {

using test::FaultyFileOps;

Money money(const char* text)
{
    return *Money::parse(text);
}

Date date(const char* text)
{
    return *Date::parse(text);
}

/// Every record's declared fields, in ID order.
std::vector<std::string> rowsOf(const cTextTable& table)
{
    // Builds one text per record by joining every field except Modified, New and RowNumber, each
    // followed by '|', then orders the rows by ID. Two tables with the same data then give equal
    // vectors whatever order their cursors visit the records in.
    RecordView& rs = table.rs();
    // Clears any filter left by earlier use so the loop sees every record, not only those a filter
    // kept visible.
    rs.ClearFilter();
    std::vector<std::pair<std::int64_t, std::string>> rows;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::string row;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const std::string& name = rs.Field(i).name;
            // These three fields are left out, so two tables compare on their other fields alone.
            if (name != "Modified" && name != "New" && name != "RowNumber") {
                row += rs.Get(i).toText() + "|";
            }
        }
        rows.emplace_back(rs.GetInt("ID"), row);
    }
    // Sorting the pairs orders by ID first; two records sharing an ID are both kept and then
    // ordered by their text.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> result;
    for (auto& row : rows) {
        result.push_back(std::move(row.second));
    }
    return result;
}

// Collects one integer field from every record into a set, so repeats collapse; the check below
// uses it for category IDs and the CatID values that refer to them.
std::set<std::int64_t> valuesOf(const cTextTable& table, const char* field)
{
    std::set<std::int64_t> values;
    RecordView& rs = table.rs();
    rs.ClearFilter();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        values.insert(rs.GetInt(field));
    }
    return values;
}

// The result of one user change: whether it reports success, and the class's error text, which is
// only examined when done is false.
struct Outcome
{
    bool done = false;
    std::string message;
};

struct Operation
{
    const char* name;
    std::function<Outcome(AppContext&)> run;
};

// Lets the test framework print a parameter by its name instead of its bytes in failure output.
void PrintTo(const Operation& operation, std::ostream* out)
{
    *out << operation.name;
}

// Calls Save first and then reads the error description, so the message belongs to this save.
Outcome expenseSaved(cExpense& e)
{
    const bool done = e.Save();
    return {done, e.ErrorDescription()};
}

Outcome incomeSaved(cIncome& i)
{
    const bool done = i.Save();
    return {done, i.ErrDesc()};
}

Outcome budgetSaved(cBudget& b)
{
    const bool done = b.Save();
    return {done, b.ErrDesc()};
}

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all = {
        {"add an expense",
         [](AppContext& app) {
             cExpense& e = *app.gExpense;
             e.AddNew();
             e.setTrxDate(date("3/10/2004"));
             e.setCatDesc("Food");
             e.setTrxAmt(money("4.25"));
             e.setTrxDesc("Bread");
             return expenseSaved(e);
         }},
        {"add an expense in a new category",
         [](AppContext& app) {
             cExpense& e = *app.gExpense;
             e.AddNew();
             e.setTrxDate(date("3/10/2004"));
             e.setCatDesc("Books");
             e.setTrxAmt(money("30"));
             e.setTrxDesc("Novel");
             return expenseSaved(e);
         }},
        {"edit an expense",
         [](AppContext& app) {
             cExpense& e = *app.gExpense;
             e.Load(1);
             e.setTrxAmt(money("20"));
             e.setTrxDesc("Dinner");
             return expenseSaved(e);
         }},
        {"delete an expense",
         [](AppContext& app) {
             cExpense& e = *app.gExpense;
             e.Delete(2);
             return expenseSaved(e);
         }},
        {"add income",
         [](AppContext& app) {
             cIncome& i = *app.gIncome;
             i.AddNew();
             i.setIncDate(date("3/15/2004"));
             i.setIncAmt(money("1500"));
             i.setIncDesc("Pay");
             return incomeSaved(i);
         }},
        {"edit income",
         [](AppContext& app) {
             cIncome& i = *app.gIncome;
             i.Load(1);
             i.setIncAmt(money("1600"));
             return incomeSaved(i);
         }},
        {"delete income",
         [](AppContext& app) {
             cIncome& i = *app.gIncome;
             i.Delete(1);
             return incomeSaved(i);
         }},
        {"add a budget line",
         [](AppContext& app) {
             cBudget& b = *app.gBudget;
             b.AddNew();
             b.setMnth(4);
             b.setYr(2004);
             b.setCatDesc("Food");
             b.setAmount(money("160"));
             return budgetSaved(b);
         }},
        {"add a budget line with a new category",
         [](AppContext& app) {
             cBudget& b = *app.gBudget;
             b.AddNew();
             b.setMnth(3);
             b.setYr(2004);
             b.setCatDesc("Travel");
             b.setAmount(money("90"));
             return budgetSaved(b);
         }},
        {"edit a budget line",
         [](AppContext& app) {
             cBudget& b = *app.gBudget;
             b.Load(1);
             b.setAmount(money("175"));
             return budgetSaved(b);
         }},
        {"delete a budget line",
         [](AppContext& app) {
             cBudget& b = *app.gBudget;
             b.Delete(2);
             return budgetSaved(b);
         }},
        {"budget a month from the set-up list",
         [](AppContext& app) {
             cBudget& b = *app.gBudget;
             // Adds two lines for April 2004, a month the fixture has no budget lines for.
             const bool done = b.AddMonthLines(4, 2004, {{"Food", money("100")}, {"Clothes", money("50")}});
             return Outcome{done, b.ErrDesc()};
         }},
        {"split an expense",
         [](AppContext& app) {
             SplitEntry entry;
             entry.date = date("3/2/2004");
             entry.description = "Lunch";
             entry.whole = money("12.5");
             // The parts add up to the whole: 10 + 2.5 = 12.5, the amount of expense 1 (Lunch),
             // which replacing names.
             entry.parts = {{1, money("10"), ""}, {2, money("2.5"), "Tip"}};
             entry.replacing = 1;
             const Result<std::int32_t> saved = saveSplit(app, entry);
             // A message is taken only from a failed result.
             return Outcome{saved.ok(), saved ? std::string() : saved.message()};
         }},
        {"start a month from the one before",
         [](AppContext& app) {
             cBudget& b = *app.gBudget;
             // The fixture has no April lines, so any line counted here was created by this call;
             // zero counts as not done.
             const long long lines = b.GetMonthBudget(4, 2004, true)->RecordCount();
             return Outcome{lines > 0, b.ErrDesc()};
         }},
    };
    return all;
}

class UserOperationFault : public test::AppFixture, public ::testing::WithParamInterface<Operation>
{
protected:
    // Writes the four tables afresh and removes split.txt and every "bk" and "_TEMP" file.
    // Otherwise leftovers from the previous run would be found by the recovery that start runs
    // before the tables are read.
    void writeFixture()
    {
        table("category.txt", {"1|Food", "2|Rent"});
        table("budget.txt", {"1|3|2004|1|150", "2|3|2004|2|800"});
        table("expense.txt", {"1|3/2/2004|1|Lunch|12.5", "2|3/5/2004|2|March rent|800"});
        table("income.txt", {"1|3/1/2004|Pay|1500"});
        std::filesystem::remove(dir.path() / "DataFiles" / "split.txt");
        for (const char* name : {"category.txt", "budget.txt", "expense.txt", "income.txt", "split.txt"}) {
            std::filesystem::remove(dir.path() / "DataFiles" / (std::string(name) + "bk"));
            std::filesystem::remove(dir.path() / "DataFiles" / (std::string(name) + "_TEMP"));
        }
    }

    /// Memory against the files, read afresh by a second set of tables.
    void expectMemoryMatchesFiles(AppContext& live)
    {
        // A second context over the same folder, using plain file operations, reads the files with
        // no injected fault and none of the live context's state.
        PosixFileOps disk;
        AppContext fresh(dir.path(), disk, clock, prompt);
        fresh.createTables();
        EXPECT_EQ(rowsOf(live.gCategory->table()), rowsOf(fresh.gCategory->table()));
        EXPECT_EQ(rowsOf(live.gBudget->table()), rowsOf(fresh.gBudget->table()));
        EXPECT_EQ(rowsOf(live.gExpense->table()), rowsOf(fresh.gExpense->table()));
        EXPECT_EQ(rowsOf(live.gIncome->table()), rowsOf(fresh.gIncome->table()));
        EXPECT_EQ(rowsOf(live.gSplit->table()), rowsOf(fresh.gSplit->table()));

        // Every CatID in the budget and expense files must exist in the category file. A change
        // that adds a category fails this check if its records were written but the category was
        // not.
        const auto categories = valuesOf(fresh.gCategory->table(), "ID");
        for (const cTextTable* table : {&fresh.gBudget->table(), &fresh.gExpense->table()}) {
            for (const std::int64_t catId : valuesOf(*table, "CatID")) {
                EXPECT_TRUE(categories.count(catId)) << table->dataFile() << " names the missing category " << catId;
            }
        }
    }
};

TEST_P(UserOperationFault, EveryFailedFileOperationLeavesMemoryAsTheFiles)
{
    const Operation& operation = GetParam();
    writeFixture();
    FaultyFileOps counting;
    // The count is restarted after start, so operationCount covers only the file operations of the
    // change itself.
    AppContext& first = start(counting);
    counting.restartCount();
    const Outcome clean = operation.run(first);
    // The clean run must succeed, or the count it yields could not drive the loop below.
    ASSERT_TRUE(clean.done) << clean.message;
    const int operationCount = counting.count();
    ASSERT_GT(operationCount, 0);
    expectMemoryMatchesFiles(first);

    // With operationCount 5, the loop makes five fresh runs, failing operation 1, then 2, and so
    // on up to 5.
    for (int n = 1; n <= operationCount; ++n) {
        SCOPED_TRACE("file operation " + std::to_string(n) + " of " + std::to_string(operationCount) + " fails");
        // Destroys the previous context before its folder is rewritten and a new one started.
        app.reset();
        writeFixture();
        FaultyFileOps ops;
        AppContext& context = start(ops);
        ops.restartCount();
        ops.failAt(n);
        const Outcome outcome = operation.run(context);
        // A run may still report success after a fault; only a reported failure must carry the
        // injected fault's text.
        if (!outcome.done) {
            EXPECT_NE(outcome.message.find("Injected failure"), std::string::npos) << outcome.message;
        }
        // Sets the fail point to 0 ahead of the comparison, so the injected failure applies to the
        // change alone.
        ops.failAt(0);
        expectMemoryMatchesFiles(context);
    }
}

// Turns each operation name into a test name by replacing every non-alphanumeric character with
// '_', so "add an expense" becomes add_an_expense. The cast to unsigned char keeps std::isalnum
// defined for negative chars.
INSTANTIATE_TEST_SUITE_P(AllChanges, UserOperationFault, ::testing::ValuesIn(operations()),
                         [](const ::testing::TestParamInfo<Operation>& param) {
                             std::string name;
                             for (const char c : std::string(param.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

} // namespace
} // namespace pursekin
