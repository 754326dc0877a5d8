// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pursekin {

class AppContext;

enum class ExportTable
{
    Expenses,
    Income,
    BudgetLines,
    Categories
};

/// The table's records of a period (month 1..12 of the year, 0 the whole year, -1 all time; categories are always
/// all of them) as CSV: UTF-8, RFC 4180 quoting, CR LF, a header row, ISO dates, amounts with '.' and no grouping,
/// category names beside their numbers.
std::string exportCsv(AppContext& app, ExportTable table, std::int16_t month, std::int16_t year);

/// The file-name part for a table: "expenses", "income", "budget", "categories".
std::string_view exportName(ExportTable table);

/// A CSV field, quoted when it holds a comma, a quote or a line break (quotes doubled).
std::string csvField(std::string_view text);

} // namespace pursekin
