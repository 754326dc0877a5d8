// SPDX-License-Identifier: MIT
// The work behind each screen fill, on a household's thirty years (100k expenses) and on a stress set (1M),
// measured beside what a careful SQLite user or the bare file system would do with the same data. The run ends
// with each figure as a ratio to its counterpart.
#include "DataSet.h"
#include "SqliteMirror.h"

#include "budget/AppContext.h"
#include "budget/RecentActivity.h"
#include "budget/YearFigures.h"
#include "budget/cBudget.h"
#include "budget/cExpense.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pursekin;
using namespace pursekin::bench;

namespace {

// A month in the middle of the data, as a user paging back would open it.
constexpr int QueryMonth = 6;
constexpr int QueryYear = 2015;

std::filesystem::path benchRoot()
{
    // Saves are measured with their fsyncs: the folder should be on the disk the data would live on, not tmpfs.
    if (const char* dir = std::getenv("PURSEKIN_BENCH_DIR")) {
        return dir;
    }
    return std::filesystem::temp_directory_path();
}

std::filesystem::path freshDataSet(int expenses)
{
    const std::filesystem::path dir = benchRoot() / ("pursekin-bench-" + std::to_string(expenses));
    std::filesystem::remove_all(dir);
    writeDataSet(dir, {30, 40, expenses});
    return dir;
}

struct Loaded
{
    explicit Loaded(int expenses) : dir(freshDataSet(expenses)), app(dir, files, clock, prompt), disk(dir / "mirror.db")
    {
        app.createTables();
        sql.importProgramFolder(dir);
        disk.importProgramFolder(dir);
        editedId = static_cast<std::int32_t>(app.gExpense->GetMonthExpense(QueryMonth, QueryYear)->GetInt("ID"));
    }
    ~Loaded() { std::filesystem::remove_all(dir); }

    std::filesystem::path expenseFile() const { return dir / "DataFiles" / "expense.txt"; }
    /// The expense table on its own, below the change path: what a bare whole-table save costs.
    cTextTable& rawExpenses()
    {
        if (!raw) {
            raw = std::make_unique<cTextTable>(files);
            raw->setDataFile(expenseFile());
            raw->setFormatFile(dir / "DataFiles" / "expense_format.txt");
            raw->LoadData();
        }
        return *raw;
    }

    std::filesystem::path dir;
    PosixFileOps files;
    FixedClock clock{benchToday()};
    NullPrompt prompt;
    AppContext app;
    SqliteMirror sql;          ///< in memory: the counterpart of every query
    SqliteMirror disk;         ///< on disk, WAL, synchronous=FULL: the counterpart of every durable change
    std::int32_t editedId = 0; ///< an expense of the query month, whose day the edit benchmarks change
    bool flip = false;
    std::unique_ptr<cTextTable> raw;
};

// Moves the edited expense to the other of two days of the query month.
Date nextEditDay(Loaded& l)
{
    l.flip = !l.flip;
    return Date::fromYmd(QueryYear, QueryMonth, l.flip ? 10 : 11);
}

std::map<int, std::unique_ptr<Loaded>>& cache()
{
    static std::map<int, std::unique_ptr<Loaded>> sets;
    return sets;
}

Loaded& loaded(int expenses)
{
    auto& slot = cache()[expenses];
    if (!slot) {
        slot = std::make_unique<Loaded>(expenses);
    }
    return *slot;
}

// What cp does, then fsync: the file through one reused buffer, so the figure is the I/O and nothing else.
void copyAndSync(const std::filesystem::path& from, const std::filesystem::path& to)
{
    static std::vector<char> buffer(1 << 20);
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = in >= 0 && out >= 0;
    for (ssize_t n; ok && (n = ::read(in, buffer.data(), buffer.size())) != 0;) {
        ok = n > 0 && ::write(out, buffer.data(), static_cast<std::size_t>(n)) == n;
    }
    ok = ok && ::fsync(out) == 0;
    ok = (in < 0 || ::close(in) == 0) && ok;
    ok = (out < 0 || ::close(out) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "cannot copy %s\n", from.c_str());
        std::abort();
    }
}

