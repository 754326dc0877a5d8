// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pursekin {

/// Period codes: 1..12 a month of the year, 0 the whole year, -1 all time (1/1/1990 to 12/31/2700).
inline constexpr std::int16_t WholeYear = 0;
inline constexpr std::int16_t AllTime = -1;

/// The full English month name for 1..12; empty for any other number.
std::string MonthName(int month);
/// 1..12 when the text equals a full month name exactly (letter case included); 0 otherwise.
std::int16_t MonthNumber(std::string_view name);
/// Days of the month; 28 for a number that is no month.
int DaysInMonth(int month, int year);
/// First and last day of a period (both belong to it).
Date PeriodStartDate(int month, int year);
Date PeriodEndDate(int month, int year);

} // namespace pursekin
