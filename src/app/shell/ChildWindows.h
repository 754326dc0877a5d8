// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QMdiArea;
class QMdiSubWindow;

namespace pursekin {

/// The windows of which the program shows one at a time. Opening one again brings it forward.
enum class WindowKind
{
    Budget,
    Expenses,
    Income,
    Options,
    BudgetSetUp,
    IncomeVsExpenses,
    PrintableBudget,
    /// The page view that Help and Version share (each report run opens a page view of its own).
    HelpPages,
    History,
    YearAtAGlance,
    Find,
    Recurring,
    DueItems
};

/// How a window opened for the first time takes its place in the child area.
enum class Placement
{
    /// At the size it asks for.
    AsMade,
    /// The entry screens: maximised at once, never laid out at their restored size first.
    Maximised,
    /// A dialog-like child: no minimise or maximise button, no resizing.
    Fixed,
    /// Three quarters of the child area wide and high, or its least size.
    ThreeQuarters,
    /// Three quarters of the child area wide and two thirds high, or its least size.
    ThreeQuartersWideTwoThirdsHigh
};

/// The main window's child area: the windows shown in it, and a registry of the one window of each kind, which is
/// the one way such a window is opened or brought forward.
class ChildWindows
{
public:
    explicit ChildWindows(QMdiArea& area);
    ChildWindows(const ChildWindows&) = delete;
    ChildWindows& operator=(const ChildWindows&) = delete;

    /// Shows a window as a child window, deleted when it is closed (unless the caller shows it, maximised say).
    QMdiSubWindow* add(QWidget* window, bool show = true);

    /// The open window of `kind`; nullptr when none is open.
    QWidget* find(WindowKind kind) const;
    template <class Window> Window* find(WindowKind kind) const { return qobject_cast<Window*>(find(kind)); }

    /// Opens the one window of `kind`, or brings the open one forward: when none is open, `make` makes it (nullptr
    /// opens nothing, and nullptr is returned) and it takes its place as `placement` says. Either way its child
    /// window becomes the active one and the window gets the focus.
    QWidget* open(WindowKind kind, Placement placement, const std::function<QWidget*()>& make);
    template <class Window, class Make> Window* open(WindowKind kind, Placement placement, const Make& make)
    {
        return static_cast<Window*>(open(kind, placement, [&make]() -> QWidget* { return make(); }));
    }

    /// The child window a window is shown in; nullptr when it is shown in none.
    static QMdiSubWindow* subWindowOf(QWidget* window);

private:
    void place(QWidget* window, Placement placement);
    /// The child window's own menu knows Ctrl+W too; two owners would leave the key doing nothing.
    static void leaveCloseKeyToMenu(QMdiSubWindow* sub);

    QMdiArea& area_;
    std::map<WindowKind, QPointer<QWidget>> open_;
};

} // namespace pursekin
