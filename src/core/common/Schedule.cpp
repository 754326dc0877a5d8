// SPDX-License-Identifier: MIT
#include "common/Schedule.h"

#include "common/Calendar.h"

#include <algorithm>
#include <array>

namespace pursekin {

namespace {

// unitName and unitNamed both index this array by the RepeatUnit value, so its order must match
// the enum's values 0 to 3.
constexpr std::array<std::string_view, 4> UnitNames = {"Days", "Weeks", "Months", "Years"};

/// Occurrence n before any end or first-date check; nothing when it lies beyond the dates the program keeps.
std::optional<Date> nth(const Schedule& s, std::int64_t n)
{
    switch (s.unit) {
    case RepeatUnit::Days:
    case RepeatUnit::Weeks: {
        // Day and week schedules step a fixed number of days, so every 2 weeks is 14 days per
        // occurrence.
        const std::int64_t step = s.every * (s.unit == RepeatUnit::Weeks ? 7 : 1);
        const std::int64_t serial = s.first.serial() + n * step;
        if (serial > PeriodEndDate(-1, 0).serial()) {
            return std::nullopt;
        }
        return Date::fromSerial(static_cast<std::int32_t>(serial));
    }
    case RepeatUnit::Months:
    case RepeatUnit::Years:
        break;
    }
    const std::int64_t months = n * s.every * (s.unit == RepeatUnit::Years ? 12 : 1);
    // Months are counted from year 0 so the index splits back into year and month: first in
    // January 2004 with n 1 gives February 2004.
    const std::int64_t index = static_cast<std::int64_t>(s.first.year()) * 12 + (s.first.month() - 1) + months;
    const std::int64_t year = index / 12;
    if (year > PeriodEndDate(-1, 0).year()) {
        return std::nullopt;
    }
    const int month = static_cast<int>(index % 12) + 1;
    const int wanted = s.day > 0 ? s.day : static_cast<int>(s.first.day());
    // A day the month lacks is clamped to its last day, so day 31 in February 2004 gives the 29th.
    const int day = std::min(wanted, DaysInMonth(month, static_cast<int>(year)));
    return Date::fromYmd(static_cast<int>(year), static_cast<unsigned>(month), static_cast<unsigned>(day));
}

/// The number of the first occurrence that may lie on or after `from`: an estimate that is never too high.
std::int64_t firstNumberNear(const Schedule& s, Date from)
{
    if (from <= s.first) {
        return 0;
    }
    switch (s.unit) {
    case RepeatUnit::Days:
    case RepeatUnit::Weeks: {
        const std::int64_t step = s.every * (s.unit == RepeatUnit::Weeks ? 7 : 1);
        // This counts the whole steps already passed. With first at serial 100, every 3 days and
        // from at serial 110, it gives 3, whose date 109 lies before from, so the caller steps on
        // to 4.
        return (from.serial() - s.first.serial()) / step;
    }
    case RepeatUnit::Months:
    case RepeatUnit::Years:
        break;
    }
    const std::int64_t months = (static_cast<std::int64_t>(from.year()) - s.first.year()) * 12 +
                                (static_cast<std::int64_t>(from.month()) - s.first.month());
    const std::int64_t per = s.every * (s.unit == RepeatUnit::Years ? 12 : 1);
    // One less than the whole periods passed, floored at 0, keeps the estimate at or below the
    // true number even when days are clamped.
    return std::max<std::int64_t>(0, months / per - 1);
}

} // namespace

std::string_view unitName(RepeatUnit unit)
{
    return UnitNames[static_cast<std::size_t>(unit)];
}

std::optional<RepeatUnit> unitNamed(std::string_view name)
{
    for (std::size_t i = 0; i < UnitNames.size(); ++i) {
        if (UnitNames[i] == name) {
            return static_cast<RepeatUnit>(i);
        }
    }
    return std::nullopt;
}

bool Schedule::valid() const
{
    // every must lie in 1 to 999, day 0 means the first date's day, times 0 means no count limit,
    // and last may not precede first.
    return every >= 1 && every <= 999 && day >= 0 && day <= 31 && times >= 0 && (!last || *last >= first);
}

std::optional<Date> Schedule::onOrAfter(Date from) const
{
    if (!valid()) {
        return std::nullopt;
    }
    // A first month whose day comes before the first date holds no occurrence, and does not count.
    const std::optional<Date> zeroth = nth(*this, 0);
    // For example, monthly on day 5 from 3/20 puts occurrence 0 on 3/5, before first, so with
    // times 2 the dates are 4/5 and 5/5.
    const std::int64_t skipped = zeroth && *zeroth < first ? 1 : 0;
    // The loop ends because valid() keeps every at least 1, so dates grow with n until they pass
    // the bound in nth, last or times.
    for (std::int64_t n = firstNumberNear(*this, from);; ++n) {
        if (times > 0 && n - skipped >= times) {
            return std::nullopt;
        }
        const std::optional<Date> date = nth(*this, n);
        if (!date || (last && *date > *last)) {
            return std::nullopt;
        }
        if (*date >= from && *date >= first) {
            return date;
        }
    }
}

std::vector<Date> Schedule::between(std::optional<Date> after, Date upTo) const
{
    std::vector<Date> dates;
    // Starting a day after each found date keeps the dates strictly increasing and leaves out
    // `after` itself.
    Date from = after ? after->addDays(1) : first;
    while (from <= upTo) {
        const std::optional<Date> next = onOrAfter(from);
        if (!next || *next > upTo) {
            break;
        }
        dates.push_back(*next);
        from = next->addDays(1);
    }
    return dates;
}

namespace {

int dayOf(const Schedule& s)
{
    return s.day != 0 ? s.day : static_cast<int>(s.first.day());
}

/// Where the period the posting on `posted` paid for ends: the first day after it.
Date periodEnd(const Schedule& s, Date posted)
{
    switch (s.unit) {
    case RepeatUnit::Days:
        return posted.addDays(s.every);
    case RepeatUnit::Weeks:
        return posted.addDays(7 * s.every);
    case RepeatUnit::Months:
    case RepeatUnit::Years:
        break;
    }
    const int months = s.unit == RepeatUnit::Years ? 12 * s.every : s.every;
    const int index = posted.year() * 12 + static_cast<int>(posted.month()) - 1 + months;
    // Month and year periods end on the first day of the month after the period: monthly, posted
    // 3/15/2004, ends 4/1/2004.
    return Date::fromYmd(index / 12, static_cast<unsigned>(index % 12 + 1), 1);
}

} // namespace

Schedule scheduleAfterPostings(const Schedule& before, const Schedule& edited, Date lastPosted)
{
    const bool fallsElsewhere = before.every != edited.every || before.unit != edited.unit ||
                                dayOf(before) != dayOf(edited) || before.first != edited.first;
    // Only a change in when occurrences fall needs rework; an invalid schedule on either side is
    // passed back unchanged.
    if (!fallsElsewhere || !before.valid() || !edited.valid()) {
        return edited;
    }
    Schedule counting = before;
    counting.last.reset();
    counting.times = 0;
    // Counts the occurrences the old timing made up to lastPosted, with no end or count limit, so
    // they are charged against the edited count.
    const auto made = static_cast<int>(counting.between(std::nullopt, lastPosted).size());

    Schedule next = edited;
    if (next.unit == RepeatUnit::Months || next.unit == RepeatUnit::Years) {
        next.day = dayOf(edited); // the day stays when the first date moves
    }
    Schedule open = next;
    open.last.reset();
    open.times = 0;
    // The next occurrence may not fall inside the period the last posting already paid for, nor
    // before the edited first date.
    const std::optional<Date> first = open.onOrAfter(std::max(edited.first, periodEnd(before, lastPosted)));
    const int left = edited.times - made;
    if (!first || (edited.times > 0 && left <= 0) || (edited.last && *first > *edited.last)) {
        // With nothing left, the schedule is closed at lastPosted. Taking the smaller first date
        // keeps last on or after first, so the schedule stays valid.
        next.first = std::min(edited.first, lastPosted);
        next.last = lastPosted;
        next.times = 0;
        return next;
    }
    next.first = *first;
    if (edited.times > 0) {
        // For example, a count of 12 with 5 already made leaves 7 counted from the new first date.
        next.times = left;
    }
    return next;
}

} // namespace pursekin
