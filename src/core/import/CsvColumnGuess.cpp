// SPDX-License-Identifier: MIT
#include "import/CsvGuess.h"

#include "import/ImportText.h"

#include <algorithm>

namespace pursekin::csvguess {

namespace {

bool isDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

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
    while (mark + 1 + after < t.size() && isDigitChar(t[mark + 1 + after])) {
        ++after;
    }
    return after == 2;
}

} // namespace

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

bool anyDate(std::string_view text)
{
    return parseStatementDate(text, DateOrder::MonthDayYear) || parseStatementDate(text, DateOrder::DayMonthYear) ||
           parseStatementDate(text, DateOrder::YearMonthDay);
}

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

int amountByContent(const CsvTable& table, int from, std::size_t width, const std::vector<int>& skip,
                    std::vector<std::string>* doubts)
{
    int numbers = -1;
    for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        if (std::find(skip.begin(), skip.end(), column) != skip.end()) {
            continue;
        }
        const ColumnShape shape = shapeOf(table, from, column);
        if (shape.isMoney()) {
            return column;
        }
        if (numbers < 0 && shape.isAmounts() && !shape.isLongNumbers()) {
            numbers = column;
        }
    }
    if (numbers >= 0 && doubts) {
        doubts->push_back("No column holds amounts with decimals or signs; the amount column was guessed from "
                          "whole numbers. Check it.");
    }
    return numbers;
}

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
        if (shape.dates * 2 > shape.values) {
            if (m.dateColumn < 0) {
                m.dateColumn = static_cast<int>(c);
            }
            numeric.push_back(static_cast<int>(c));
        } else if (shape.isAmounts()) {
            numeric.push_back(static_cast<int>(c));
        }
    }
    m.amountColumn = amountByContent(table, m.firstDataRecord, width, {m.dateColumn}, doubts);
    std::size_t bestText = 0;
    for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        if (std::find(numeric.begin(), numeric.end(), column) != numeric.end()) {
            continue;
        }
        const ColumnShape shape = shapeOf(table, m.firstDataRecord, column);
        if (shape.length > bestText) {
            bestText = shape.length;
            m.descriptionColumn = column;
        }
    }
}

} // namespace pursekin::csvguess
