// SPDX-License-Identifier: MIT
#include "reports/ReportCommands.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "common/Calendar.h"
#include "reports/Reports.h"
#include "reports/WebView.h"
#include "reports/fMonthYear.h"
#include "reports/fPrintable.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace pursekin {

namespace {

QString pathText(const AppContext& app, std::string_view fixedPathText)
{
    // The fixed page path goes through app.path, and its string form is converted for the web
    // view.
    return qs(app.path(fixedPathText).string());
}

void reportNotWritten(AppContext& app, const std::string& error)
{
    // Shared by every command whose report file fails to build; the builder's error text follows
    // the fixed sentence, and the caller then returns without opening a view.
    app.prompt.show("The report could not be written. " + error, "", PromptButtons::Ok, PromptIcon::Warning);
}

void maximiseAndFocus(WebView* view)
{
    // The window is maximised only when the view sits in an MDI sub-window; the page gets focus
    // either way.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget())) {
        sub->showMaximized();
    }
    view->focusPage();
}

} // namespace

void runSavingsReport(Workspace& workspace)
{
    AppContext& app = workspace.app();
    std::string error;
    // The report is built before any view exists, so a failed build opens no window.
    if (!BuildSavingsReport(app, error)) {
        reportNotWritten(app, error);
        return;
    }
    // Each report gets a view of its own, while help and version reuse the shared one.
    WebView* view = workspace.newWebView();
    if (!view) {
        return; // the page view could not be loaded, and the user was told
    }
    view->SetSource(pathText(app, "/html/report.html"), "Expenses as a percent of income");
    view->setPdfName(qs(savingsReportName(app)));
    maximiseAndFocus(view);
}

void runAllocationReport(Workspace& workspace)
{
    AppContext& app = workspace.app();
    {
        // The picker lives in its own scope so the dialog is gone before its choice is read from
        // app.ReportMonth and app.ReportYear.
        fMonthYear picker(app, workspace.mdiArea()->window());
        picker.exec();
    }
    // A -1 in either field ends the command without building anything.
    if (app.ReportMonth == -1 || app.ReportYear == -1) {
        return;
    }
    std::string error;
    if (!BuildAllocationReport(app, error)) {
        reportNotWritten(app, error);
        return;
    }
    WebView* view = workspace.newWebView();
    if (!view) {
        return; // the page view could not be loaded, and the user was told
    }
    view->SetSource(pathText(app, "/html/report.html"), "Budget Allocation Report for " +
                                                            qs(MonthName(app.ReportMonth)) + " " +
                                                            QString::number(app.ReportYear));
    // Month and year go into the PDF name, so each month's report suggests its own file.
    view->setPdfName("Budget allocation " + qs(MonthName(app.ReportMonth)) + " " + QString::number(app.ReportYear));
    maximiseAndFocus(view);
}

void showHelp(Workspace& workspace)
{
    // Help is a fixed page: nothing is built before it is shown.
    WebView* view = workspace.sharedWebView();
    if (!view) {
        return; // the page view could not be loaded, and the user was told
    }
    view->SetSource(pathText(workspace.app(), "/html/help.html"), "Help");
    maximiseAndFocus(view);
}

void showVersion(Workspace& workspace)
{
    AppContext& app = workspace.app();
    std::string error;
    // The version page is written again each time, before a view is sought.
    if (!WriteVersionPage(app, error)) {
        reportNotWritten(app, error);
        return;
    }
    WebView* view = workspace.sharedWebView();
    if (!view) {
        return; // the page view could not be loaded, and the user was told
    }
    view->SetSource(pathText(app, "\\HTML\\Version.html"), "Version");
    maximiseAndFocus(view);
}

void showPrintableReport(Workspace& workspace, int month, int year)
{
    // Month and year are narrowed to 16 bits for GetMonthBudget; the title follows the "Budget for
    // March 2004" form.
    RecordSet::Ptr budget = workspace.app().gBudget->GetMonthBudget(static_cast<std::int16_t>(month),
                                                                    static_cast<std::int16_t>(year), false);
    showPrintableReport(workspace, *budget, "Budget for " + qs(MonthName(month)) + " " + QString::number(year));
}

void showPrintableReport(Workspace& workspace, RecordSet& monthBudget, const QString& title)
{
    AppContext& app = workspace.app();
    // A month without lines still gives a report: the heading row, which shows plainly that nothing is budgeted.
    RecordSet::Ptr report = BuildBudgetReportRecordSet(monthBudget);
    std::string error;
    // The report data must be written before the printable window displays it; on failure no
    // window opens.
    if (!WriteReportData(app, *report, error)) {
        reportNotWritten(app, error);
        return;
    }
    workspace.openPrintable()->Display(title);
}

} // namespace pursekin
