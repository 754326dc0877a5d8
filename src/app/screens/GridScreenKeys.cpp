// SPDX-License-Identifier: MIT
// The grid screens from the keyboard: the grid is one Tab stop after the add strip; on its current row Return or
// F2 opens the edit overlay and Delete asks to delete, as a click on the row or its delete picture does; Escape in
// the overlay ends the edit as leaving it does, and Return there saves the change.
#include "screens/GridScreen.h"

#include "screens/GridTable.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

namespace pursekin {

bool GridScreen::gridKeyPressed(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        actOnCurrentRow(RowAction::Edit);
        return true;
    case Qt::Key_Delete:
        actOnCurrentRow(RowAction::Delete);
        return true;
    case Qt::Key_Escape:
        if (editRow_ < 0) {
            return false;
        }
        leaveEditByKey();
        return true;
    default:
        return false;
    }
}

bool GridScreen::overlayKeyPressed(const QKeyEvent& key)
{
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    switch (key.key()) {
    case Qt::Key_Escape:
        leaveEditByKey();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        saveEditByKey();
        return true;
    default:
        return false;
    }
}

void GridScreen::saveEditByKey()
{
    const int row = editRow_;
    if (row < 0 || closing_) {
        return;
    }
    if (row < fg_->rowCount() && editChanged(row)) {
        const QScopedValueRollback closing(closing_, true);
        // A refused change keeps the overlay open with what was typed; the screen has said why.
        if (!saveEdit(row)) {
            return;
        }
        endEdit();
        fillGrid();
    } else {
        endEdit();
    }
    if (fg_->rowCount() > 0) {
        fg_->setCurrentCell(std::min(row, fg_->rowCount() - 1), std::max(0, fg_->firstVisibleColumn()));
    }
    fg_->setFocus(Qt::OtherFocusReason);
}

void GridScreen::actOnCurrentRow(RowAction action)
{
    if (!gridClicksAllowed() || !closeEdit()) {
        return;
    }
    const int row = fg_->currentRow();
    if (row < 0) {
        return;
    }
    if (action == RowAction::Delete) {
        deleteRow(row);
        return;
    }
    beginEdit(row);
    for (const OverlayControl& overlay : overlayControls()) {
        if (overlay.control->isEnabled()) {
            overlay.control->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(overlay.control)) {
                edit->selectAll();
            }
            break;
        }
    }
}

void GridScreen::leaveEditByKey()
{
    const int row = editRow_;
    if (!closeEdit()) {
        return;
    }
    if (row >= 0 && fg_->rowCount() > 0) {
        fg_->setCurrentCell(std::min(row, fg_->rowCount() - 1), std::max(0, fg_->firstVisibleColumn()));
    }
    fg_->setFocus(Qt::OtherFocusReason);
}

void GridScreen::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A command that opens or raises the screen gives it the focus as a Tab would; the keys then go to the add
    // strip's first field, where a screen reader starts, its text selected so that typing replaces it. Any other
    // focus (a click on the background, the window raised again with an edit open) stays where it is.
    if (event->reason() != Qt::TabFocusReason || !firstField_ || editRow_ >= 0) {
        return;
    }
    firstField_->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(firstField_)) {
        edit->selectAll();
    }
}

void GridScreen::orderTabStops()
{
    // The add strip's fields and its Add button (in the order the screen made them), the grid, the overlay over
    // its row, the month selector, the headings, then the screen's other picture buttons.
    std::vector<QWidget*> order;
    for (QObject* child : frame2_->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !qobject_cast<ClickableLabel*>(widget) && widget->focusPolicy() != Qt::NoFocus) {
            order.push_back(widget);
        }
    }
    order.push_back(fg_);
    for (const OverlayControl& overlay : overlayControls()) {
        order.push_back(overlay.control);
    }
    order.push_back(monthYear_);
    order.insert(order.end(), labels_.begin(), labels_.end());
    for (QObject* child : children()) {
        if (auto* button = qobject_cast<ClickableLabel*>(child)) {
            order.push_back(button);
        }
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    firstField_ = order.front();
}

} // namespace pursekin
