// SPDX-License-Identifier: MIT
#include "reports/fChartGrid.h"

namespace pursekin {

fChartGrid::fChartGrid(Main&, QWidget* parent) : QWidget(parent)
{
    setObjectName("fChartGrid");
}

void fChartGrid::Graph_Cash_Flow() {}
} // namespace pursekin
