// SPDX-License-Identifier: MIT
// The first edits of a session: the tables freshly read, the expense screen filled once (as opening it does), then
// edit after edit of one expense, each saved durably and the month filled again. Each iteration loads anew and
// times only its n-th edit, so the first, the second and the tenth edit after a load stand side by side: a cost
// that only the first edits pay (a buffer outgrown, pages faulted in, an index built on first use) shows here and
// nowhere in a benchmark that times a steady run of edits.
#include "DataSet.h"

#include "budget/AppContext.h"
#include "budget/cExpense.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace pursekin;
using namespace pursekin::bench;

namespace {

constexpr std::int16_t EditMonth = 6;
constexpr std::int16_t EditYear = 2015;

std::filesystem::path dataSet(int expenses)
{
    // Saves are timed with their fsyncs: PURSEKIN_BENCH_DIR should be on the disk the data would live on.
    const char* dir = std::getenv("PURSEKIN_BENCH_DIR");
    const std::filesystem::path root = dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = root / ("pursekin-first-edit-" + std::to_string(expenses));
    static int written = 0;
    if (written != expenses) {
        std::filesystem::remove_all(folder);
        writeDataSet(folder, {30, 40, expenses});
        written = expenses;
    }
    return folder;
}

struct Session
{
    explicit Session(const std::filesystem::path& folder) : app(folder, files, clock, prompt)
    {
        app.createTables();
        const RecordSet::Ptr month = app.gExpense->GetMonthExpense(EditMonth, EditYear);
        month->SetSort("CatDesc");
        edited = static_cast<std::int32_t>(month->GetInt("ID"));
    }

    // What the user waits for: the change durable on disk, then the month filled again. The day moves between the
    // 10th and the 11th from whichever the file holds, so that every edit changes the record (a session starts
    // from what the one before it saved).
    void edit()
    {
        cExpense& expenses = *app.gExpense;
        expenses.Load(edited);
        const int day = expenses.TrxDate().day() == 10 ? 11 : 10;
        expenses.setTrxDate(Date::fromYmd(EditYear, EditMonth, day));
        if (!expenses.Save()) {
            std::fprintf(stderr, "%s\n", expenses.ErrorDescription().c_str());
            std::abort();
        }
        RecordSet::Ptr month = expenses.GetMonthExpense(EditMonth, EditYear);
        month->SetSort("CatDesc");
        benchmark::DoNotOptimize(month);
    }

    PosixFileOps files;
    FixedClock clock{benchToday()};
    NullPrompt prompt;
    AppContext app;
    std::int32_t edited = 0;
};

void nthEditAfterLoad(benchmark::State& state)
{
    const auto expenses = static_cast<int>(state.range(0));
    const auto nth = static_cast<int>(state.range(1));
    const std::filesystem::path folder = dataSet(expenses);
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>(folder);
        for (int i = 1; i < nth; ++i) {
            session->edit();
        }
        state.ResumeTiming();
        session->edit();
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    std::vector<long> counts{100'000};
    if (const char* big = std::getenv("PURSEKIN_BENCH_1M"); big && std::string(big) == "1") {
        counts.push_back(1'000'000);
    }
    for (const long count : counts) {
        for (const long nth : {1, 2, 10}) {
            b->Args({count, nth});
        }
    }
    b->ArgNames({"expenses", "edit"});
}

BENCHMARK(nthEditAfterLoad)->Apply(sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
