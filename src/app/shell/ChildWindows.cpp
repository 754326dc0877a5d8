// SPDX-License-Identifier: MIT
#include "shell/ChildWindows.h"

#include "screens/GridScreen.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace pursekin {

ChildWindows::ChildWindows(QMdiArea& area) : area_(area) {}

QMdiSubWindow* ChildWindows::subWindowOf(QWidget* window)
{
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

QMdiSubWindow* ChildWindows::add(QWidget* window, bool show)
{
    QMdiSubWindow* sub = area_.addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    leaveCloseKeyToMenu(sub);
    if (qobject_cast<GridScreen*>(window)) {
        // Restored from maximised (by the user, or by a fixed child window such as the options becoming the active
        // one), an entry screen takes this usable size rather than the crushed one it was made with. Sized before
        // it shows, so that this is no resize of the user's.
        const QSize size = area_.viewport()->size();
        sub->resize(QSize(size.width() * 3 / 4, size.height() * 3 / 4).expandedTo(sub->minimumSizeHint()));
    }
    if (show) {
        window->show();
    }
    return sub;
}

QWidget* ChildWindows::find(WindowKind kind) const
{
    const auto it = open_.find(kind);
    return it == open_.end() ? nullptr : it->second.data();
}

QWidget* ChildWindows::open(WindowKind kind, Placement placement, const std::function<QWidget*()>& make)
{
    QWidget* window = find(kind);
    if (!window) {
        window = make();
        if (!window) {
            return nullptr;
        }
        open_[kind] = window;
        window->setAttribute(Qt::WA_DeleteOnClose);
        place(window, placement);
    }
    if (QMdiSubWindow* sub = subWindowOf(window)) {
        area_.setActiveSubWindow(sub);
    }
    window->setFocus();
    return window;
}

void ChildWindows::place(QWidget* window, Placement placement)
{
    switch (placement) {
    case Placement::AsMade:
        add(window);
        return;
    case Placement::Maximised:
        add(window, false)->showMaximized();
        return;
    case Placement::Fixed: {
        QMdiSubWindow* sub = add(window);
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
        sub->setFixedSize(sub->sizeHint());
        // Again: new flags may set the child window's menu up anew.
        leaveCloseKeyToMenu(sub);
        sub->show();
        return;
    }
    case Placement::ThreeQuarters:
    case Placement::ThreeQuartersWideTwoThirdsHigh: {
        QMdiSubWindow* sub = add(window);
        const QSize size = area_.viewport()->size();
        const int high = placement == Placement::ThreeQuarters ? size.height() * 3 / 4 : size.height() * 2 / 3;
        sub->resize(QSize(size.width() * 3 / 4, high).expandedTo(sub->minimumSizeHint()));
        return;
    }
    }
}

void ChildWindows::leaveCloseKeyToMenu(QMdiSubWindow* sub)
{
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_W);
    if (QMenu* menu = sub->systemMenu()) {
        for (QAction* action : menu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(closeKey) > 0) {
                action->setShortcuts(keys);
            }
        }
    }
}

} // namespace pursekin
