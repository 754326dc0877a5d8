// SPDX-License-Identifier: MIT
#include "import/CsvGuess.h"

#include "import/ImportText.h"

#include <algorithm>
#include <optional>

namespace pursekin::csvguess {

namespace {

// True only for the ASCII digits 0 to 9, whatever the locale.
bool isDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

// True on a leading sign or opening parenthesis, a trailing minus, a dollar sign or either escaped
// byte sequence. Otherwise it is true only when exactly two digits follow the last dot or comma:
// "12.50" gives after = 2 and true, "1,234" gives 3 and false, and "1200" has no mark and is
// false.
bool looksLikeMoney(std::string_view t)
{
    if (t.empty()) {
        return false;
    }
    if (t.front() == '-' || t.front() == '+' || t.front() == '(' || t.back() == '-' || t.find('$') != t.npos ||
        t.find("\xE2\x82\xAC") != t.npos || t.find("\xC2\xA3") != t.npos) {
        return true;
    }
    const std::size_t mark = t.find_last_of(".,");
    if (mark == std::string_view::npos) {
        return false;
    }
    std::size_t after = 0;
    // Counts the digits right after the mark and stops at the first other character, so "3.99 USD"
    // still counts two.
    while (mark + 1 + after < t.size() && isDigitChar(t[mark + 1 + after])) {
        ++after;
    }
    return after == 2;
}

} // namespace

// Collects the trimmed, non-empty values of `column` from record `from` on (a negative `from`
// reads from the first record) until `limit` values are held. Short or blank rows are skipped
// rather than counted, so the result may cover more rows than it holds values, and a negative
// column yields nothing.
std::vector<std::string> columnValues(const CsvTable& table, int from, int column, std::size_t limit)
{
    std::vector<std::string> values;
    for (std::size_t r = static_cast<std::size_t>(std::max(from, 0)); r < table.records.size() && values.size() < limit;
         ++r) {
        const auto& fields = table.records[r].fields;
        if (column >= 0 && static_cast<std::size_t>(column) < fields.size() && !trimBlanks(fields[column]).empty()) {
            values.emplace_back(trimBlanks(fields[column]));
        }
    }
    return values;
}

// Any of the three date orders counts, so a day-first file and a month-first file are both seen as
// dates.
bool anyDate(std::string_view text)
{
    return parseStatementDate(text, DateOrder::MonthDayYear) || parseStatementDate(text, DateOrder::DayMonthYear) ||
           parseStatementDate(text, DateOrder::YearMonthDay);
}

// Tallies the first 50 non-empty values. A value read as a date counts only as a date. Amounts are
// those read with either a dot or a comma as decimal mark, and longWhole takes digit-only amounts
// of seven characters or more: "1234567" counts, while "123456" and "1234567.00" do not.
ColumnShape shapeOf(const CsvTable& table, int from, int column)
{
    ColumnShape shape;
    for (const std::string& v : columnValues(table, from, column, 50)) {
        ++shape.values;
        shape.length += v.size();
        if (anyDate(v)) {
            ++shape.dates;
            continue;
        }
        if (parseStatementAmount(v, '.') || parseStatementAmount(v, ',')) {
            ++shape.amounts;
            shape.moneyLike += looksLikeMoney(v) ? 1 : 0;
            shape.longWhole += (v.size() >= 7 && std::all_of(v.begin(), v.end(), isDigitChar)) ? 1 : 0;
        }
    }
    return shape;
}

namespace {

/// The values of a money column, parsed with the decimal mark both columns share; nothing where a row holds none.
std::vector<std::optional<Money>> moneyValues(const CsvTable& table, int from, int column, char mark, std::size_t limit)
{
    std::vector<std::optional<Money>> values;
    // Unlike columnValues, every row gets an entry, empty when the row is short or does not parse.
    // This keeps index i of the balance list and the amount list on the same record.
    for (std::size_t r = static_cast<std::size_t>(std::max(from, 0)); r < table.records.size() && values.size() < limit;
         ++r) {
        const auto& fields = table.records[r].fields;
        const bool has = static_cast<std::size_t>(column) < fields.size();
        values.push_back(has ? parseStatementAmount(fields[column], mark) : std::nullopt);
    }
    return values;
}

Money magnitude(Money m)
{
    return m < Money{} ? -m : m;
}

/// Whether `balance` runs with `amount`: from each row to the next it changes by the amount of one of the two rows,
/// the same one all through (the balance after the transaction or before it, the file oldest or newest first).
/// Sizes are compared, so that a file whose amounts carry no sign, or the opposite one, is no exception.
bool runsWith(const CsvTable& table, int from, int balance, int amount)
{
    constexpr std::size_t Rows = 200;
    std::vector<std::string> texts = columnValues(table, from, balance, Rows);
    const std::vector<std::string> amountTexts = columnValues(table, from, amount, Rows);
    texts.insert(texts.end(), amountTexts.begin(), amountTexts.end());
    // Both columns' texts together choose the decimal mark, so the two are parsed alike.
    const char mark = guessDecimalMark(texts);
    const auto b = moneyValues(table, from, balance, mark, Rows);
    const auto a = moneyValues(table, from, amount, mark, Rows);
    std::size_t pairs = 0;
    std::size_t withThis = 0;
    std::size_t withPrevious = 0;
    bool moved = false;
    // Pairs with any value missing are skipped and not counted. Example: balances 100.00, 90.00,
    // 115.00 with amounts 5.00, -10.00, 25.00 give steps 10 and 25, both equal to the current
    // row's amount, so withThis = pairs = 2 and the result is true.
    for (std::size_t i = 1; i < b.size(); ++i) {
        if (!b[i] || !b[i - 1] || !a[i] || !a[i - 1]) {
            continue;
        }
        const Money step = magnitude(*b[i] - *b[i - 1]);
        ++pairs;
        // At least one non-zero step is required, so a constant balance beside zero amounts, or a
        // range with no complete pair, never counts as running.
        moved = moved || step != Money{};
        withThis += step == magnitude(*a[i]) ? 1 : 0;
        withPrevious += step == magnitude(*a[i - 1]) ? 1 : 0;
    }
    return moved && (withThis == pairs || withPrevious == pairs);
}

} // namespace

// Gathers the money-shaped columns outside `skip`, and keeps the first column of amounts that are
// not long whole numbers as a fallback. A single money column is returned at once. Several are
// narrowed by dropping those that run as a balance with another. With no money column the fallback
// is returned, which is -1 when there is none.
int amountByContent(const CsvTable& table, int from, std::size_t width, const std::vector<int>& skip,
                    std::vector<std::string>* doubts)
{
    std::vector<int> money;
    int numbers = -1;
    for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        if (std::find(skip.begin(), skip.end(), column) != skip.end()) {
            continue;
        }
        const ColumnShape shape = shapeOf(table, from, column);
        if (shape.isMoney()) {
            money.push_back(column);
        }
        if (numbers < 0 && shape.isAmounts() && !shape.isLongNumbers()) {
            numbers = column;
        }
    }
    if (money.size() == 1) {
        return money.front();
    }
    if (!money.empty()) {
        // A running balance often stands beside the amount, before it as often as after: the column that runs with
        // another is the balance, and the other is the amount.
        std::vector<int> amounts;
        for (const int candidate : money) {
            const bool balance = std::any_of(money.begin(), money.end(), [&](int other) {
                return other != candidate && runsWith(table, from, candidate, other);
            });
            if (!balance) {
                amounts.push_back(candidate);
            }
        }
        if (amounts.size() == 1) {
            return amounts.front();
        }
        // With every money column a balance of another, or several left, the first remaining one
        // (else the first money column) is taken. The note names it counting columns from 1.
        const int taken = amounts.empty() ? money.front() : amounts.front();
        if (doubts) {
            const auto first = columnValues(table, from, taken, 1);
            doubts->push_back("More than one column holds money, and none is plainly a running balance: the amount "
                              "was taken from column " +
                              std::to_string(taken + 1) +
                              (first.empty() ? std::string() : " (\"" + shortenForMessage(first.front(), 20) + "\")") +
                              ". Check that it is not a balance.");
        }
        return taken;
    }
    if (numbers >= 0 && doubts) {
        doubts->push_back("No column holds amounts with decimals or signs; the amount column was guessed from "
                          "whole numbers. Check it.");
    }
    return numbers;
}

