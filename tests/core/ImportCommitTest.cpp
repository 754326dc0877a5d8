// SPDX-License-Identifier: MIT
// Importing the ticked rows: each table saved once, and a failure of any file operation leaves memory and files
// as they were.
#include "import/ImportCommit.h"
#include "budget/AppContext.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "support/AppFixture.h"
#include "support/FaultyFileOps.h"

#include <gtest/gtest.h>

namespace pursekin {
namespace {

using test::FaultyFileOps;

// Shorthand for a calendar date, so the statement rows in the plan below stay on one line each.
Date d(int y, unsigned m, unsigned day)
{
    return Date::fromYmd(y, m, day);
}

// Each test writes its own tables into the fixture's folder and builds an AppContext on it, so no
// state carries over between tests except what a test writes itself.
class ImportCommit : public test::AppFixture
{
protected:
    // The starting data every test imports into: two categories, a budget line for each, and one
    // recorded expense and one income, each numbered 1. New records therefore get numbers from 2,
    // as the expected file lines in the first test show.
    void fillTables()
    {
        table("category.txt", {"1|Food", "2|Rent"});
        table("budget.txt", {"1|3|2004|1|200", "2|3|2004|2|800"});
        table("expense.txt", {"1|3/1/2004|1|Market|12.5"});
        table("income.txt", {"1|3/1/2004|Salary|1000"});
    }

    ImportPlan plan(AppContext& ctx)
    {
        StatementRead read;
        read.rows = {{2, d(2004, 3, 2), *Money::parse("-20.25"), "Market", ""},
                     {3, d(2004, 3, 3), *Money::parse("-800"), "Landlord", ""},
                     {4, d(2004, 3, 4), *Money::parse("55"), "Refund", ""},
                     {5, d(2004, 3, 5), *Money::parse("-1"), "Unticked", ""}};
        ImportPlan p = planImport(read, existingRecordsOf(ctx), ctx.today());
        p.rows[1].catId = 2;
        p.rows[1].ticked = true;
        p.rows[3].catId = 1;
        p.rows[3].ticked = false;
        // The edits above change what the plan's checks depend on, so the plan is evaluated again
        // against the same records and day before it is handed to a commit.
        evaluateImport(p, existingRecordsOf(ctx), ctx.today());
        return p;
    }

