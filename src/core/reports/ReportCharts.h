// SPDX-License-Identifier: MIT
#pragma once

#include "common/Money.h"

#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

// The pictures under the HTML reports' tables: inline SVG, one element per line, well-formed XML on its own so the
// page needs no script and any XML reader can check it. The pictures only repeat the table: they are hidden from
// screen readers, which read the table, and every bar carries the table's own texts in its <title> (the browser's
// tooltip). Coordinates are written in the C locale whatever the user's locale is.

/// Escapes text for an SVG element or attribute inside the page: the markup characters as htmlEscape does, and
/// control characters (which XML cannot carry) as blanks.
std::string svgEscape(std::string_view text);

/// One month of the savings report as its table row shows it.
struct SavingsChartMonth
{
    std::string month;     ///< "03/2004"
    double fraction = 0;   ///< the saved fraction the percent cell shows
    std::string percent;   ///< "-25.00%", the percent cell's text
    bool noIncome = false; ///< nothing earned: the table says 100%, which as a bar would look like the best month
};
/// Bars of the percent saved, oldest month left, newest right; a negative month in red, a month without income
/// marked "no income" with no bar. No months, no lines.
std::vector<std::string> savingsChartSvg(const std::vector<SavingsChartMonth>& months);

/// One line of the allocation report.
struct AllocationChartLine
{
    std::string category; ///< as stored (escaped here)
    Money budgeted;
    Money spent;
};
/// For each category, in the table's order, a bar of the budgeted amount over a bar of the amount spent; spending
/// beyond the budget is red. No lines, no lines of SVG.
std::vector<std::string> allocationChartSvg(const std::vector<AllocationChartLine>& lines);

/// The fill of the bars that show a loss or an overspent budget.
inline constexpr std::string_view ChartRed = "#d32f2f";

} // namespace pursekin
