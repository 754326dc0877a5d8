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

class Export : public test::AppFixture
{
protected:
    void SetUp() override
    {
        table("category.txt", {"1|Food, \"fresh\"", "2|Rent"});
        table("budget.txt", {"1|2|2004|1|150", "2|3|2004|1|200.5", "3|3|2004|2|800"});
        table("expense.txt", {"1|2/27/2004|1|Market|12.5", "2|3/1/2004|2|Landlord|800", "3|3/2/2004|1|Caf\xE9|3.1234"});
        table("income.txt", {"1|3/1/2004|Salary|1000", "2|1/15/2003|Bonus|50"});
    }
};

TEST_F(Export, EachTableWithHeaderIsoDatesPointDecimalsAndNames)
{
    AppContext& ctx = start();
    EXPECT_EQ(exportCsv(ctx, ExportTable::Expenses, 3, 2004),
              "ID,Date,CategoryID,Category,Description,Amount\r\n"
              "2,2004-03-01,2,Rent,Landlord,800.00\r\n"
              "3,2004-03-02,1,\"Food, \"\"fresh\"\"\",Caf\xC3\xA9,3.1234\r\n");
    EXPECT_EQ(exportCsv(ctx, ExportTable::Income, -1, 0),
              "ID,Date,Description,Amount\r\n1,2004-03-01,Salary,1000.00\r\n2,2003-01-15,Bonus,50.00\r\n");
    EXPECT_EQ(exportCsv(ctx, ExportTable::Income, 0, 2003),
              "ID,Date,Description,Amount\r\n2,2003-01-15,Bonus,50.00\r\n");
    EXPECT_EQ(exportCsv(ctx, ExportTable::BudgetLines, 0, 2004), "ID,Year,Month,CategoryID,Category,Amount\r\n"
                                                                 "1,2004,2,1,\"Food, \"\"fresh\"\"\",150.00\r\n"
                                                                 "2,2004,3,1,\"Food, \"\"fresh\"\"\",200.50\r\n"
                                                                 "3,2004,3,2,Rent,800.00\r\n");
    EXPECT_EQ(exportCsv(ctx, ExportTable::Categories, 3, 2004),
              "ID,Description\r\n1,\"Food, \"\"fresh\"\"\"\r\n2,Rent\r\n");
}

TEST_F(Export, AnExportImportedAgainAddsNothing)
{
    AppContext& ctx = start();
    const ExistingRecords existing = existingRecordsOf(ctx);
    for (const ExportTable t : {ExportTable::Expenses, ExportTable::Income, ExportTable::BudgetLines}) {
        SCOPED_TRACE(std::string(exportName(t)));
        const CsvDocument doc = openCsv(exportCsv(ctx, t, -1, 0));
        const ImportPlan plan = planImport(readCsv(doc.table, doc.mapping), existing, ctx.today());
        EXPECT_EQ(plan.tickedCount(), 0u);
        for (const ImportRow& row : plan.rows) {
            EXPECT_EQ(row.duplicateOf, "a recorded transaction") << row.source.description;
        }
    }
}

} // namespace
} // namespace pursekin
