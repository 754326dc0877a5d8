// SPDX-License-Identifier: MIT
#include "screens/TransactionScreen.h"

#include "shell/Ui.h"
#include "shell/Workspace.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace pursekin {

TransactionScreen::TransactionScreen(Workspace& workspace, const QString& titleName, const QString& placeholder,
                                     int gridBottomMargin, QWidget* parent)
    : GridScreen(workspace, titleName, parent), placeholder_(placeholder), gridBottomMargin_(gridBottomMargin)
{
}

QLineEdit* TransactionScreen::textBox(QWidget* parent, const QString& name, const QString& accessibleName,
                                      Qt::Alignment alignment)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    // The caller chooses the horizontal alignment; every box is centred vertically.
    box->setAlignment(alignment | Qt::AlignVCenter);
    return box;
}

void TransactionScreen::connectAddStrip()
{
    // Both the Add click and Return in the amount box go to the screen's own `addTransaction`.
    connect(Add, &QPushButton::clicked, this, &TransactionScreen::addTransaction);
    connect(NewTrxAmt, &QLineEdit::returnPressed, this, &TransactionScreen::addTransaction);
    for (const StripField& field : addStripFields()) {
        endEditOnFocus(field.control);
    }
    endEditOnFocus(Add);
}

void TransactionScreen::showPlaceholder()
{
    NewTrxDesc->setText(placeholder_);
    NewTrxDesc->setCursorPosition(0);
}

QString TransactionScreen::editDescription(int) const
{
    // The row is ignored: the text comes from the overlay's description box, which holds the line
    // being edited.
    return TrxDesc->text();
}

void TransactionScreen::afterRows()
{
    workspace().ShowRecentActivity();
}

void TransactionScreen::periodChanged()
{
    // A new period resets the strip through the screen's override, so a half-typed entry never
    // lands in the wrong period.
    resetAddStrip();
}

void TransactionScreen::styleAddStrip()
{
    // The strip is moved down to sit directly below `shape()`, at its top plus its height; its x
    // is kept.
    frame2()->move(frame2()->x(), shape()->y() + shape()->height());
    setColors(frame2(), mainColor(), fontColor());
    const QFont font = settingsFont();
    for (const StripField& field : addStripFields()) {
        field.control->setFont(font);
    }
    NewTrxAmt->clear();
}

int TransactionScreen::stripFieldHeight() const
{
    // This follows the font `styleAddStrip` sets, so a larger settings font gives taller strip
    // fields.
    return NewTrxAmt->sizeHint().height();
}

bool TransactionScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The box is cleared only while it still shows exactly the placeholder, so a typed description
    // survives refocusing. The event is passed on in every case.
    if (watched == NewTrxDesc && event->type() == QEvent::FocusIn && NewTrxDesc->text() == placeholder_) {
        NewTrxDesc->clear();
    }
    return GridScreen::eventFilter(watched, event);
}

void TransactionScreen::resizeEvent(QResizeEvent* event)
{
    // Only the user's resizes: those of a hidden screen are its child window being maximised on opening, or set
    // aside and maximised again while another child window is the active one.
    if (isVisible()) {
        styleAddStrip();
    }
    GridScreen::resizeEvent(event);
}

void TransactionScreen::arrangeControls()
{
    // One height, measured once, serves every strip field and the Add button.
    const int fieldHeight = stripFieldHeight();
    // The returned value is the top of the strip's fields. The grid keeps `gridBottomMargin_`
    // twips free below it.
    const int fieldsTop = arrangeStripAndGrid(fieldHeight, gridBottomMargin_);
    for (const StripField& field : addStripFields()) {
        placeUnderColumn(*field.control, field.column, fieldsTop, fieldHeight);
    }
    placeAddButton(*Add, fieldsTop, fieldHeight);
    layOverlayKeepingTyped();
    layoutBannerAndLabels();
}

} // namespace pursekin
