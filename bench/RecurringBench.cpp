// SPDX-License-Identifier: MIT
// What the due list at start-up costs the user once the month's budget is there: every unposted occurrence of 200
// recurring items, 14 months of catch-up among them, checked against 100,000 expenses for what is probably recorded
// and against the budget, beside the fill of the month's budget itself (what the user waits for anyway).
#include "DataSet.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "change/ChangePath.h"
#include "recurring/DueItems.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace pursekin;
using namespace pursekin::bench;

namespace {

// Separates the pieces of every line that both files below hold.
constexpr char Sep = '\x01';

/// 200 items: monthly bills on every day of the month, fortnightly and weekly ones, yearly ones; each posted last
/// 14 months before today, so that the list catches up on every one of them.
void writeRecurring(const std::filesystem::path& dir)
{
    // std::ofstream makes no folders, so DataFiles must already exist; DueSet runs writeDataSet
    // before this.
    const std::filesystem::path data = dir / "DataFiles";
    {
        // One line per column of recurring.txt, in the order the items write their pieces; the
        // scope closes this file before the items are written.
        std::ofstream format(data / "recurring_format.txt", std::ios::binary);
        // Split into adjacent literals because a hex escape takes every hex digit after it, so
        // "\x013" would be one character.
        for (const char* line : {"ID\x01"
                                 "3\x01"
                                 "0",
                                 "RecKind\x01"
                                 "200\x01"
                                 "7",
                                 "CatID\x01"
                                 "3\x01"
                                 "0",
                                 "RecDesc\x01"
                                 "200\x01"
                                 "50",
                                 "RecAmt\x01"
                                 "6\x01"
                                 "0",
                                 "Every\x01"
                                 "3\x01"
                                 "0",
                                 "Unit\x01"
                                 "200\x01"
                                 "6",
                                 "RecDay\x01"
                                 "3\x01"
                                 "0",
                                 "FirstDate\x01"
                                 "7\x01"
                                 "0",
                                 "LastDate\x01"
                                 "7\x01"
                                 "0",
                                 "Times\x01"
                                 "3\x01"
                                 "0",
                                 "LastPosted\x01"
                                 "7\x01"
                                 "0"}) {
            format << line << "\r\n";
        }
    }
    std::ofstream items(data / "recurring.txt", std::ios::binary);
    // The date DueSet gives its FixedClock, so LastPosted lies 426 days before the clock's today.
    const Date today = benchToday();
    const Date posted = today.addDays(-426); // about 14 months
    // Picked by id % 5, with every from the next line: remainder 1 every 2 weeks, 3 yearly, 4
    // every 30 days, 0 and 2 monthly.
    const char* units[] = {"Months", "Weeks", "Months", "Years", "Days"};
    for (int id = 1; id <= 200; ++id) {
        const char* unit = units[id % 5];
        const int every = id % 5 == 1 ? 2 : id % 5 == 4 ? 30 : 1;
        // Every tenth id is income with CatID 0; as id % 10 == 0 implies id % 5 == 0, all 20
        // income items are monthly.
        const bool income = id % 10 == 0;
        // For id 7: 7, Expense, CatID 8, Item 7, 17.25, every 1, Months, RecDay 8, first on 1/8
        // three years back, last 12/31/2700, Times 0, then the posted date; RecDay runs through
        // days 1 to 31 as the ids go.
        items << id << Sep << (income ? "Income" : "Expense") << Sep << (income ? 0 : 1 + id % 40) << Sep << "Item "
              << id << Sep << (10 + id) << ".25" << Sep << every << Sep << unit << Sep << (1 + id % 31) << Sep << "1/"
              << (1 + id % 28) << "/" << (today.year() - 3) << Sep << "12/31/2700" << Sep << 0 << Sep << posted.toText()
              << "\r\n";
    }
}

struct DueSet
{
    // The comma expression writes a fresh folder before yielding dir, so AppContext opens complete
    // files; dir is declared before app, so it is built first.
    DueSet()
        : dir((std::getenv("PURSEKIN_BENCH_DIR") ? std::filesystem::path(std::getenv("PURSEKIN_BENCH_DIR"))
                                                 : std::filesystem::temp_directory_path()) /
              "pursekin-recurring-100000"),
          app((std::filesystem::remove_all(dir), writeDataSet(dir, {30, 40, 100'000}), writeRecurring(dir), dir), files,
              clock, prompt)
    {
        app.changes->recover();
        app.createTables();
        app.changes->openHistory();
    }
    ~DueSet() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    PosixFileOps files;
    FixedClock clock{benchToday()};
    NullPrompt prompt;
    AppContext app;
};

// The DueSet is built before the loop, so each round times only the dueItems call.
void BM_DueItemsAtStart(benchmark::State& state)
{
    DueSet set;
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<DueRow> due = dueItems(set.app, set.app.today());
        rows = due.size();
        benchmark::DoNotOptimize(due.data());
    }
    // Fewer rows than the 200 items means the catch-up did not happen as set up, so the run aborts
    // instead of reporting a time.
    if (rows < 200) {
        std::fprintf(stderr, "only %zu rows due\n", rows);
        std::abort();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_MonthBudgetAtStart(benchmark::State& state)
{
    DueSet set;
    const Date today = set.app.today();
    for (auto _ : state) {
        auto budget = set.app.gBudget->GetMonthBudget(static_cast<std::int16_t>(today.month()),
                                                      static_cast<std::int16_t>(today.year()), false);
        benchmark::DoNotOptimize(budget.get());
    }
}

} // namespace

// Real time over five repetitions, of which only the aggregates are reported.
BENCHMARK(BM_DueItemsAtStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MonthBudgetAtStart)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
