// SPDX-License-Identifier: MIT
#include "reports/MonthYearList.h"

#include "budget/cBudget.h"
#include "common/Calendar.h"

#include <charconv>

namespace pursekin {

// Builds a month selector's entries from the budget's budgeted months, and reads an entry's text
// back into a period. One entry per distinct year comes first, then one per month, and selected
// points at the month asked for; parseMonthYearEntry turns year-then-Overall or year-then-month
// text into a MonthYear.
MonthYearList monthYearEntries(cBudget& budget, int month, int year)
{
    MonthYearList list;
    const auto& months = budget.BudgetedMonths();
    // Each year once, in order: the months are in date order.
    for (std::size_t i = 0; i < months.size(); ++i) {
        if (i == 0 || months[i].first != months[i - 1].first) {
            list.entries.push_back(std::to_string(months[i].first) + " Overall");
        }
    }
    for (const auto& [y, m] : months) {
        list.entries.push_back(std::to_string(y) + " " + MonthName(static_cast<int>(m)));
        if (m == month && y == year) {
            // The index counts the year entries ahead of it; with no match, selected stays -1.
            list.selected = static_cast<int>(list.entries.size()) - 1;
        }
    }
    return list;
}

std::optional<MonthYear> parseMonthYearEntry(std::string_view text)
{
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos || blank == 0) {
        return std::nullopt;
    }
    const std::string_view yearText = text.substr(0, blank);
    const std::string_view name = text.substr(blank + 1);
    int y = 0;
    const auto [end, ec] = std::from_chars(yearText.data(), yearText.data() + yearText.size(), y);
    // end must reach the blank, so "2004x Overall" is refused; the 1..9999 range also fits the
    // year in int16.
    if (ec != std::errc{} || end != yearText.data() + yearText.size() || y < 1 || y > 9999) {
        return std::nullopt;
    }
    MonthYear period;
    period.year = static_cast<std::int16_t>(y);
    if (name == "Overall") {
        period.month = 0;
    } else {
        period.month = MonthNumber(name);
        // A 0 from MonthNumber is taken as an unrecognised name.
        if (period.month == 0) {
            return std::nullopt;
        }
    }
    return period;
}

} // namespace pursekin