    // Raw bytes of the two files an import writes, joined by "#", so one string comparison proves
    // neither file changed.
    std::string snapshot()
    {
        return dir.readBytes("DataFiles/expense.txt") + "#" + dir.readBytes("DataFiles/income.txt");
    }
};

// Every row of both tables as the text of its fields joined by "|", with "--" after each table.
// The filter is cleared first so no row is skipped. The Modified, New and RowNumber fields are
// left out, so two results compare the stored values alone.
std::vector<std::string> memoryOf(AppContext& app)
{
    std::vector<std::string> out;
    for (RecordView* rs : {&app.gExpense->table().rs(), &app.gIncome->table().rs()}) {
        rs->ClearFilter();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            std::string line;
            for (int f = 0; f < rs->FieldCount(); ++f) {
                if (rs->Field(f).name != "Modified" && rs->Field(f).name != "New" && rs->Field(f).name != "RowNumber") {
                    line += rs->Get(f).toText() + "|";
                }
            }
            out.push_back(line);
        }
        out.push_back("--");
    }
    return out;
}

TEST_F(ImportCommit, AddsTheTickedRowsAndSavesEachTableOnce)
{
    fillTables();
    FaultyFileOps ops;
    AppContext ctx(dir.path(), ops, clock, prompt);
    ctx.createTables();
    const ImportPlan p = plan(ctx);
    // Only the commit's file operations are counted and recorded from here, not those of loading
    // the tables and planning.
    ops.restartCount();
    const ImportOutcome outcome = commitImport(ctx, p);
    ASSERT_TRUE(outcome.done) << outcome.message;
    EXPECT_EQ(outcome.expensesAdded, 2u);
    EXPECT_EQ(outcome.incomeAdded, 1u);
    // Expenses are written with unsigned amounts: the statement's -20.25 is stored as 20.25. Dates
    // are written month first.
    EXPECT_EQ(lines("expense.txt"), (std::vector<std::string>{"1|3/1/2004|1|Market|12.5", "2|3/2/2004|1|Market|20.25",
                                                              "3|3/3/2004|2|Landlord|800"}));
    EXPECT_EQ(lines("income.txt"), (std::vector<std::string>{"1|3/1/2004|Salary|1000", "2|3/4/2004|Refund|55"}));
    // Each rename of a "_TEMP" file other than the change-in-progress marker puts one table's new
    // file in place. Exactly two shows that expenses and income were each written once, not once
    // per row.
    int renamesIntoPlace = 0;
    for (const auto& call : ops.calls()) {
        const std::string from = call.path.string();
        renamesIntoPlace += call.op == FaultyFileOps::Op::Rename && from.ends_with("_TEMP") &&
                                    !from.ends_with("change-in-progress.txt_TEMP")
                                ? 1
                                : 0;
    }
    EXPECT_EQ(renamesIntoPlace, 2);
    // The same file again adds nothing: every row is now a duplicate.
    const ImportPlan again = plan(ctx);
    EXPECT_EQ(again.rows[0].duplicateOf, "a recorded transaction");
    EXPECT_EQ(again.rows[2].duplicateOf, "a recorded transaction");
    EXPECT_FALSE(again.rows[0].ticked);
}

TEST_F(ImportCommit, RefusesTickedRowsThatCannotBeImported)
{
    fillTables();
    AppContext& ctx = start();
    ImportPlan p = plan(ctx);
    p.rows[1].catId = 0;
    p.rows[1].ticked = true;
    const std::string before = snapshot();
    const ImportOutcome outcome = commitImport(ctx, p);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.message, "Nothing was imported. These ticked lines cannot be imported as they stand (see "
                               "their flags): 3.");
    // The refusal comes before any file is written.
    EXPECT_EQ(snapshot(), before);
}

/// A failure once a table's new file is in place is no failure of its save (the change is on disk); so for every
/// operation that fails, the import has either landed whole, or left memory and files as they were.
TEST_F(ImportCommit, AnyFailingFileOperationLeavesMemoryAndFilesAsBeforeOrTheImportWhole)
{
    fillTables();
    int operations = 0;
    std::string filesAfter;
    std::vector<std::string> memoryAfter;
    {
        // A first run with no failure counts the commit's file operations and keeps the files and
        // memory of a whole import, against which every failing run is checked.
        FaultyFileOps counting;
        AppContext ctx(dir.path(), counting, clock, prompt);
        ctx.createTables();
        const ImportPlan p = plan(ctx);
        counting.restartCount();
        ASSERT_TRUE(commitImport(ctx, p).done);
        operations = counting.count();
        filesAfter = snapshot();
        memoryAfter = memoryOf(ctx);
    }
    // Enough operations that failing each in turn exercises several stages of the commit.
    ASSERT_GT(operations, 4);
    int refused = 0;
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails");
        // The tables are written again for each run, since an earlier run may have left the whole
        // import on disk.
        fillTables();
        FaultyFileOps ops;
        AppContext ctx(dir.path(), ops, clock, prompt);
        ctx.createTables();
        const ImportPlan p = plan(ctx);
        const std::string before = snapshot();
        const std::vector<std::string> memory = memoryOf(ctx);
        ops.restartCount();
        // The count restarts before the failure is set, so n counts from the commit's first
        // operation, as in the counting run.
        ops.failAt(n);
        const ImportOutcome outcome = commitImport(ctx, p);
        if (outcome.done) {
            EXPECT_EQ(snapshot(), filesAfter);
            EXPECT_EQ(memoryOf(ctx), memoryAfter);
        } else {
            ++refused;
            EXPECT_TRUE(outcome.message.starts_with("Nothing was imported: ")) << outcome.message;
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(memoryOf(ctx), memory);
        }
    }
    // Refusals must come from more than the last few operations: every failure before a table's
    // new file is in place counts as one.
    EXPECT_GT(refused, 4) << "the failures before each new file is in place are failures of the import";
}

} // namespace
} // namespace pursekin
