// SPDX-License-Identifier: MIT
#pragma once

#include "Date.h"

#include <cstdint>

namespace pursekin {

/// Source of today's date, injected so that every query that depends on "today" can be tested.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual Date today() const = 0;
    /// Seconds since midnight, for what must be told apart within a day (the names of backups); 0 unless the
    /// clock knows the time.
    virtual int secondsToday() const { return 0; }
    /// The local wall-clock time as seconds since 1/1/1970 0:00 of that same wall clock (no time zone): when a
    /// change was made, as the user would read it.
    virtual std::int64_t now() const { return static_cast<std::int64_t>(today().serial()) * 86400 + secondsToday(); }
};

/// Today in the local time zone of the machine.
class SystemClock final : public Clock
{
public:
    Date today() const override;
    std::int64_t now() const override;
    int secondsToday() const override;
};

/// A clock that always reads the day it was given; for tests.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(Date day) : day_(day) {}
    Date today() const override { return day_; }
    int secondsToday() const override { return seconds_; }
    void set(Date day) { day_ = day; }
    void set(Date day, int secondsToday)
    {
        day_ = day;
        seconds_ = secondsToday;
    }

private:
    Date day_;
    int seconds_ = 0;
};

} // namespace pursekin
