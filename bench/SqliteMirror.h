// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pursekin::bench {

/// The same program folder held the way a careful SQLite user would hold it: an in-memory database (or one on
/// disk in WAL mode with synchronous=FULL, so that every committed change is durable as a Pursekin save is), dates
/// as yyyymmdd integers, amounts as whole ten-thousandths, the best indexes for each screen's query (the month
/// sums get expression indexes on TrxDate / 100 and IncDate / 100), and each query prepared once. Every query steps
/// through all its rows and copies them out, as the record sets hold theirs.
class SqliteMirror
{
public:
    /// In memory without a file; otherwise the database file, made anew.
    explicit SqliteMirror(const std::filesystem::path& file = {});
    ~SqliteMirror();
    SqliteMirror(const SqliteMirror&) = delete;
    SqliteMirror& operator=(const SqliteMirror&) = delete;

    /// Imports the four tables of a program folder, reading and converting their files as the program does.
    void importProgramFolder(const std::filesystem::path& programDir);
    /// Imports one expense file into an empty expense table and builds its index; returns the number of rows.
    long long importExpenses(const std::filesystem::path& file);

    struct Row
    {
        std::vector<std::int64_t> numbers;
        std::vector<std::string> texts;
    };
    using Rows = std::vector<Row>;

    Rows monthBudget(int month, int year);
    Rows unusedCategories(int month, int year);
    Rows monthExpenses(int month, int year);
    Rows monthlyStatus(int todayMonth, int todayYear);
    Rows recentTransactions(std::int64_t fromYyyymmdd);
    /// The year view's figures: budget and spending per category and month of the year, and the category names,
    /// in one statement. Its index (month, category, amount) is made at the first call, so that the queries and
    /// changes measured before it run on the indexes they always had.
    Rows yearFigures(int year);
    /// One committed change (autocommit): on disk, durable when it returns.
    void setExpenseDate(std::int64_t id, std::int64_t yyyymmdd);
    /// Closes the database file and opens it again, preparing the queries anew: what follows is a first query on
    /// a cold connection (the operating system's cache stays warm, as the program's file stays in it too).
    void reopen();

private:
    void open();
    void prepareQueries();
    void exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);
    Rows collect(sqlite3_stmt* statement);
    void importTable(const std::filesystem::path& file, const char* insertSql, const char* columnKinds);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* monthBudget_ = nullptr;
    sqlite3_stmt* unused_ = nullptr;
    sqlite3_stmt* monthExpenses_ = nullptr;
    sqlite3_stmt* status_ = nullptr;
    sqlite3_stmt* recent_ = nullptr;
    sqlite3_stmt* setDate_ = nullptr;
    sqlite3_stmt* year_ = nullptr;
};

} // namespace pursekin::bench
