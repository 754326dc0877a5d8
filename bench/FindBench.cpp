// SPDX-License-Identifier: MIT
// One keystroke in the Find window: a search over every expense and income of all the years, with its totals and
// its results newest first, at 100k and 1M expenses. Beside it, the same search in SQLite with its best form for
// each kind of query: a LIKE scan (a substring cannot use a B-tree index; the planner picks the scan and the
// order), and an FTS5 index with prefix indexes and accents removed (which finds word beginnings only, not any part
// of a word).
// Every side steps through all its results and adds up the totals, as the Find window shows them.
#include "DataSet.h"

#include "budget/AppContext.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "find/FindIndex.h"
#include "storage/cTextTable.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pursekin;
using namespace pursekin::bench;

namespace {

std::filesystem::path findBenchRoot()
{
    if (const char* dir = std::getenv("PURSEKIN_BENCH_DIR")) {
        return dir;
    }
    return std::filesystem::temp_directory_path();
}

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

/// The expenses and income in one SQLite table, dates as yyyymmdd and amounts in ten-thousandths, with an index on
/// the date (the order of the results) and an FTS5 index over the descriptions.
class SqliteFind
{
public:
    explicit SqliteFind(AppContext& app)
    {
        check(sqlite3_open(":memory:", &db_), db_, "open");
        exec("CREATE TABLE entry(kind INTEGER, id INTEGER, date INTEGER, cat INTEGER, descr TEXT, amt INTEGER)");
        exec("BEGIN");
        sqlite3_stmt* insert = prepare("INSERT INTO entry VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        const auto add = [&](int kind, RecordView& rs, const char* date, const char* desc, const char* amount) {
            const Date d = rs.GetDate(date);
            sqlite3_bind_int(insert, 1, kind);
            sqlite3_bind_int64(insert, 2, rs.GetInt("ID"));
            sqlite3_bind_int64(insert, 3, std::int64_t{d.year()} * 10000 + d.month() * 100 + d.day());
            sqlite3_bind_int64(insert, 4, kind == 0 ? rs.GetInt("CatID") : 0);
            const std::string text = rs.GetText(desc);
            sqlite3_bind_text(insert, 5, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 6, rs.GetMoney(amount).raw());
            check(sqlite3_step(insert), db_, "insert");
            sqlite3_reset(insert);
        };
        forEachRecord(app.gExpense->table(), [&](RecordView& rs) { add(0, rs, "TrxDate", "TrxDesc", "TrxAmt"); });
        forEachRecord(app.gIncome->table(), [&](RecordView& rs) { add(1, rs, "IncDate", "IncDesc", "IncAmt"); });
        sqlite3_finalize(insert);
        exec("CREATE INDEX entry_date ON entry(date, kind, id)");
        exec("CREATE VIRTUAL TABLE entry_fts USING fts5(descr, content='entry', content_rowid='rowid', "
             "tokenize='unicode61 remove_diacritics 2', prefix='1 2 3')");
        exec("INSERT INTO entry_fts(entry_fts) VALUES('rebuild')");
        exec("COMMIT");
        exec("ANALYZE");
        like_ = prepare("SELECT kind, id, amt FROM entry WHERE descr LIKE ?1 "
                        "ORDER BY date DESC, kind DESC, id DESC");
        fts_ = prepare("SELECT e.kind, e.id, e.amt FROM entry_fts JOIN entry e ON e.rowid = entry_fts.rowid "
                       "WHERE entry_fts MATCH ?1 ORDER BY e.date DESC, e.kind DESC, e.id DESC");
    }
    ~SqliteFind()
    {
        sqlite3_finalize(like_);
        sqlite3_finalize(fts_);
        sqlite3_close(db_);
    }

    struct Found
    {
        std::vector<std::pair<int, std::int64_t>> rows;
        std::int64_t expenses = 0;
        std::int64_t income = 0;
    };
    Found like(const std::string& pattern) { return run(like_, pattern); }
    Found fts(const std::string& match) { return run(fts_, match); }

private:
    Found run(sqlite3_stmt* statement, const std::string& text)
    {
        Found found;
        sqlite3_bind_text(statement, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        int rc = 0;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const int kind = sqlite3_column_int(statement, 0);
            found.rows.emplace_back(kind, sqlite3_column_int64(statement, 1));
            (kind == 0 ? found.expenses : found.income) += sqlite3_column_int64(statement, 2);
        }
        check(rc, db_, "query");
        sqlite3_reset(statement);
        return found;
    }
    void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_, sql); }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), db_, sql);
        return s;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* like_ = nullptr;
    sqlite3_stmt* fts_ = nullptr;
};

