// SPDX-License-Identifier: MIT
#pragma once

// What the parts of the CSV mapping guess share: what a header's words name, what a column's values look like, and
// the column that says money in or out. Internal to import/.

#include "import/Csv.h"
#include "import/CsvMapping.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin::csvguess {

enum class Role
{
    None,
    Date,
    Description,
    Amount,
    Debit,
    Credit,
    Balance
};

/// What a header name says its column holds, from whole words in English, German, French, Spanish, Italian, Dutch
/// and Portuguese; the rank orders several candidates for one role (lower is better).
Role roleOfHeader(const std::string& raw, int& rank);

/// The non-blank values of a column from record `from` on, trimmed, at most `limit` of them.
std::vector<std::string> columnValues(const CsvTable& table, int from, int column, std::size_t limit);

/// Whether the text reads as a date in any of the orders.
bool anyDate(std::string_view text);

/// What a column's values look like, over the first rows of data.
struct ColumnShape
{
    std::size_t values = 0;
    std::size_t dates = 0;
    std::size_t amounts = 0;
    std::size_t moneyLike = 0; ///< signed, in parentheses, with a currency or with two decimals
    std::size_t longWhole = 0; ///< whole numbers of seven digits or more: account, document or reference numbers
    std::size_t length = 0;

    bool isAmounts() const { return values > 0 && amounts * 10 >= values * 9 && dates == 0; }
    bool isMoney() const { return isAmounts() && moneyLike * 2 > values; }
    bool isLongNumbers() const { return longWhole * 2 > values; }
};

ColumnShape shapeOf(const CsvTable& table, int from, int column);

/// The amount column by content: the column of money, or of several the one that is not the running balance of
/// another (from row to row a balance changes by an amount); else the first column of numbers that are not long
/// whole numbers. Several columns of money none of which runs as a balance, and whole numbers, are doubts, and the
/// first such column is taken. Columns in `skip` are not considered.
int amountByContent(const CsvTable& table, int from, std::size_t width, const std::vector<int>& skip,
                    std::vector<std::string>* doubts);

/// The date, amount and description columns of a file without a header, from what its first rows hold.
void guessFromContent(const CsvTable& table, CsvMapping& m, std::vector<std::string>* doubts);

/// The columns of text (values that are neither dates nor amounts), the most text first; columns in `skip` are not
/// considered.
std::vector<int> textColumns(const CsvTable& table, int from, std::size_t width, const std::vector<int>& skip);

/// The description column and the one whose text a row takes where it is empty, from the candidates in the order
/// they are preferred in: the first that is filled on most rows and not the same on every one (a column empty on
/// most rows, or naming the kind of booking alike on each, says nothing of the transaction), else the one filled most
/// often. The other column is the candidate that is filled on most of the rows where the description is empty; none
/// when it is empty on none.
void chooseDescription(const CsvTable& table, CsvMapping& m, const std::vector<int>& candidates);

/// The column, other than the mapping's, whose values all say money out or in, with both there; -1 when none does.
int directionByContent(const CsvTable& table, const CsvMapping& m);

} // namespace pursekin::csvguess
