// SPDX-License-Identifier: MIT
// A backup of the household's data set (100k expenses) and of the stress set (1M, with PURSEKIN_BENCH_1M=1):
// packed, written, synced, read back, checked (checksums and every table loaded) and renamed into place, beside
// `tar czf` of the same DataFiles folder. Each run's archive size is reported as the counter "bytes".
//
//   PURSEKIN_BENCH_DIR=$HOME build/bench/pursekin_backup_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true   (one command line)
#include "DataSet.h"

#include "backup/Backup.h"
#include "budget/AppContext.h"
#include "common/Clock.h"
#include "storage/FileOps.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using namespace pursekin;

namespace {

std::filesystem::path benchRoot()
{
    // Writes are timed with their fsyncs: the folder should be on the disk the data would live on, not tmpfs.
    if (const char* dir = std::getenv("PURSEKIN_BENCH_DIR")) {
        return dir;
    }
    return std::filesystem::temp_directory_path();
}

/// One data set per size, written once per process.
const std::filesystem::path& dataSet(int expenses)
{
    static std::map<int, std::filesystem::path> made;
    auto [it, fresh] = made.try_emplace(expenses);
    if (fresh) {
        it->second = benchRoot() / ("pursekin-backup-bench-" + std::to_string(expenses));
        std::filesystem::remove_all(it->second);
        bench::writeDataSet(it->second, {30, 40, expenses});
    }
    return it->second;
}

bool wanted(int expenses)
{
    return expenses < 1'000'000 || std::getenv("PURSEKIN_BENCH_1M") != nullptr;
}

void BM_Backup(benchmark::State& state)
{
    const int expenses = static_cast<int>(state.range(0));
    if (!wanted(expenses)) {
        state.SkipWithError("set PURSEKIN_BENCH_1M=1 for the 1M set");
        return;
    }
    const std::filesystem::path& dir = dataSet(expenses);
    PosixFileOps files;
    FixedClock clock(bench::benchToday());
    bench::NullPrompt prompt;
    AppContext app(dir, files, clock, prompt);
    std::uintmax_t size = 0;
    int second = 0;
    for (auto _ : state) {
        // A hand-made backup is always written, never found equal to the last and never rotated.
        clock.set(bench::benchToday(), second++ % 86400);
        const BackupOutcome made = makeBackup(app, BackupReason::Manual);
        if (!made.ok()) {
            state.SkipWithError(made.message.c_str());
            return;
        }
        state.PauseTiming();
        size = std::filesystem::file_size(made.file);
        std::filesystem::remove(made.file);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_TarCzf(benchmark::State& state)
{
    const int expenses = static_cast<int>(state.range(0));
    if (!wanted(expenses)) {
        state.SkipWithError("set PURSEKIN_BENCH_1M=1 for the 1M set");
        return;
    }
    const std::filesystem::path& dir = dataSet(expenses);
    const std::filesystem::path archive = benchRoot() / "pursekin-backup-bench.tar.gz";
    const std::string command =
        "tar czf '" + archive.string() + "' -C '" + dir.string() + "' DataFiles && sync '" + archive.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("tar failed");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(archive));
    std::filesystem::remove(archive);
}

BENCHMARK(BM_Backup)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TarCzf)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
