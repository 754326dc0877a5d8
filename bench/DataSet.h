// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"

#include <filesystem>

namespace pursekin::bench {

/// The size of a generated program folder.
struct DataSetShape
{
    int years = 30;
    int categories = 40;
    int expenses = 100'000;
};

/// The last day of every generated data set; the benchmarks' clock stands a few days before it, so that recent
/// activity sees a normal week.
inline constexpr int LastYear = 2026;
Date benchToday();

/// Writes a program folder (DataFiles with the four tables and their format files) of the given shape, in the
/// program's own file format. The same shape always gives the same bytes: the generator is seeded.
void writeDataSet(const std::filesystem::path& programDir, const DataSetShape& shape);

} // namespace pursekin::bench