// Nothing is guessed when the first data record lies past the end. That record's width bounds
// every scan, so fields beyond it in later rows are never considered.
void guessFromContent(const CsvTable& table, CsvMapping& m, std::vector<std::string>* doubts)
{
    if (m.firstDataRecord >= static_cast<int>(table.records.size())) {
        return;
    }
    const std::size_t width = table.records[m.firstDataRecord].fields.size();
    std::vector<int> numeric;
    for (std::size_t c = 0; c < width; ++c) {
        const ColumnShape shape = shapeOf(table, m.firstDataRecord, static_cast<int>(c));
        if (shape.values == 0) {
            continue;
        }
        // More than half of the values must read as dates. Only the first such column becomes the
        // date, and a date column already set is kept.
        if (shape.dates * 2 > shape.values) {
            if (m.dateColumn < 0) {
                m.dateColumn = static_cast<int>(c);
            }
            numeric.push_back(static_cast<int>(c));
        } else if (shape.isAmounts()) {
            numeric.push_back(static_cast<int>(c));
        }
    }
    // The amount column is always replaced, and only the date column is excluded from that choice.
    m.amountColumn = amountByContent(table, m.firstDataRecord, width, {m.dateColumn}, doubts);
    chooseDescription(table, m, textColumns(table, m.firstDataRecord, width, numeric));
}

