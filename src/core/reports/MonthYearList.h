// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

class cBudget;

/// The entries of a month selector: every budgeted year as "2004 Overall" (ascending), then every budgeted month as
/// "2004 January" (by year and month), with the index of the entry of the month asked for, or -1 when it is not
/// listed (the selector then shows "[SELECT]").
struct MonthYearList
{
    std::vector<std::string> entries;
    int selected = -1;
};

MonthYearList monthYearEntries(cBudget& budget, int month, int year);

/// A period read back from a selector entry; month 0 is the whole year.
struct MonthYear
{
    std::int16_t month = 0;
    std::int16_t year = 0;
};

/// Reads an entry's text: the year, a blank, then "Overall" or a full month name. Nothing for any other text.
std::optional<MonthYear> parseMonthYearEntry(std::string_view text);

} // namespace pursekin
