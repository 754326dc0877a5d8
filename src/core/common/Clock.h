// SPDX-License-Identifier: MIT
#pragma once

#include "Date.h"

namespace pursekin {

/// Source of today's date, injected so that every query that depends on "today" can be tested.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual Date today() const = 0;
};

/// Today in the local time zone of the machine.
class SystemClock final : public Clock
{
public:
    Date today() const override;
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
