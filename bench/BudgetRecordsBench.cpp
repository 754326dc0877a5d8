// SPDX-License-Identifier: MIT
// The queries every screen fill runs, on tables of a size a user reaches over decades (100k expenses) and a small
// business reaches (1M): a month's budget with spending, a month's expenses, the monthly status, recent activity.
#include "budget/AppContext.h"
#include "budget/RecentActivity.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "storage/cTextTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

using namespace pursekin;

namespace {

// Answers every prompt with Ok without showing anything, so any code behind AppContext that asks
// the user returns at once instead of waiting.
class NullPrompt final : public PromptService
{
public:
    PromptAnswer show(const std::string&, const std::string&, PromptButtons, PromptIcon) override
    {
        return PromptAnswer::Ok;
    }
};

/// A program folder with 30 categories, 20 years of monthly budgets and `expenses` expenses spread over them.
struct Fixture
{
    // Removes any folder left from an earlier run with the same count, copies the four format
    // files from the distribution, then writes each data file with FieldSep between fields and
    // CRLF line ends, the binary streams keeping those bytes as written.
    explicit Fixture(int expenses)
    {
        dir = std::filesystem::temp_directory_path() / ("pursekin-bench-" + std::to_string(expenses));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "DataFiles");
        for (const char* name : {"category", "budget", "expense", "income"}) {
            std::filesystem::copy_file(std::filesystem::path(PURSEKIN_DIST_DIR) / "DataFiles" /
                                           (std::string(name) + "_format.txt"),
                                       dir / "DataFiles" / (std::string(name) + "_format.txt"));
        }
        const char sep = FieldSep;
        std::ofstream cat(dir / "DataFiles/category.txt", std::ios::binary);
        for (int c = 1; c <= 30; ++c) {
            cat << c << sep << "Category " << c << "\r\n";
        }
        std::ofstream budget(dir / "DataFiles/budget.txt", std::ios::binary);
        int id = 0;
        // Years 1991 to 2010, 12 months and categories 1 to 20 give 20 × 12 × 20 = 4800 budget
        // rows with IDs 1 to 4800; the amount is 100 + c, so category 5 is budgeted 105 each month
        // and categories 21 to 30 are never budgeted.
        for (int y = 1990 + 1; y <= 2010; ++y) {
            for (int m = 1; m <= 12; ++m) {
                for (int c = 1; c <= 20; ++c) {
                    budget << ++id << sep << m << sep << y << sep << c << sep << 100 + c << "\r\n";
                }
            }
        }
        // A fixed seed makes the same expense count write the same rows on every run.
        std::mt19937 rng(7);
        std::ofstream exp(dir / "DataFiles/expense.txt", std::ios::binary);
        for (int i = 1; i <= expenses; ++i) {
            // Days stop at 28, so every generated date is valid in any month; dates are written as
            // month/day/year.
            const int y = 1991 + static_cast<int>(rng() % 20), m = 1 + static_cast<int>(rng() % 12),
                      d = 1 + static_cast<int>(rng() % 28);
            // The category is drawn from 1 to 20, the description repeats after 977 expenses, and
            // the amount is rng() % 100000 divided by 100, from 0.00 to 999.99.
            exp << i << sep << m << '/' << d << '/' << y << sep << 1 + rng() % 20 << sep << "Expense " << i % 977 << sep
                << (rng() % 100000) / 100.0 << "\r\n";
        }
        std::ofstream inc(dir / "DataFiles/income.txt", std::ios::binary);
        // One income per twenty expenses, e.g. 5000 for 100k, each on the first of a month.
        for (int i = 1; i <= expenses / 20; ++i) {
            inc << i << sep << 1 + rng() % 12 << "/1/" << 1991 + rng() % 20 << sep << "Pay" << sep << 2500 << "\r\n";
        }
    }
    // The Loaded objects sit in a static cache, so this removal runs only at process exit.
    ~Fixture() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

// Members are built in declaration order: the fixture writes the files first, and files, clock and
// prompt exist before app is given references to them.
struct Loaded
{
    // The tables are loaded once here, so the query benchmarks time work on records already in
    // memory.
    explicit Loaded(int expenses) : fixture(expenses), app(fixture.dir, files, clock, prompt) { app.createTables(); }
    Fixture fixture;
    PosixFileOps files;
    // Places today inside the last month of the data, so status and recent-activity queries find
    // records.
    FixedClock clock{Date::fromYmd(2010, 12, 20)}; // the last week of the data
    NullPrompt prompt;
    AppContext app;
};

// Builds one Loaded per size on first use, before that benchmark's timed loop starts, and every
// later benchmark with the same size reuses it.
Loaded& loaded(int expenses)
{
    static std::map<int, std::unique_ptr<Loaded>> cache;
    auto& slot = cache[expenses];
    if (!slot) {
        slot = std::make_unique<Loaded>(expenses);
    }
    return *slot;
}

void BM_LoadExpenseTable(benchmark::State& state)
{
    Loaded& l = loaded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new cExpense in each iteration, separate from the one in app, times loading the
        // expense table from its file.
        cExpense expenses(l.app);
        benchmark::DoNotOptimize(expenses.table().RecordCount());
    }
}

void BM_GetMonthBudget(benchmark::State& state)
{
    Loaded& l = loaded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.app.gBudget->GetMonthBudget(6, 2005, false));
    }
}

void BM_GetWholeYearBudget(benchmark::State& state)
{
    Loaded& l = loaded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Differs from BM_GetMonthBudget only in passing 0 as the month.
        benchmark::DoNotOptimize(l.app.gBudget->GetMonthBudget(0, 2005, false));
    }
}

void BM_GetMonthExpense(benchmark::State& state)
{
    Loaded& l = loaded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto rs = l.app.gExpense->GetMonthExpense(6, 2005);
        // Sorting is inside the loop, so each iteration's time includes ordering the month's
        // records by date.
        rs->SetSort("TrxDate");
        benchmark::DoNotOptimize(rs);
    }
}

void BM_GetMonthlyStatus(benchmark::State& state)
{
    Loaded& l = loaded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.app.gBudget->GetMonthlyStatus());
    }
}

void BM_RecentActivity(benchmark::State& state)
{
    Loaded& l = loaded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RecentActivityText(l.app));
    }
}

void BM_SaveExpenseTable(benchmark::State& state)
{
    Loaded& l = loaded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Passing Save's result to DoNotOptimize keeps the call from being dropped.
        benchmark::DoNotOptimize(l.app.gExpense->table().Save());
    }
}

} // namespace

// Each benchmark runs at both sizes, so selecting any 1M run writes and loads the million-expense
// folder first.
BENCHMARK(BM_LoadExpenseTable)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetMonthBudget)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWholeYearBudget)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetMonthExpense)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetMonthlyStatus)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecentActivity)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveExpenseTable)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
