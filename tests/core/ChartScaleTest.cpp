// SPDX-License-Identifier: MIT
#include "reports/ChartScale.h"

#include <gtest/gtest.h>

#include <vector>

namespace pursekin {
namespace {

// One fit input, and the gridlines and decimal places expected for it: `lo` and `hi` bound the
// data, and `emptySpan` and `minStep` are passed on to `ChartScale::fit`.
struct ScaleCase
{
    double lo, hi, emptySpan, minStep;
    std::vector<double> lines;
    int decimals;
};

// The axis always holds zero, ends on whole steps, and never splits a cent on the cash-flow chart.
TEST(ChartScale, GridlinesHoldZeroAndEndOnWholeSteps)
{
    // Worked cases: -30..120 widens to -50..150 in steps of 50, and 12.5..40 reaches down to 0 in
    // steps of 10. An empty 0..0 range spans `emptySpan`, so a span of 1 gives steps of 0.2 with
    // one decimal. A `minStep` of 0.01 keeps 0..0.01 at two lines with two decimals.
    const std::vector<ScaleCase> cases = {
        {0, 0, 1, 0, {0, 0.2, 0.4, 0.6, 0.8, 1}, 1}, {0, 0, 100, 0.01, {0, 20, 40, 60, 80, 100}, 0},
        {-30, 120, 1, 0, {-50, 0, 50, 100, 150}, 0}, {12.5, 40, 1, 0, {0, 10, 20, 30, 40}, 0},
        {-7, -2, 1, 0, {-8, -6, -4, -2, 0}, 0},      {0, 0.01, 100, 0.01, {0, 0.01}, 2},
        {0, 0.03, 1, 0, {0, 0.01, 0.02, 0.03}, 2},
    };
    for (const ScaleCase& c : cases) {
        const ChartScale scale = ChartScale::fit(c.lo, c.hi, c.emptySpan, c.minStep);
        const std::vector<double> lines = scale.lines();
        ASSERT_EQ(lines.size(), c.lines.size()) << c.lo << ".." << c.hi;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The lines are doubles built from step multiples, so they are compared within 1e-9
            // rather than exactly.
            EXPECT_NEAR(lines[i], c.lines[i], 1e-9) << c.lo << ".." << c.hi << " line " << i;
        }
        EXPECT_EQ(scale.decimals, c.decimals) << c.lo << ".." << c.hi;
    }
}

} // namespace
} // namespace pursekin
