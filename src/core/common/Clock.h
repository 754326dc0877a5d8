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
    /// The local wall-clock time as seconds since 1/1/1970 0:00 of that same wall clock (no time zone): when a
    /// change was made, as the user would read it. A clock that knows only the day gives its midnight.
    virtual std::int64_t now() const { return static_cast<std::int64_t>(today().serial()) * 86400; }
};

/// Today in the local time zone of the machine.
class SystemClock final : public Clock
{
public:
    Date today() const override;
    std::int64_t now() const override;
};

/// A clock that always reads the day it was given; for tests.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(Date day) : day_(day) {}
    Date today() const override { return day_; }
    void set(Date day) { day_ = day; }

private:
    Date day_;
};

} // namespace pursekin
