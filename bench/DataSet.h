// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"
#include "common/Prompt.h"

#include <filesystem>
#include <string>

namespace pursekin::bench {

/// A prompt service that answers every message with OK: the benchmarks time work that shows no box.
class NullPrompt final : public PromptService
{
public:
    PromptAnswer show(const std::string&, const std::string&, PromptButtons, PromptIcon) override
    {
        return PromptAnswer::Ok;
    }
};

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