// Keeps columns outside `skip` that hold some value, have no value read as a date and are not
// amounts, ordered by total text length, longest first. Ties keep column order: lengths 40, 120
// and 40 for columns 2, 3 and 5 give 3, 2, 5.
std::vector<int> textColumns(const CsvTable& table, int from, std::size_t width, const std::vector<int>& skip)
{
    std::vector<std::pair<std::size_t, int>> byLength;
    for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        const ColumnShape shape = shapeOf(table, from, column);
        if (std::find(skip.begin(), skip.end(), column) == skip.end() && shape.values > 0 && shape.dates == 0 &&
            !shape.isAmounts()) {
            byLength.emplace_back(shape.length, column);
        }
    }
    std::stable_sort(byLength.begin(), byLength.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> columns;
    for (const auto& [length, column] : byLength) {
        columns.push_back(column);
    }
    return columns;
}

namespace {

/// How a text column is filled, row by row.
struct TextFill
{
    // One flag per scanned row, so that flags of different columns line up row by row.
    std::vector<bool> has; ///< per row, whether it holds a value
    std::size_t filled = 0;
    bool varies = false; ///< two of its values differ

    /// Filled on most rows and not the same on every one: what a description column is.
    bool describes() const { return filled * 2 > has.size() && (varies || filled < 2); }
};

// Scans every row with no limit, unlike columnValues, so each column's has vector covers the same
// rows. Values are compared after normalizeDescription, and the comparing stops once two of them
// differ.
TextFill fillOf(const CsvTable& table, int from, int column)
{
    TextFill fill;
    std::string first;
    for (std::size_t r = static_cast<std::size_t>(std::max(from, 0)); r < table.records.size(); ++r) {
        const auto& fields = table.records[r].fields;
        const std::string_view value =
            static_cast<std::size_t>(column) < fields.size() ? trimBlanks(fields[column]) : std::string_view();
        fill.has.push_back(!value.empty());
        if (value.empty()) {
            continue;
        }
        if (!fill.varies) {
            std::string compared = normalizeDescription(value);
            fill.varies = fill.filled > 0 && compared != first;
            // Only the first value is kept, and later values are compared against it.
            first = fill.filled == 0 ? std::move(compared) : first;
        }
        ++fill.filled;
    }
    return fill;
}

} // namespace

void chooseDescription(const CsvTable& table, CsvMapping& m, const std::vector<int>& candidates)
{
    // Both are reset first, so with no candidates neither is set.
    m.descriptionColumn = m.descriptionFallbackColumn = -1;
    if (candidates.empty()) {
        return;
    }
    std::vector<TextFill> fills;
    for (const int column : candidates) {
        fills.push_back(fillOf(table, m.firstDataRecord, column));
    }
    // The first that describes, else the one filled most often.
    std::size_t chosen = 0;
    const auto describing = std::find_if(fills.begin(), fills.end(), [](const TextFill& f) { return f.describes(); });
    if (describing != fills.end()) {
        chosen = static_cast<std::size_t>(describing - fills.begin());
    } else {
        // Ties keep the earlier candidate, which textColumns placed first for being longer.
        for (std::size_t i = 1; i < fills.size(); ++i) {
            chosen = fills[i].filled > fills[chosen].filled ? i : chosen;
        }
    }
    m.descriptionColumn = candidates[chosen];
    // For the rows where it is empty: the column that fills most of them.
    std::size_t bestCover = 0;
    // The fallback is the candidate holding a value on the most rows where the chosen column is
    // empty, and it stays -1 when there is no such row. If the chosen column is empty on rows 3
    // and 7, a column filled on both beats one filled on row 3 only.
    for (std::size_t i = 0; i < fills.size(); ++i) {
        std::size_t cover = 0;
        for (std::size_t r = 0; i != chosen && r < fills[i].has.size(); ++r) {
            cover += !fills[chosen].has[r] && fills[i].has[r] ? 1 : 0;
        }
        if (cover > bestCover) {
            bestCover = cover;
            m.descriptionFallbackColumn = candidates[i];
        }
    }
}

} // namespace pursekin::csvguess
