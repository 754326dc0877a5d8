// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace pursekin {

/// The value axis of a chart: gridlines at a step of 1, 2 or 5 times a power of ten giving about five steps, the
/// scale always holding zero and widened to whole steps so the longest bar ends on a line. Shared by the report
/// pictures and the cash-flow chart so both draw the same lines for the same figures.
struct ChartScale
{
    double lo = 0;
    double hi = 0;
    double step = 1;
    int decimals = 0; ///< the decimals a gridline's label needs

    /// `emptySpan` is the scale of a chart whose values are all zero; the step is never below `minStep`.
    static ChartScale fit(double lo, double hi, double emptySpan, double minStep = 0);
    /// Every gridline value from lo to hi.
    std::vector<double> lines() const;
};

} // namespace pursekin
