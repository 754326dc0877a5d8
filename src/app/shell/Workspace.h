// SPDX-License-Identifier: MIT
#pragma once

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace pursekin {

class AppContext;
class Dialogs;
class WebView;
class fBudget;
class fExpense;
class fIncome;
class fPrintable;
class fYear;

/// What a window of the program gets from the main window it lives in, and all it gets: the application-wide
/// values, the dialogs, the child area, and the commands that open the windows it leads to. The main window is the
/// one implementation; a screen is given this and never reaches into the main window itself.
class Workspace
{
public:
    virtual AppContext& app() const = 0;
    virtual Dialogs& dialogs() const = 0;
    /// The area the child windows live in (which of them is the active one).
    virtual QMdiArea* mdiArea() const = 0;
    /// Shows a window that may be open many times (a list of expenses, a report's page) as a child window, deleted
    /// when it is closed (unless the caller shows it, maximised say).
    virtual QMdiSubWindow* addChild(QWidget* window, bool show = true) = 0;

    // The windows of which there is one: each opens it, or brings it forward. nullptr when a table it needs could
    // not be read (the user has been told).
    virtual fBudget* openBudget() = 0;
    virtual fExpense* openExpense() = 0;
    virtual fIncome* openIncome() = 0;
    virtual fYear* openYearView() = 0;
    virtual fPrintable* openPrintable() = 0;
    /// A new page view for a report run; nullptr when the page view could not be loaded (the user has been told).
    virtual WebView* newWebView() = 0;
    /// The one page view that Help and Version share.
    virtual WebView* sharedWebView() = 0;

    /// The recent activity shows the expense and income tables as they are now (a screen read them again).
    virtual void ShowRecentActivity() = 0;

protected:
    Workspace() = default;
    ~Workspace() = default;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
};

} // namespace pursekin
