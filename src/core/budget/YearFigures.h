// SPDX-License-Identifier: MIT
#pragma once

#include "common/Money.h"
#include "common/Result.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

class AppContext;

/// The settings file's section that says which categories carry over, one key per category number: the switches
/// made over time, oldest first, separated by ", ": "12=2004-04" (carries unspent money from April 2004 on),
/// "12=2004-04 overspending" (overspending too), "12=2004-04, 2004-06 overspending, 2004-09 off" (unspent money from
/// April, overspending too from June, nothing from September), "12=off" (never).
/// A section of its own, so that the written settings and the four tables keep their formats.
inline constexpr const char* CarryOverSection = "CarryOver";

/// How a category carries from a month on, until the next switch.
struct CarrySwitch
{
    int index = 0; ///< months since year 0 (year * 12 + month - 1)
    bool carries = true;
    bool overspending = false;

    bool operator==(const CarrySwitch&) const = default;
};

/// How a category carries over, as switched over time: a month carries when the switch in effect in it says so, and
/// then passes its leftover (its overspending too, when that switch says so) to the next month. The first carrying
/// month after one that does not receives nothing. A switch applies from the month it was made in, so earlier
/// months keep what they carried.
struct CarryOver
{
    /// In month order, each saying something else than the one before, the first one carrying.
    std::vector<CarrySwitch> switches;

    CarryOver() = default;
    /// Carries from the month on (with overspending or not), as one switch.
    CarryOver(int year, int month, bool overspending);

    /// The switch in effect in the month; null before the first one.
    const CarrySwitch* at(int index) const;
    bool carriesIn(int index) const;
    /// The earliest month whose figures the carrying depends on.
    int firstIndex() const { return switches.empty() ? 0 : switches.front().index; }
    /// Whether the latest switch carries: what the switches on the screens show.
    bool carriesNow() const { return !switches.empty() && switches.back().carries; }
    bool overspendingNow() const { return carriesNow() && switches.back().overspending; }
    /// The month the present run of carrying began (an overspending switch within it begins none).
    int carriesSince() const;
    /// The switches with another made in month `index`, which replaces any made in it or after it; nothing when no
    /// month carries any more.
    std::optional<CarryOver> switchedAt(int index, bool carries, bool overspending) const;

    bool operator==(const CarryOver&) const = default;
};
using CarryOverSettings = std::map<std::int32_t, CarryOver>;

std::string carryOverText(const CarryOver& carry);
/// Nothing for "off" and for any text that is not a setting.
std::optional<CarryOver> carryOverFromText(std::string_view text);

/// The categories that carry over, by category number, from the settings file.
CarryOverSettings readCarryOver(AppContext& app);
/// Switches a category's carry-over on (with the month it starts in) or off, as one step of its own (one Undo brings
/// every carried figure back); refused when the settings could not be written, and then nothing changed.
/// `category` names the step.
Done writeCarryOver(AppContext& app, std::int32_t catId, std::string_view category,
                    const std::optional<CarryOver>& carry);

/// One category's figures for one month (or, summed, for a year or for all categories).
struct CellFigures
{
    bool budgeted = false;   ///< the category has a budget line in the month
    std::int32_t lineId = 0; ///< that line's number (0 for none, and for sums)
    MoneyTotal budget;
    MoneyTotal spent;
    MoneyTotal carried; ///< what the month before left (carrying categories only)

    MoneyTotal available() const { return budget + carried; }
    MoneyTotal remaining() const { return available() - spent; }
    bool overspent() const { return remaining().isNegative(); }
};

struct CategoryYear
{
    std::int32_t catId = 0;
    std::string name;
    std::optional<CarryOver> carry;
    bool carriesNow() const { return carry && carry->carriesNow(); }
    std::array<CellFigures, 12> months;
    /// The months added up: budget and spending of the year, and what was carried into January.
    CellFigures year;
};

/// The year at a glance: one row per category with a budget line or spending in the year (by description), each
/// month's figures, and the totals of every month and of the year.
struct YearFigures
{
    int year = 0;
    std::vector<CategoryYear> rows;
    std::array<CellFigures, 12> totals;
    CellFigures total;

    const CategoryYear* row(std::int32_t catId) const;
};

/// The year's figures from one pass over the budget table and one over the expense table, carry-over computed from
/// the budget lines and expenses as they are now (never stored), so that a change to any earlier month shows in
/// every later carried figure at once. Income plays no part: it never carries.
YearFigures yearFigures(AppContext& app, int year);
/// The same with the carry-over settings given (what the settings file says is read by the overload above).
YearFigures yearFigures(AppContext& app, int year, const CarryOverSettings& carry);

/// Sets the category's budget for the month (a line changed, or added when the month has none) as one step.
/// False with `error` when refused or not written.
bool setMonthBudget(AppContext& app, std::int32_t catId, int year, int month, Money amount, std::string& error);

/// "Fill to the End of the Year": the month's budgeted amount copied into every later month of the year that
/// already has a budget line for the category, as one step. Months without a line are left without one. Refused
/// when the month has no line, nothing would change, or the change was refused or not written.
Done fillToEndOfYear(AppContext& app, std::int32_t catId, int year, int month);

} // namespace pursekin
