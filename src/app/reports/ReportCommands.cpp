// SPDX-License-Identifier: MIT
#include "reports/ReportCommands.h"

namespace pursekin {

void runSavingsReport(Main&) {}
void runAllocationReport(Main&) {}
void showHelp(Main&) {}
void showVersion(Main&) {}
void showPrintableReport(Main&, int, int) {}

} // namespace pursekin
