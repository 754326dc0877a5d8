// SPDX-License-Identifier: MIT
// The grid screen's edit overlay: laying it over a row, and ending the edit as leaving it does.
#include "screens/GridScreen.h"

#include "screens/GridTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

namespace pursekin {

void GridScreen::styleOverlay()
{
    for (const OverlayControl& overlay : overlayControls()) {
        overlay.control->setFont(settingsFont());
        QPalette p = overlay.control->palette();
        p.setColor(QPalette::Base, overlayColor());
        p.setColor(QPalette::Button, overlayColor());
        // Display-only overlay controls stay readable on the yellow.
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(40, 40, 40));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(40, 40, 40));
        overlay.control->setPalette(p);
        overlay.control->setAutoFillBackground(true);
        overlay.control->hide();
        overlay.control->setProperty("pursekinOverlay", true);
        overlay.control->installEventFilter(this);
    }
}

bool GridScreen::closeEdit()
{
    if (editRow_ < 0) {
        return true;
    }
    if (closing_) {
        return false;
    }
    // A fault in the question or the save must not leave every later edit unable to close.
    const QScopedValueRollback closing(closing_, true);
    bool ended = true;
    const int row = editRow_;
    if (row < fg_->rowCount() && editChanged(row)) {
        const PromptAnswer answer = ask("Would you like to save your changes to " + editDescription(row) + "?",
                                        "Save Changes", PromptButtons::YesNoCancel, PromptIcon::Question);
        if (answer == PromptAnswer::Yes) {
            if (saveEdit(row)) {
                endEdit();
                fillGrid();
            } else {
                ended = false;
            }
        } else if (answer == PromptAnswer::No) {
            endEdit();
        } else {
            ended = false;
            fg_->setCurrentCell(row, 0);
        }
    } else {
        endEdit();
    }
    return ended;
}

void GridScreen::endEdit()
{
    const std::vector<OverlayControl> overlays = overlayControls();
    // Hidden, an overlay control would pass the focus on along the Tab order, into a control whose focus ends edits.
    if (std::any_of(overlays.begin(), overlays.end(), [](const OverlayControl& o) { return o.control->hasFocus(); })) {
        fg_->setFocus(Qt::OtherFocusReason);
    }
    for (const OverlayControl& overlay : overlays) {
        overlay.control->hide();
    }
    editRow_ = -1;
}

void GridScreen::beginEdit(int row)
{
    const auto busy = markBusy();
    editRow_ = row;
    editId_ = rowId(row);
    layOverlay();
}

void GridScreen::layOverlay()
{
    if (editRow_ < 0 || editRow_ >= fg_->rowCount()) {
        return;
    }
    const auto busy = markBusy();
    for (const OverlayControl& overlay : overlayControls()) {
        const QRect cell = fg_->visualRect(fg_->model()->index(editRow_, overlay.column));
        const QPoint topLeft = fg_->viewport()->mapTo(this, cell.topLeft());
        const QString text = cellText(editRow_, overlay.column);
        if (auto* combo = qobject_cast<QComboBox*>(overlay.control)) {
            int entry = combo->findText(text, Qt::MatchExactly);
            if (entry < 0 && !text.isEmpty()) {
                // The record's own value, even one the list does not offer (a category the month has not
                // budgeted): a blank would read as "no category" and could not be saved unchanged.
                combo->addItem(text);
                entry = combo->count() - 1;
            }
            if (entry >= 0) {
                combo->setCurrentIndex(entry);
            }
            // As high as the row, so that it covers no part of the row below.
            combo->setGeometry(QRect(topLeft, cell.size()));
        } else {
            if (auto* edit = qobject_cast<QLineEdit*>(overlay.control)) {
                edit->setText(text);
            }
            overlay.control->setGeometry(QRect(topLeft, cell.size()));
        }
        overlay.control->show();
        overlay.control->raise();
    }
}

void GridScreen::layOverlayKeepingTyped()
{
    struct Typed
    {
        QString text;
        int entry = -1;
    };
    const std::vector<OverlayControl> overlay = overlayControls();
    std::vector<Typed> typed;
    typed.reserve(overlay.size());
    for (const OverlayControl& control : overlay) {
        if (const auto* edit = qobject_cast<QLineEdit*>(control.control)) {
            typed.push_back({edit->text(), -1});
        } else if (const auto* combo = qobject_cast<QComboBox*>(control.control)) {
            typed.push_back({{}, combo->currentIndex()});
        } else {
            typed.push_back({});
        }
    }
    layOverlay();
    if (isVisible()) {
        return;
    }
    for (std::size_t i = 0; i < overlay.size(); ++i) {
        if (auto* edit = qobject_cast<QLineEdit*>(overlay[i].control)) {
            edit->setText(typed[i].text);
        } else if (auto* combo = qobject_cast<QComboBox*>(overlay[i].control)) {
            combo->setCurrentIndex(typed[i].entry);
        }
    }
}

void GridScreen::gridMouseUp(const QPoint& pos)
{
    if (!gridClicksAllowed()) {
        return;
    }
    const bool onCell = fg_->indexAt(pos).isValid();
    if (!closeEdit() || !onCell) {
        return;
    }
    const int row = fg_->currentRow();
    if (row < 0) {
        return;
    }
    if (fg_->currentColumn() == deleteColumn()) {
        deleteRow(row);
    } else {
        beginEdit(row);
    }
}

void GridScreen::endEditOnFocus(QWidget* widget)
{
    widget->installEventFilter(this);
    widget->setProperty("pursekinEndsEdit", true);
}

QString GridScreen::cellText(int row, int column) const
{
    return fg_->cellText(row, column);
}

std::int32_t GridScreen::rowId(int row) const
{
    return cellText(row, 0).toInt();
}

} // namespace pursekin