std::int64_t yyyymmdd(Date d)
{
    return std::int64_t{d.year()} * 10000 + d.month() * 100 + d.day();
}

using Body = std::function<void(Loaded&)>;

// Reads the expense table (and the budget table the budget screen asks) from their files again, letting the old
// records go first, as a screen does when its file changed: the next fill is the first after a load.
void reloadTables(Loaded& l)
{
    l.app.gExpense.reset();
    l.app.gExpense = std::make_unique<cExpense>(l.app);
    l.app.gBudget.reset();
    l.app.gBudget = std::make_unique<cBudget>(l.app);
}

void saveExpenses(Loaded& l)
{
    if (!l.app.gExpense->Save()) {
        std::fprintf(stderr, "%s\n", l.app.gExpense->ErrorDescription().c_str());
        std::abort();
    }
}

struct Task
{
    std::string name;
    Body pursekin;
    Body pursekinSetup; ///< untimed, before each iteration (none when empty)
    // Counterparts and the most the ratio Pursekin / counterpart should be (0: shown, no aim).
    struct Counterpart
    {
        std::string side;
        Body body;
        double aim;
        Body setup = {};
    };
    std::vector<Counterpart> counterparts;
};

std::vector<Task> tasks()
{
    return {
        {"load expense table",
         [](Loaded& l) {
             cExpense expenses(l.app);
             benchmark::DoNotOptimize(expenses.table().RecordCount());
         },
         {},
         {{"SQLite import",
           [](Loaded& l) {
               SqliteMirror fresh;
               benchmark::DoNotOptimize(fresh.importExpenses(l.expenseFile()));
           },
           0},
          {"raw read",
           [](Loaded& l) {
               std::string why;
               benchmark::DoNotOptimize(l.files.readAll(l.expenseFile(), why));
           },
           3}}},
        {"save expense table",
         [](Loaded& l) {
             if (!l.rawExpenses().Save()) {
                 std::fprintf(stderr, "%s\n", l.rawExpenses().errorText().c_str());
                 std::abort();
             }
         },
         {},
         {{"copy + fsync", [](Loaded& l) { copyAndSync(l.expenseFile(), l.dir / "expense-copy.txt"); }, 2}}},
        // What the user waits for after changing an expense: the change durable on disk, then the screen filled.
        {"edit, save, expense screen",
         [](Loaded& l) {
             cExpense& expenses = *l.app.gExpense;
             expenses.Load(l.editedId);
             expenses.setTrxDate(nextEditDay(l));
             saveExpenses(l);
             RecordSet::Ptr month = expenses.GetMonthExpense(QueryMonth, QueryYear);
             month->SetSort("CatDesc");
             benchmark::DoNotOptimize(month);
         },
         {},
         {{"SQLite WAL",
           [](Loaded& l) {
               l.disk.setExpenseDate(l.editedId, yyyymmdd(nextEditDay(l)));
               benchmark::DoNotOptimize(l.disk.monthExpenses(QueryMonth, QueryYear));
           },
           2}}},
        {"expense screen, first fill",
         [](Loaded& l) {
             RecordSet::Ptr month = l.app.gExpense->GetMonthExpense(QueryMonth, QueryYear);
             month->SetSort("CatDesc");
             benchmark::DoNotOptimize(month);
         },
         reloadTables,
         {{"SQLite cold", [](Loaded& l) { benchmark::DoNotOptimize(l.disk.monthExpenses(QueryMonth, QueryYear)); }, 0.5,
           [](Loaded& l) { l.disk.reopen(); }}}},
        {"budget screen, first fill",
         [](Loaded& l) {
             benchmark::DoNotOptimize(l.app.gBudget->GetMonthBudget(QueryMonth, QueryYear, true));
             benchmark::DoNotOptimize(l.app.gBudget->GetUnusedCategories(QueryMonth, QueryYear));
         },
         reloadTables,
         {{"SQLite cold",
           [](Loaded& l) {
               benchmark::DoNotOptimize(l.disk.monthBudget(QueryMonth, QueryYear));
               benchmark::DoNotOptimize(l.disk.unusedCategories(QueryMonth, QueryYear));
           },
           0.5, [](Loaded& l) { l.disk.reopen(); }}}},
        {"budget screen month",
         [](Loaded& l) {
             benchmark::DoNotOptimize(l.app.gBudget->GetMonthBudget(QueryMonth, QueryYear, true));
             benchmark::DoNotOptimize(l.app.gBudget->GetUnusedCategories(QueryMonth, QueryYear));
         },
         {},
         {{"SQLite",
           [](Loaded& l) {
               benchmark::DoNotOptimize(l.sql.monthBudget(QueryMonth, QueryYear));
               benchmark::DoNotOptimize(l.sql.unusedCategories(QueryMonth, QueryYear));
           },
           0.5}}},
        {"expense screen month",
         [](Loaded& l) {
             RecordSet::Ptr month = l.app.gExpense->GetMonthExpense(QueryMonth, QueryYear);
             month->SetSort("CatDesc");
             benchmark::DoNotOptimize(month);
         },
         {},
         {{"SQLite", [](Loaded& l) { benchmark::DoNotOptimize(l.sql.monthExpenses(QueryMonth, QueryYear)); }, 0.5}}},
        {"edit, then expense screen",
         [](Loaded& l) {
             cExpense& expenses = *l.app.gExpense;
             expenses.Load(l.editedId);
             expenses.setTrxDate(nextEditDay(l));
             RecordSet::Ptr month = expenses.GetMonthExpense(QueryMonth, QueryYear);
             month->SetSort("CatDesc");
             benchmark::DoNotOptimize(month);
         },
         {},
         {{"SQLite",
           [](Loaded& l) {
               l.sql.setExpenseDate(l.editedId, yyyymmdd(nextEditDay(l)));
               benchmark::DoNotOptimize(l.sql.monthExpenses(QueryMonth, QueryYear));
           },
           0.5}}},
        {"monthly status",
         [](Loaded& l) { benchmark::DoNotOptimize(l.app.gBudget->GetMonthlyStatus()); },
         {},
         {{"SQLite",
           [](Loaded& l) {
               const Date today = l.app.today();
               benchmark::DoNotOptimize(l.sql.monthlyStatus(static_cast<int>(today.month()), today.year()));
           },
           0.5}}},
        {"recent transactions 7 days",
         [](Loaded& l) {
             RecordSet::Ptr recent = GetRecentTransactions(l.app, 7);
             recent->SetSort("TrxDate desc, TrxDesc, TrxAmt");
             benchmark::DoNotOptimize(recent);
         },
         {},
         {{"SQLite",
           [](Loaded& l) { benchmark::DoNotOptimize(l.sql.recentTransactions(yyyymmdd(l.app.today().addDays(-7)))); },
           0.5}}},
        // Last: the SQLite side adds its index at its first run, after every other task has run without it.
        {"year view",
         [](Loaded& l) { benchmark::DoNotOptimize(yearFigures(l.app, QueryYear)); },
         {},
         {{"SQLite", [](Loaded& l) { benchmark::DoNotOptimize(l.sql.yearFigures(QueryYear)); }, 0}}},
        {"year view, all carry since 1997",
         [](Loaded& l) {
             CarryOverSettings carry;
             for (std::int32_t c = 1; c <= 40; ++c) {
                 carry[c] = CarryOver{1997, 1, c % 2 == 0};
             }
             benchmark::DoNotOptimize(yearFigures(l.app, QueryYear, carry));
         },
         {},
         {}},
    };
}