struct FindSet
{
    explicit FindSet(int expenses)
        : dir(findBenchRoot() / ("pursekin-find-bench-" + std::to_string(expenses))), app(makeApp(dir, expenses))
    {
        app.createTables();
        index = std::make_unique<FindIndex>(app);
        index->sync();
        sql = std::make_unique<SqliteFind>(app);
    }
    ~FindSet() { std::filesystem::remove_all(dir); }

    AppContext& makeApp(const std::filesystem::path& folder, int expenses)
    {
        std::filesystem::remove_all(folder);
        writeDataSet(folder, {30, 40, expenses});
        context = std::make_unique<AppContext>(folder, files, clock, prompt);
        return *context;
    }

    std::filesystem::path dir;
    PosixFileOps files;
    FixedClock clock{benchToday()};
    NullPrompt prompt;
    std::unique_ptr<AppContext> context;
    AppContext& app;
    std::unique_ptr<FindIndex> index;
    std::unique_ptr<SqliteFind> sql;
};

FindSet& findSet(int expenses)
{
    static std::map<int, std::unique_ptr<FindSet>> sets;
    auto& slot = sets[expenses];
    if (!slot) {
        slot = std::make_unique<FindSet>(expenses);
    }
    return *slot;
}

/// A keystroke's query in each side's own language: Pursekin's words, LIKE's pattern, FTS5's prefix query.
struct Keystroke
{
    const char* name;
    const char* words;
    const char* like;
    const char* fts;
};
constexpr Keystroke Keystrokes[] = {
    {"first letter", "p", "%p%", "p*"},
    {"a word begun", "plumb", "%plumb%", "plumb*"},
    {"two words", "park gar", "%park%gar%", "park* gar*"},
    {"nothing matches", "zzyzx", "%zzyzx%", "zzyzx*"},
};

void pursekinSearch(benchmark::State& state, int expenses, const Keystroke& k)
{
    FindSet& set = findSet(expenses);
    FindQuery query;
    query.text = k.words;
    std::size_t found = 0;
    for (auto _ : state) {
        const FindResults r = set.index->search(query);
        found = r.hits.size();
        benchmark::DoNotOptimize(r.expenses);
    }
    state.counters["found"] = static_cast<double>(found);
}

void likeSearch(benchmark::State& state, int expenses, const Keystroke& k)
{
    FindSet& set = findSet(expenses);
    std::size_t found = 0;
    for (auto _ : state) {
        const SqliteFind::Found r = set.sql->like(k.like);
        found = r.rows.size();
        benchmark::DoNotOptimize(r.expenses);
    }
    state.counters["found"] = static_cast<double>(found);
}

void ftsSearch(benchmark::State& state, int expenses, const Keystroke& k)
{
    FindSet& set = findSet(expenses);
    std::size_t found = 0;
    for (auto _ : state) {
        const SqliteFind::Found r = set.sql->fts(k.fts);
        found = r.rows.size();
        benchmark::DoNotOptimize(r.expenses);
    }
    state.counters["found"] = static_cast<double>(found);
}

/// The first Find of a session: the index built from the tables in memory.
void buildIndex(benchmark::State& state, int expenses)
{
    FindSet& set = findSet(expenses);
    for (auto _ : state) {
        FindIndex index(set.app);
        index.sync();
        benchmark::DoNotOptimize(index.size());
    }
}

/// An edit saved through the change path, and the next keystroke's search, which brings the index up to date.
void editThenSearch(benchmark::State& state, int expenses)
{
    FindSet& set = findSet(expenses);
    cExpense& e = *set.app.gExpense;
    const auto id = static_cast<std::int32_t>(expenses / 2);
    FindQuery query;
    query.text = "plumb";
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        flip = !flip;
        e.Load(id);
        e.setTrxDesc(flip ? "Plumber, kitchen" : "Plumber, bathroom");
        if (!e.Save()) {
            std::fprintf(stderr, "%s\n", e.ErrorDescription().c_str());
            std::abort();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(set.index->search(query).hits.size());
    }
}

const bool registered = [] {
    std::vector<std::pair<int, std::string>> sizes = {{100'000, "100k"}};
    if (std::getenv("PURSEKIN_BENCH_1M")) {
        sizes.emplace_back(1'000'000, "1M");
    }
    for (const auto& [n, size] : sizes) {
        for (const Keystroke& k : Keystrokes) {
            const std::string name = std::string("Find/") + k.name + "/";
            benchmark::RegisterBenchmark((name + "Pursekin/" + size).c_str(), pursekinSearch, n, k)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((name + "SQLite LIKE/" + size).c_str(), likeSearch, n, k)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((name + "SQLite FTS5/" + size).c_str(), ftsSearch, n, k)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(("Find/build the index/Pursekin/" + size).c_str(), buildIndex, n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        // Each iteration also makes an untimed durable save: a fixed count keeps the run short.
        benchmark::RegisterBenchmark(("Find/edit then search/Pursekin/" + size).c_str(), editThenSearch, n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(20);
    }
    return true;
}();

} // namespace
