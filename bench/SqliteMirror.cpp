// SPDX-License-Identifier: MIT
#include "SqliteMirror.h"

#include "common/Cp1252.h"
#include "common/Date.h"
#include "common/Money.h"
#include "storage/FileOps.h"
#include "storage/cTextTable.h"

#include <sqlite3.h>

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace pursekin::bench {

namespace {

// Keeps date order in one integer, so BETWEEN and >= compare dates: month 3, day 7 make the last
// four digits 0307. The year is widened before multiplying.
std::int64_t yyyymmdd(Date d)
{
    return std::int64_t{d.year()} * 10000 + d.month() * 100 + d.day();
}

} // namespace

// Removes the file and its -wal and -shm companions, so nothing of an earlier database reaches the
// new one.
SqliteMirror::SqliteMirror(const std::filesystem::path& file) : file_(file)
{
    if (!file_.empty()) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(file_.native() + suffix);
        }
    }
    open();
    exec("CREATE TABLE category (ID INTEGER PRIMARY KEY, CatDesc TEXT NOT NULL);"
         "CREATE TABLE budget (ID INTEGER PRIMARY KEY, Month INTEGER NOT NULL, Year INTEGER NOT NULL,"
         " CatID INTEGER NOT NULL, Amount INTEGER NOT NULL);"
         "CREATE TABLE expense (ID INTEGER PRIMARY KEY, TrxDate INTEGER NOT NULL, CatID INTEGER NOT NULL,"
         " TrxDesc TEXT NOT NULL, TrxAmt INTEGER NOT NULL);"
         "CREATE TABLE income (ID INTEGER PRIMARY KEY, IncDate INTEGER NOT NULL, IncDesc TEXT NOT NULL,"
         " IncAmt INTEGER NOT NULL);");
}

void SqliteMirror::open()
{
    const std::string name = file_.empty() ? std::string(":memory:") : file_.string();
    if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) {
        throw std::runtime_error("cannot open the database " + name);
    }
    if (!file_.empty()) {
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    }
}

// Statements must be finalized before sqlite3_close, which otherwise leaves the connection open;
// the queries are then prepared again on the new connection.
void SqliteMirror::reopen()
{
    for (sqlite3_stmt* s : statements_) {
        sqlite3_finalize(s);
    }
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
    open();
    prepareQueries();
}

SqliteMirror::~SqliteMirror()
{
    for (sqlite3_stmt* s : statements_) {
        sqlite3_finalize(s);
    }
    sqlite3_close(db_);
}

// Runs every statement in sql in turn; SQLite's error text is copied before sqlite3_free releases
// it, then thrown with the SQL.
void SqliteMirror::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(text + " in: " + sql);
    }
}

// Prepares only the first statement in sql; listing it in statements_ lets reopen and the
// destructor finalize it.
sqlite3_stmt* SqliteMirror::prepare(const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    }
    statements_.push_back(s);
    return s;
}

