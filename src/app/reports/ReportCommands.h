// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace pursekin {

class Workspace;
class RecordSet;

/// The menu commands of the Reports and Help menus. A report file that cannot be written is reported in a message
/// and no window opens.
void runSavingsReport(Workspace& workspace);
void runAllocationReport(Workspace& workspace);
void showHelp(Workspace& workspace);
void showVersion(Workspace& workspace);
/// The budget screen's printable report of a month (0 = whole year), lines ordered by description, under the
/// budget screen's title ("Budget for March 2004").
void showPrintableReport(Workspace& workspace, int month, int year);
/// The same for the lines as a screen shows them (a month-budget record set in the screen's own order).
void showPrintableReport(Workspace& workspace, RecordSet& monthBudget, const QString& title);

} // namespace pursekin
