// SPDX-License-Identifier: MIT
#include "ChartScale.h"

#include <algorithm>
#include <cmath>

namespace pursekin {

// Fits an axis to a range stretched to hold zero: about five steps, each rounded up to 1, 2, 5 or
// 10 times a power of ten and never below minStep, with both ends pushed outward to whole steps;
// lines() then lists the gridlines of the scale fit returned.
ChartScale ChartScale::fit(double lo, double hi, double emptySpan, double minStep)
{
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (hi - lo <= 0) {
        hi = lo + emptySpan;
    }
    const double rough = (hi - lo) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double m = rough / power;
    // For 0..730: rough is 146, power 100 and m 1.46, so the step is 200, decimals 0 and the axis
    // runs 0..800.
    const double step = std::max(minStep, (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10) * power);
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    // The small allowances keep a value a rounding error past a line from adding a whole step.
    return {std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step, step, decimals};
}

std::vector<double> ChartScale::lines() const
{
    const auto steps = static_cast<int>(std::lround((hi - lo) / step));
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(steps) + 1);
    for (int k = 0; k <= steps; ++k) {
        values.push_back(lo + k * step);
    }
    return values;
}

} // namespace pursekin
