// SPDX-License-Identifier: MIT
#pragma once

namespace pursekin {

class Main;

/// The menu commands of the Reports and Help menus.
void runSavingsReport(Main& main);
void runAllocationReport(Main& main);
void showHelp(Main& main);
void showVersion(Main& main);
/// The budget screen's printable report of a month (0 = whole year).
void showPrintableReport(Main& main, int month, int year);

} // namespace pursekin
