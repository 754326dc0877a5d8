// SPDX-License-Identifier: MIT
// Export to CSV: the fields and quoting of each table, the periods, and that an export imported again adds nothing.
#include "budget/AppContext.h"
#include "export/CsvExport.h"
#include "import/CsvMapping.h"
#include "import/ImportPlan.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

namespace pursekin {
namespace {

// The category name holds a comma and double quotes, so every export that writes it must quote it.
class Export : public test::AppFixture
{
protected:
    void SetUp() override
    {
        table("category.txt", {"1|Food, \"fresh\"", "2|Rent"});
        table("budget.txt", {"1|2|2004|1|150", "2|3|2004|1|200.5", "3|3|2004|2|800"});
        // Expense 3's description is stored as a Windows-1252 byte and is exported as UTF-8; its
        // amount has four decimals.
        table("expense.txt", {"1|2/27/2004|1|Market|12.5", "2|3/1/2004|2|Landlord|800", "3|3/2/2004|1|Caf\xE9|3.1234"});
        table("income.txt", {"1|3/1/2004|Salary|1000", "2|1/15/2003|Bonus|50"});
    }
};

TEST_F(Export, EachTableWithHeaderIsoDatesPointDecimalsAndNames)
{
    AppContext& ctx = start();
    // Month 3 of 2004 leaves out the February expense. Amounts are written with at least two
    // decimals, and 3.1234 keeps its four; a quoted field doubles its inner quotes, and lines end
    // in CRLF.
    EXPECT_EQ(exportCsv(ctx, ExportTable::Expenses, 3, 2004),
              "ID,Date,CategoryID,Category,Description,Amount\r\n"
              "2,2004-03-01,2,Rent,Landlord,800.00\r\n"
              "3,2004-03-02,1,\"Food, \"\"fresh\"\"\",Caf\xC3\xA9,3.1234\r\n");
    // A month of -1 with year 0 exports every record, whatever its year.
    EXPECT_EQ(exportCsv(ctx, ExportTable::Income, -1, 0),
              "ID,Date,Description,Amount\r\n1,2004-03-01,Salary,1000.00\r\n2,2003-01-15,Bonus,50.00\r\n");
    // Month 0 takes the whole of the year given.
    EXPECT_EQ(exportCsv(ctx, ExportTable::Income, 0, 2003),
              "ID,Date,Description,Amount\r\n2,2003-01-15,Bonus,50.00\r\n");
    // Budget lines are exported as year and month columns instead of a date, and 200.5 as 200.50.
    EXPECT_EQ(exportCsv(ctx, ExportTable::BudgetLines, 0, 2004), "ID,Year,Month,CategoryID,Category,Amount\r\n"
                                                                 "1,2004,2,1,\"Food, \"\"fresh\"\"\",150.00\r\n"
                                                                 "2,2004,3,1,\"Food, \"\"fresh\"\"\",200.50\r\n"
                                                                 "3,2004,3,2,Rent,800.00\r\n");
    // Categories have no period, so the month and year given do not narrow them.
    EXPECT_EQ(exportCsv(ctx, ExportTable::Categories, 3, 2004),
              "ID,Description\r\n1,\"Food, \"\"fresh\"\"\"\r\n2,Rent\r\n");
}

TEST_F(Export, AnExportImportedAgainAddsNothing)
{
    AppContext& ctx = start();
    // The records are read once before the exports, and every exported file is compared against
    // them.
    const ExistingRecords existing = existingRecordsOf(ctx);
    for (const ExportTable t : {ExportTable::Expenses, ExportTable::Income, ExportTable::BudgetLines}) {
        SCOPED_TRACE(std::string(exportName(t)));
        // An export of every period is read back through the import's own CSV reading and
        // planning.
        const CsvDocument doc = openCsv(exportCsv(ctx, t, -1, 0));
        const ImportPlan plan = planImport(readCsv(doc.table, doc.mapping), existing, ctx.today());
        // Every row matches a recorded transaction, so none is ticked for import and the import
        // would add nothing.
        EXPECT_EQ(plan.tickedCount(), 0u);
        for (const ImportRow& row : plan.rows) {
            EXPECT_EQ(row.duplicateOf, "a recorded transaction") << row.source.description;
        }
    }
}

// A description or category name a spreadsheet would take for a formula is exported as text (a leading
// apostrophe), numbers keep their sign, and the import reads the exported file back to the text that was recorded.
TEST_F(Export, FormulaLikeTextIsExportedAsTextAndImportedBackUnchanged)
{
    // Each expense description starts with a different character a spreadsheet would read as a
    // formula, and the last has apostrophes that are not leading.
    table("category.txt", {"1|=Food", "2|Rent"});
    table("expense.txt", {"1|3/1/2004|1|=HYPERLINK(\"http://x\",\"click\")|-12.5", "2|3/2/2004|2|+44 call|1",
                          "3|3/3/2004|2|-minus|2", "4|3/4/2004|2|@SUM(A1)|3", "5|3/5/2004|2|it's 'quoted'|4"});
    AppContext& ctx = start();
    const std::string expenses = exportCsv(ctx, ExportTable::Expenses, 3, 2004);
    // Only a leading =, +, - or @ gets an apostrophe; -12.50 is a number and keeps its sign, and
    // the HYPERLINK text is quoted because it holds quotes and commas.
    EXPECT_EQ(expenses, "ID,Date,CategoryID,Category,Description,Amount\r\n"
                        "1,2004-03-01,1,'=Food,\"'=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\",-12.50\r\n"
                        "2,2004-03-02,2,Rent,'+44 call,1.00\r\n"
                        "3,2004-03-03,2,Rent,'-minus,2.00\r\n"
                        "4,2004-03-04,2,Rent,'@SUM(A1),3.00\r\n"
                        "5,2004-03-05,2,Rent,it's 'quoted',4.00\r\n");
    EXPECT_EQ(exportCsv(ctx, ExportTable::Categories, -1, 0), "ID,Description\r\n1,'=Food\r\n2,Rent\r\n");

    const CsvDocument doc = openCsv(expenses);
    // Reading the export back takes the added apostrophe off, giving the descriptions as recorded.
    const StatementRead read = readCsv(doc.table, doc.mapping);
    std::vector<std::string> descriptions;
    for (const StatementRow& row : read.rows) {
        descriptions.push_back(row.description);
    }
    EXPECT_EQ(descriptions, (std::vector<std::string>{"=HYPERLINK(\"http://x\",\"click\")", "+44 call", "-minus",
                                                      "@SUM(A1)", "it's 'quoted'"}));
}

TEST(SpreadsheetText, OnlyTheLeadingCharactersOfAFormulaAreEscaped)
{
    // Tab and carriage return are escaped too; "a=1" is left alone; "'=1" gets a second
    // apostrophe, so that taking one off gives "'=1" back; "'a" needs none, because what follows
    // its apostrophe starts no formula.
    const struct
    {
        std::string_view text, exported;
    } cases[] = {{"=1", "'=1"},   {"+1", "'+1"},  {"-1", "'-1"},   {"@a", "'@a"}, {"\tx", "'\tx"},
                 {"\rx", "'\rx"}, {"a=1", "a=1"}, {"'=1", "''=1"}, {"'a", "'a"},  {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(spreadsheetText(c.text), c.exported);
        // Each case must survive the trip there and back.
        EXPECT_EQ(fromSpreadsheetText(c.exported), c.text);
    }
}

} // namespace
} // namespace pursekin
