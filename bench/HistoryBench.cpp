// SPDX-License-Identifier: MIT
// What Undo costs the user: an edited expense saved durably through the change path (the new table file, the
// commit record, the renames and the history line, each synced) beside the same edit saved by the table alone, with
// no commit record and no history. Each runs on a data set of its own, so the two never share a warm table.
#include "DataSet.h"

#include "budget/AppContext.h"
#include "budget/cExpense.h"
#include "change/ChangePath.h"
#include "change/History.h"
#include "storage/FileOps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace pursekin;
using namespace pursekin::bench;

namespace {

struct EditSet
{
    EditSet(int expenses, const char* name)
        : dir((std::getenv("PURSEKIN_BENCH_DIR") ? std::filesystem::path(std::getenv("PURSEKIN_BENCH_DIR"))
                                                 : std::filesystem::temp_directory_path()) /
              ("pursekin-history-" + std::string(name) + "-" + std::to_string(expenses))),
          app((std::filesystem::remove_all(dir), writeDataSet(dir, {30, 40, expenses}), dir), files, clock, prompt)
    {
        app.changes->recover();
        app.createTables();
        app.changes->openHistory();
        cExpense& expenses_ = *app.gExpense;
        editedId = static_cast<std::int32_t>(expenses_.GetMonthExpense(6, 2015)->GetInt("ID"));
    }
    ~EditSet() { std::filesystem::remove_all(dir); }

    /// Moves the expense between two days, so that every edit changes it.
    void edit()
    {
        cExpense& expenses = *app.gExpense;
        flip = !flip;
        expenses.Load(editedId);
        expenses.setTrxDate(Date::fromYmd(2015, 6, flip ? 10 : 11));
    }

    std::filesystem::path dir;
    PosixFileOps files;
    FixedClock clock{benchToday()};
    NullPrompt prompt;
    AppContext app;
    std::int32_t editedId = 0;
    bool flip = false;
};

void fail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
}

void BM_EditWithHistory(benchmark::State& state)
{
    EditSet set(static_cast<int>(state.range(0)), "with");
    for (auto _ : state) {
        set.edit();
        if (!set.app.gExpense->Save()) {
            fail(set.app.gExpense->ErrorDescription());
        }
    }
}

void BM_EditWithoutHistory(benchmark::State& state)
{
    EditSet set(static_cast<int>(state.range(0)), "without");
    // The expense table on its own, below the change path.
    cTextTable table(set.files);
    table.setDataFile(set.dir / "DataFiles" / "expense.txt");
    table.setFormatFile(set.dir / "DataFiles" / "expense_format.txt");
    if (!table.LoadData()) {
        fail(table.errorText());
    }
    for (auto _ : state) {
        // The same field change, made on the table itself: nothing is noted, and the save writes the table alone.
        set.flip = !set.flip;
        table.Find(set.editedId);
        table.records().Set("TrxDate", Value(Date::fromYmd(2015, 6, set.flip ? 10 : 11)));
        table.records().Set("Modified", Value(true));
        if (!table.Save()) {
            fail(table.errorText());
        }
    }
}

/// What start-up pays for the history: reading a file of N steps, each an edited expense, the last ten undone.
void BM_LoadHistory(benchmark::State& state)
{
    const auto steps = static_cast<std::uint64_t>(state.range(0));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "pursekin-history-load.txt";
    constexpr std::int64_t Now = 1'800'000'000;
    std::string bytes;
    for (std::uint64_t id = 1; id <= steps; ++id) {
        const RecordValues before = {
            {"ID", "7"}, {"TrxDate", "6/10/2015"}, {"CatID", "3"}, {"TrxDesc", "Groceries"}, {"TrxAmt", "12.5"}};
        RecordValues after = before;
        after[1].second = "6/11/2015";
        bytes += History::stepLine(Step{id,
                                        Now - static_cast<std::int64_t>(steps - id),
                                        "Edit Expense \u201CGroceries\u201D 12.50",
                                        {RecordChange{TableKind::Expense, 7, before, after}}});
    }
    for (std::uint64_t id = steps; id > steps - std::min<std::uint64_t>(10, steps); --id) {
        bytes += History::markLine('U', id, Now);
    }
    PosixFileOps files;
    std::string error;
    if (!writeFileAtomically(files, file, bytes, error)) {
        fail(error);
    }
    for (auto _ : state) {
        History history(files, file);
        if (const std::string problem = history.load(Now); !problem.empty()) {
            fail(problem);
        }
        benchmark::DoNotOptimize(history.nextUndo());
    }
    std::filesystem::remove(file);
}

} // namespace

BENCHMARK(BM_LoadHistory)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditWithHistory)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditWithoutHistory)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
