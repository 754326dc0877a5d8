// SPDX-License-Identifier: MIT
// A table whose format or data file is missing or damaged: the program still starts and answers every question
// start-up and the reports ask, says which file is at fault, and writes nothing over it.
#include "budget/RecentActivity.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "reports/Reports.h"
#include "support/AppFixture.h"

#include <filesystem>

namespace pursekin {
namespace {

// One way to damage one table file, and text that the single reported load problem must contain.
struct Damage
{
    const char* file;        ///< under DataFiles
    const char* bytes;       ///< nullptr: the file is deleted
    const char* namedInText; ///< what the load problem must mention
};

class DamagedTables : public test::AppFixture, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(DamagedTables, StartUpQuestionsAnswerAndNothingIsWritten)
{
    const Damage& damage = GetParam();
    // Sound tables are written first, so the one damage applied below is the only thing wrong at
    // start-up.
    table("category.txt", {"1|Food", "2|Rent"});
    table("budget.txt", {"1|2|2004|1|150", "2|2|2004|2|800"});
    table("expense.txt", {"1|3/2/2004|1|Lunch|12.5", "2|3/5/2004|2|March rent|800"});
    table("income.txt", {"1|3/1/2004|Pay|1500"});
    // Used only to delete the file in the cases that have no bytes.
    const std::filesystem::path damaged = dir.path() / "DataFiles" / damage.file;
    if (damage.bytes) {
        // Overwrites the file with the case's bytes, replacing any sound copy written above.
        dir.writeBytes(std::string("DataFiles/") + damage.file, damage.bytes);
    } else {
        std::filesystem::remove(damaged);
    }
    // The damaged bytes are read back before start-up, so the end of the test can show they were
    // not rewritten. A deleted file has nothing to compare.
    const std::string before = damage.bytes ? dir.readBytes(std::string("DataFiles/") + damage.file) : "";

    // Starting must succeed despite the damage; the damage shows up only as load problems.
    AppContext& context = start();
    const auto problems = context.tableLoadProblems();
    // Exactly one problem is allowed: the damaged table may not make others fail to load. It must
    // name the file and say what is wrong.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(damage.namedInText), std::string::npos) << problems[0];

    // What start-up, the screens' fills and the reports ask: nothing may throw.
    EXPECT_NO_THROW({
        RecentActivityText(context);
        context.gBudget->GetMonthBudget(3, 2004, true);
        context.gBudget->GetMonthBudget(0, 2004, false);
        context.gBudget->GetUnusedCategories(3, 2004);
        context.gBudget->GetAllMonthYearRecordSet();
        context.gBudget->GetMonthlyStatus();
        context.gExpense->GetMonthExpense(3, 2004);
        context.gIncome->GetMonthIncome(3, 2004);
        std::string error;
        BuildSavingsReport(context, error);
    });
    // The check applies only to a file that exists; for a deleted one, nothing is compared.
    if (damage.bytes) {
        EXPECT_EQ(dir.readBytes(std::string("DataFiles/") + damage.file), before) << "the damaged file was written";
    }
}

// Five cases delete a format file. The others write a data file whose second line cannot be read,
// or a format file that lacks a field; the problem must then name the file and line, or the
// missing field.
INSTANTIATE_TEST_SUITE_P(EachTable, DamagedTables,
                         ::testing::Values(Damage{"expense_format.txt", nullptr, "expense_format.txt does not exist"},
                                           Damage{"budget_format.txt", nullptr, "budget_format.txt does not exist"},
                                           Damage{"category_format.txt", nullptr, "category_format.txt does not exist"},
                                           Damage{"income_format.txt", nullptr, "income_format.txt does not exist"},
                                           Damage{"split_format.txt", nullptr, "split_format.txt does not exist"},
                                           Damage{"split.txt",
                                                  "1\x01"
                                                  "1\x01"
                                                  "Expense\x01"
                                                  "1\x01"
                                                  "12.5\x01"
                                                  "Lunch\r\nnot a split row\r\n",
                                                  "split.txt, line 2"},
                                           Damage{"budget_format.txt",
                                                  "ID\x01"
                                                  "3\x01"
                                                  "0\r\nMonth\x01"
                                                  "3\x01"
                                                  "0\r\n",
                                                  "declares no field Year"},
                                           Damage{"expense.txt",
                                                  "1\x01"
                                                  "3/2/2004\x01"
                                                  "1\x01"
                                                  "Lunch\x01"
                                                  "12.5\r\n2\x01"
                                                  "garbage\r\n",
                                                  "expense.txt, line 2"},
                                           Damage{"budget.txt",
                                                  "1\x01"
                                                  "2\x01"
                                                  "2004\x01"
                                                  "1\x01"
                                                  "150\r\nx\x01"
                                                  "2\x01"
                                                  "2004\x01"
                                                  "2\x01"
                                                  "8\r\n",
                                                  "budget.txt, line 2"}),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                             // The test name joins the file with _damaged or _missing. For
                             // example, the first case becomes expense_format_txt_missing_0.
                             std::string name =
                                 std::string(param.param.file) + (param.param.bytes ? "_damaged" : "_missing");
                             for (char& c : name) {
                                 // gtest names allow only letters, digits and underscores, so dots
                                 // become underscores. The cast keeps isalnum away from negative
                                 // char values, which are undefined for it.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             // The index is appended so that two cases on the same file and kind
                             // of damage still get distinct names.
                             return name + "_" + std::to_string(param.index);
                         });

} // namespace
} // namespace pursekin
