// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pursekin {

enum class RepeatUnit : std::uint8_t
{
    Days,
    Weeks,
    Months,
    Years
};

/// "Days", "Weeks", "Months", "Years": how the recurring table writes a unit.
std::string_view unitName(RepeatUnit unit);
std::optional<RepeatUnit> unitNamed(std::string_view name);

/// When a recurring item falls. Every occurrence is computed from the first date and its number, never from the
/// occurrence before it, so nothing drifts:
///
/// - days and weeks: the first date plus n times the interval (dates have no time of day, so a clock change
///   moves nothing);
/// - months: the first date's month plus n times the interval, on `day`, or on the month's last day when the
///   month is shorter (an item on the 31st falls on 30 April and on the 31st again in May);
/// - years: the first date's month plus n times the interval in years, on `day` or the month's last day (29
///   February falls on 28 February in other years).
///
/// An occurrence before the first date (a monthly item on the 5th that starts on the 20th) is not one. The series
/// ends after `last` and after `times` occurrences, whichever comes first.
struct Schedule
{
    int every = 1;
    RepeatUnit unit = RepeatUnit::Months;
    /// The day of the month for months and years; 0 takes the first date's day.
    int day = 0;
    Date first;
    std::optional<Date> last;
    /// How many occurrences in all; 0 for no count.
    int times = 0;

    /// False for a schedule no item may have (an interval below 1, a day beyond 31).
    bool valid() const;
    /// The first occurrence on or after `from`; nothing when the series has ended by then.
    std::optional<Date> onOrAfter(Date from) const;
    /// Every occurrence after `after` (all of them when nothing) up to and including `upTo`, oldest first.
    std::vector<Date> between(std::optional<Date> after, Date upTo) const;
};

/// A schedule edited after postings, as it is kept: a change of when it falls applies from the period after the one
/// the last posting paid for (the calendar months or years of a monthly or yearly item, the interval from the
/// posting for days and weeks), so that moving the rent from the 1st to the 15th never pays March twice, and a count
/// is of payments, those made included: `times` becomes what is left, starting at the new first date. A change of
/// the end or the count alone keeps the first date, where the postings were counted from. When nothing is left, the
/// series ends at the last posting.
Schedule scheduleAfterPostings(const Schedule& before, const Schedule& edited, Date lastPosted);

} // namespace pursekin
