// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pursekin {

/// A calendar day without a time of day, stored as days since 1970-01-01.
class Date
{
public:
    constexpr Date() = default;
    constexpr explicit Date(std::chrono::sys_days days) : days_(days.time_since_epoch().count()) {}
    /// Throws std::invalid_argument for a day that does not exist (2/30/2004).
    static Date fromYmd(int year, unsigned month, unsigned day);
    static constexpr Date fromSerial(std::int32_t daysSinceEpoch)
    {
        Date d;
        d.days_ = daysSinceEpoch;
        return d;
    }

    /// Reads a date as the program accepts it, always month first whatever the locale:
    /// M/D/YYYY with one or two digits for month and day and four for the year ("3/15/2004", "03/15/2004"),
    /// blanks around the text allowed. Years 100 to 9999. Returns nothing for any other text or a day that
    /// does not exist.
    static std::optional<Date> parse(std::string_view text);

    std::int32_t serial() const { return days_; }
    std::chrono::sys_days sysDays() const { return std::chrono::sys_days{std::chrono::days{days_}}; }
    std::chrono::year_month_day ymd() const { return std::chrono::year_month_day{sysDays()}; }
    int year() const;
    unsigned month() const;
    unsigned day() const;

    Date addDays(int n) const { return fromSerial(days_ + n); }

    /// Text form for files and criteria: month/day/year without leading zeros in month and day, the year in four
    /// digits ("3/15/2004", "1/2/0150"), so that parse reads it back.
    std::string toText() const;
    /// Writes toText() at `first`, which must have room for MaxTextLength characters, and returns the end: what
    /// saving a table does once per date.
    char* toChars(char* first) const;
    static constexpr std::size_t MaxTextLength = 16;
    /// The "MM/DD/YYYY" display format ("03/15/2004").
    std::string format() const;

    constexpr auto operator<=>(const Date&) const = default;

private:
    std::int32_t days_ = 0;
};

} // namespace pursekin