// Reads a table file as the program does (Windows-1252 to UTF-8, one record per line, pieces split at the field
// separator) and inserts its records in one transaction. `columnKinds` has one letter per column: i whole number,
// d date, m money, t text.
void SqliteMirror::importTable(const std::filesystem::path& file, const char* insertSql, const char* columnKinds)
{
    PosixFileOps files;
    std::string why;
    const auto bytes = files.readAll(file, why);
    if (!bytes) {
        throw std::runtime_error(why);
    }
    const std::string text = cp1252ToUtf8(*bytes);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db_, insertSql, -1, &insert, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db_));
    }
    const std::string_view kinds(columnKinds);
    // One transaction for the whole file: in autocommit each insert would be its own commit.
    exec("BEGIN");
    std::string_view rest(text);
    while (!rest.empty()) {
        // Takes the line up to the next line feed, or all that is left, so a last line without one
        // still counts.
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        // One piece per kind letter, from the front of the line; pieces past the last letter stay
        // unread, and a short line leaves empty pieces.
        for (std::size_t column = 0; column < kinds.size(); ++column) {
            const std::size_t sep = line.find(FieldSep);
            const std::string_view piece = line.substr(0, sep);
            line.remove_prefix(sep == std::string_view::npos ? line.size() : sep + 1);
            const int at = static_cast<int>(column) + 1;
            switch (kinds[column]) {
            case 'i': {
                std::int64_t v = 0;
                // On text that isn't a number from_chars leaves v unchanged, so such a piece, or
                // an empty one, binds 0.
                std::from_chars(piece.data(), piece.data() + piece.size(), v);
                sqlite3_bind_int64(insert, at, v);
                break;
            }
            case 'd':
                sqlite3_bind_int64(insert, at, yyyymmdd(Date::parse(piece).value()));
                break;
            case 'm':
                sqlite3_bind_int64(insert, at, Money::parse(piece).value().raw());
                break;
            default:
                sqlite3_bind_text(insert, at, piece.data(), static_cast<int>(piece.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE) {
            sqlite3_finalize(insert);
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        // Every column is bound again for each line, so no value carries over from the previous
        // one.
        sqlite3_reset(insert);
    }
    exec("COMMIT");
    sqlite3_finalize(insert);
}

// Besides reopen, this is the only call that prepares the queries, so the query methods need it
// first.
void SqliteMirror::importProgramFolder(const std::filesystem::path& programDir)
{
    const std::filesystem::path data = programDir / "DataFiles";
    importTable(data / "category.txt", "INSERT INTO category VALUES (?, ?)", "it");
    importTable(data / "budget.txt", "INSERT INTO budget VALUES (?, ?, ?, ?, ?)", "iiiim");
    importExpenses(data / "expense.txt");
    importTable(data / "income.txt", "INSERT INTO income VALUES (?, ?, ?, ?)", "idtm");
    // SQLite uses an expression index only where a query writes the same expression, so status_
    // groups by TrxDate / 100 and IncDate / 100 exactly as written here.
    exec("CREATE INDEX budget_by_period ON budget (Year, Month, CatID);"
         "CREATE INDEX income_by_date ON income (IncDate);"
         // The monthly status sums by month: indexes on the very expressions it groups by, covering the amounts.
         "CREATE INDEX expense_by_month ON expense (TrxDate / 100, TrxAmt);"
         "CREATE INDEX income_by_month ON income (IncDate / 100, IncAmt);"
         "ANALYZE;");
    prepareQueries();
}

void SqliteMirror::prepareQueries()
{
    // ?1 and ?2 bound the month's dates, and ?3 and ?4 pick the budget rows. The spending subquery
    // is left joined, so a budgeted category with no expenses gets 0 spent and its whole amount
    // left.
    monthBudget_ = prepare(
        "SELECT b.ID, b.Month, b.Year, b.CatID, b.Amount, COALESCE(s.Spent, 0), b.Amount - COALESCE(s.Spent, 0),"
        " c.CatDesc"
        " FROM budget b"
        " LEFT JOIN category c ON c.ID = b.CatID"
        " LEFT JOIN (SELECT CatID, SUM(TrxAmt) AS Spent FROM expense WHERE TrxDate BETWEEN ?1 AND ?2"
        "            GROUP BY CatID) s ON s.CatID = b.CatID"
        " WHERE b.Year = ?3 AND b.Month = ?4"
        " ORDER BY c.CatDesc COLLATE NOCASE");
    // ?1 is the year and ?2 the month: every category with no budget row for that month, by ID.
    unused_ = prepare("SELECT ID, CatDesc FROM category"
                      " WHERE ID NOT IN (SELECT CatID FROM budget WHERE Year = ?1 AND Month = ?2) ORDER BY ID");
    // collect splits columns by type, so numbers hold ID, TrxDate, CatID and TrxAmt, and texts
    // hold TrxDesc and CatDesc.
    monthExpenses_ = prepare("SELECT e.ID, e.TrxDate, e.CatID, e.TrxAmt, e.TrxDesc, c.CatDesc"
                             " FROM expense e LEFT JOIN category c ON c.ID = e.CatID"
                             " WHERE e.TrxDate BETWEEN ?1 AND ?2 ORDER BY c.CatDesc COLLATE NOCASE");
    // Month totals keyed by year * 100 + month: a date stored as year * 10000 + 307, divided by
    // 100, gives year * 100 + 3, b's key for month 3. Only months with budget rows appear; those
    // after ?1/?2 need spending or income.
    status_ = prepare(
        "WITH b AS (SELECT Year, Month, SUM(Amount) AS Budgeted FROM budget GROUP BY Year, Month),"
        " e AS (SELECT TrxDate / 100 AS Period, SUM(TrxAmt) AS Spent FROM expense GROUP BY Period),"
        " i AS (SELECT IncDate / 100 AS Period, SUM(IncAmt) AS Earned FROM income GROUP BY Period)"
        " SELECT b.Month, b.Year, b.Budgeted, COALESCE(e.Spent, 0) AS Spent, COALESCE(i.Earned, 0) AS Earned"
        " FROM b LEFT JOIN e ON e.Period = b.Year * 100 + b.Month LEFT JOIN i ON i.Period = b.Year * 100 + b.Month"
        " WHERE b.Year < ?2 OR (b.Month <= ?1 AND b.Year = ?2) OR Spent > 0 OR Earned > 0"
        " ORDER BY b.Year DESC, b.Month DESC");
    // Expenses and income from ?1 on, together: newest first, then description without case, then
    // amount.
    recent_ = prepare("SELECT TrxDate, TrxAmt, TrxDesc FROM expense WHERE TrxDate >= ?1"
                      " UNION ALL SELECT IncDate, IncAmt, IncDesc FROM income WHERE IncDate >= ?1"
                      " ORDER BY 1 DESC, 3 COLLATE NOCASE, 2");
    setDate_ = prepare("UPDATE expense SET TrxDate = ?2 WHERE ID = ?1");
}

// Returns the rowid of the last insert, which with INTEGER PRIMARY KEY is the last line's ID;
// CREATE INDEX doesn't change it. A second call throws at CREATE INDEX.
long long SqliteMirror::importExpenses(const std::filesystem::path& file)
{
    importTable(file, "INSERT INTO expense VALUES (?, ?, ?, ?, ?)", "iditm");
    // Covers the per-category and per-month sums, so they never touch the table itself.
    exec("CREATE INDEX expense_by_date ON expense (TrxDate, CatID, TrxAmt)");
    return sqlite3_last_insert_rowid(db_);
}

// Steps the statement to its end and resets it, so it can be bound and run again.
SqliteMirror::Rows SqliteMirror::collect(sqlite3_stmt* statement)
{
    Rows rows;
    const int columns = sqlite3_column_count(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        row.numbers.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // A column that is not text, NULL included, goes to numbers through
            // sqlite3_column_int64, with NULL as 0; so a NULL CatDesc lands in numbers, not texts.
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.texts.emplace_back(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
            } else {
                row.numbers.push_back(sqlite3_column_int64(statement, c));
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3_reset(statement);
    return rows;
}

namespace {

// Day 1 to day 31 covers every month: shorter months just hold no dates past their last day, and
// the next month's dates have a higher month number.
std::int64_t periodStart(int month, int year)
{
    return std::int64_t{year} * 10000 + month * 100 + 1;
}
std::int64_t periodEnd(int month, int year)
{
    return std::int64_t{year} * 10000 + month * 100 + 31;
}

} // namespace

SqliteMirror::Rows SqliteMirror::monthBudget(int month, int year)
{
    sqlite3_bind_int64(monthBudget_, 1, periodStart(month, year));
    sqlite3_bind_int64(monthBudget_, 2, periodEnd(month, year));
    sqlite3_bind_int(monthBudget_, 3, year);
    sqlite3_bind_int(monthBudget_, 4, month);
    return collect(monthBudget_);
}

SqliteMirror::Rows SqliteMirror::unusedCategories(int month, int year)
{
    sqlite3_bind_int(unused_, 1, year);
    sqlite3_bind_int(unused_, 2, month);
    return collect(unused_);
}

SqliteMirror::Rows SqliteMirror::monthExpenses(int month, int year)
{
    sqlite3_bind_int64(monthExpenses_, 1, periodStart(month, year));
    sqlite3_bind_int64(monthExpenses_, 2, periodEnd(month, year));
    return collect(monthExpenses_);
}

SqliteMirror::Rows SqliteMirror::yearFigures(int year)
{
    if (!year_) {
        // Grouping by month and category walks this index in its own order, with the amounts in it: no sort and
        // no look-up in the table.
        exec("CREATE INDEX expense_by_month_category ON expense (TrxDate / 100, CatID, TrxAmt); ANALYZE;");
        // Parts are told apart by the first number: 0 for budget and 1 for spending, each per
        // category and month, and 2 for each category's ID, 0 and name. For year Y, spending
        // covers Y * 100 + 1 to Y * 100 + 12, and % 100 takes the month back out.
        year_ = prepare("SELECT 0, CatID, Month, SUM(Amount) FROM budget WHERE Year = ?1 GROUP BY CatID, Month"
                        " UNION ALL"
                        " SELECT 1, CatID, TrxDate / 100 % 100, SUM(TrxAmt) FROM expense"
                        " WHERE TrxDate / 100 BETWEEN ?1 * 100 + 1 AND ?1 * 100 + 12 GROUP BY TrxDate / 100, CatID"
                        " UNION ALL"
                        " SELECT 2, ID, 0, CatDesc FROM category");
    }
    sqlite3_bind_int(year_, 1, year);
    return collect(year_);
}

SqliteMirror::Rows SqliteMirror::monthlyStatus(int todayMonth, int todayYear)
{
    sqlite3_bind_int(status_, 1, todayMonth);
    sqlite3_bind_int(status_, 2, todayYear);
    return collect(status_);
}

SqliteMirror::Rows SqliteMirror::recentTransactions(std::int64_t fromYyyymmdd)
{
    sqlite3_bind_int64(recent_, 1, fromYyyymmdd);
    return collect(recent_);
}

// Each call commits alone; an ID with no row updates nothing and is not an error.
void SqliteMirror::setExpenseDate(std::int64_t id, std::int64_t yyyymmdd)
{
    sqlite3_bind_int64(setDate_, 1, id);
    sqlite3_bind_int64(setDate_, 2, yyyymmdd);
    if (sqlite3_step(setDate_) != SQLITE_DONE) {
        throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3_reset(setDate_);
}

} // namespace pursekin::bench
