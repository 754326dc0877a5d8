// SPDX-License-Identifier: MIT
#include "common/Calendar.h"

#include <array>

namespace pursekin {

namespace {
// Index 0 is January, so month m sits at m - 1.
constexpr std::array<std::string_view, 12> Names = {"January",   "February", "March",    "April",
                                                    "May",       "June",     "July",     "August",
                                                    "September", "October",  "November", "December"};
}

std::string MonthName(int month)
{
    // Checked first, so the index below stays within the twelve names.
    if (month < 1 || month > 12) {
        return {};
    }
    return std::string(Names[static_cast<std::size_t>(month - 1)]);
}

std::int16_t MonthNumber(std::string_view name)
{
    // Exact, case-sensitive comparison: e.g. "March" gives 3, "march" gives 0.
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (Names[i] == name) {
            return static_cast<std::int16_t>(i + 1);
        }
    }
    return 0;
}

int DaysInMonth(int month, int year)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        // Gregorian leap rule: 2024 and 2000 give 29, 1900 gives 28.
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
        return 28;
    }
}

Date PeriodStartDate(int month, int year)
{
    // AllTime is a fixed span that ignores the year.
    if (month == AllTime) {
        return Date::fromYmd(1990, 1, 1);
    }
    if (month == WholeYear) {
        return Date::fromYmd(year, 1, 1);
    }
    // Any other code is taken as a month number, with no range check here.
    return Date::fromYmd(year, static_cast<unsigned>(month), 1);
}

Date PeriodEndDate(int month, int year)
{
    if (month == AllTime) {
        return Date::fromYmd(2700, 12, 31);
    }
    if (month == WholeYear) {
        return Date::fromYmd(year, 12, 31);
    }
    // The last day comes from DaysInMonth, so February follows the leap-year rule.
    return Date::fromYmd(year, static_cast<unsigned>(month), static_cast<unsigned>(DaysInMonth(month, year)));
}

} // namespace pursekin
