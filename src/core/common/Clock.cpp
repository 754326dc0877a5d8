// SPDX-License-Identifier: MIT
#include "Clock.h"

#include <ctime>

namespace pursekin {

Date SystemClock::today() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a struct owned by the caller and gives the machine's local time; tm_year
    // counts from 1900 and tm_mon from 0.
    localtime_r(&now, &local);
    return Date::fromYmd(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
}

std::int64_t SystemClock::now() const
{
    // Reads the time once, so the date and the seconds come from the same instant; the base now()
    // reads them in two calls, which can straddle midnight.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const Date day = Date::fromYmd(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                   static_cast<unsigned>(local.tm_mday));
    // The day serial times 86400, plus seconds since local midnight, gives the wall-clock reading
    // with no time-zone offset.
    return static_cast<std::int64_t>(day.serial()) * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

int SystemClock::secondsToday() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The same seconds sum as in now(), without the date.
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

} // namespace pursekin
