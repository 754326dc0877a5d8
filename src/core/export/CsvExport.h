// SPDX-License-Identifier: MIT
#pragma once

#include "budget/YearFigures.h"
#include "common/Date.h"
#include "common/Money.h"

#include <cstdint>
#include <initializer_list>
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

/// A date as the export writes it: ISO, "2004-03-15".
std::string csvDate(Date date);
/// An amount as the export writes it: a point, no grouping, two decimals unless it has more ("12.50", "0.1234").
std::string csvAmount(Money amount);

/// A CSV field, quoted when it holds a comma, a quote or a line break (quotes doubled).
std::string csvField(std::string_view text);
/// One CSV line: the fields through csvField, separated by commas, ended by CR LF.
void appendCsvLine(std::string& out, std::initializer_list<std::string> fields);

/// Text as a spreadsheet cell that stays text: a text that begins with '=', '+', '-', '@', a tab or a carriage
/// return, after any apostrophes, gets one apostrophe in front, so that opening the export never runs a formula a
/// statement brought in.
std::string spreadsheetText(std::string_view text);

/// The text a cell written by spreadsheetText stands for: the one apostrophe taken off again. The import reads an
/// exported file back through it.
std::string_view fromSpreadsheetText(std::string_view cell);

/// The year's figures as CSV (as the export writes it: UTF-8, CR LF, a point for decimals): one row per category
/// and figure (budgeted, carried, available, spent, remaining), the months and the year as columns, then the totals.
std::string yearFiguresCsv(const YearFigures& figures);

} // namespace pursekin