// The stress set of a million expenses takes minutes to generate, load and mirror: only on request
// (PURSEKIN_BENCH_1M=1), so that a quick run, and any run a CI might make, stays quick.
std::vector<std::pair<int, std::string>> sizes()
{
    std::vector<std::pair<int, std::string>> all = {{100'000, "100k"}};
    if (const char* big = std::getenv("PURSEKIN_BENCH_1M"); big && std::string(big) == "1") {
        all.emplace_back(1'000'000, "1M");
    }
    return all;
}

std::string benchName(const std::string& task, const std::string& side, const std::string& size)
{
    return task + "/" + side + "/" + size;
}

void registerAll()
{
    for (const Task& task : tasks()) {
        struct Side
        {
            std::string name;
            Body body;
            Body setup;
        };
        std::vector<Side> sides{{"Pursekin", task.pursekin, task.pursekinSetup}};
        for (const auto& c : task.counterparts) {
            sides.push_back({c.side, c.body, c.setup});
        }
        for (const auto& [expenses, size] : sizes()) {
            for (const Side& side : sides) {
                benchmark::RegisterBenchmark(benchName(task.name, side.name, size).c_str(),
                                             [expenses = expenses, side](benchmark::State& state) {
                                                 Loaded& l = loaded(expenses);
                                                 for (auto _ : state) {
                                                     if (side.setup) {
                                                         state.PauseTiming();
                                                         side.setup(l);
                                                         state.ResumeTiming();
                                                     }
                                                     side.body(l);
                                                 }
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
}

/// Prints the usual table and keeps each benchmark's real and CPU time per iteration for the ratios: the median
/// of the repetitions when there are some, else the mean of the runs.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            const Times t{run.GetAdjustedRealTime() / unit, run.GetAdjustedCPUTime() / unit, 1};
            Times& kept = times_[run.run_name.function_name];
            if (run.run_type == Run::RT_Iteration) {
                if (!kept.median) {
                    kept.real += t.real;
                    kept.cpu += t.cpu;
                    kept.count += 1;
                }
            } else if (run.aggregate_name == "median") {
                kept = t;
                kept.median = true;
            }
        }
    }

    void printRatios() const
    {
        std::printf(
            "\nMedians in ms, and Pursekin's time as a ratio to its counterpart's, real / CPU (aim in brackets; "
            "* = aim missed by the real time)\n");
        for (const Task& task : tasks()) {
            for (const auto& c : task.counterparts) {
                for (const auto& [expenses, size] : sizes()) {
                    const auto ours = times_.find(benchName(task.name, "Pursekin", size));
                    const auto theirs = times_.find(benchName(task.name, c.side, size));
                    if (ours == times_.end() || theirs == times_.end()) {
                        continue;
                    }
                    const Times a = ours->second.perRun(), b = theirs->second.perRun();
                    const double ratio = a.real / b.real;
                    char aim[16] = "";
                    if (c.aim > 0) {
                        std::snprintf(aim, sizeof aim, " (<= %.1f)", c.aim);
                    }
                    std::printf("%-28s %-5s vs %-14s %9.2f / %9.2f ms  vs %9.2f / %9.2f ms  ratio %6.2f%s / %6.2f%s\n",
                                task.name.c_str(), size.c_str(), c.side.c_str(), a.real * 1e3, a.cpu * 1e3,
                                b.real * 1e3, b.cpu * 1e3, ratio, c.aim > 0 && ratio > c.aim ? "*" : " ", a.cpu / b.cpu,
                                aim);
                }
            }
        }
    }

private:
    struct Times
    {
        double real = 0; ///< seconds
        double cpu = 0;
        int count = 0;
        bool median = false;
        Times perRun() const { return {real / count, cpu / count, 1, median}; }
    };
    std::map<std::string, Times> times_;
};

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    cache().clear();
    benchmark::Shutdown();
    return 0;
}
