// SPDX-License-Identifier: MIT
#include "screens/ClickableLabel.h"

#include <QKeyEvent>
#include <QPainter>

namespace pursekin {

// Tab focus only: the Tab key reaches it, while a mouse click leaves the focus where it was.
ClickableLabel::ClickableLabel(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void ClickableLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

// The size hint follows the picture's size, so the layout is told to ask again before the repaint.
void ClickableLabel::setPixmap(const QPixmap& picture)
{
    picture_ = picture;
    updateGeometry();
    update();
}

// With a picture nothing is elided. Otherwise the full text's width is compared with the contents
// width, the same width paintEvent elides to.
bool ClickableLabel::isElided() const
{
    return picture_.isNull() && fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize ClickableLabel::sizeHint() const
{
    if (!picture_.isNull()) {
        return picture_.deviceIndependentSize().toSize();
    }
    const QFontMetrics metrics = fontMetrics();
    // A small margin around the text: text 60 px wide in a 16 px high font gives 64 × 18.
    return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 2};
}

void ClickableLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    if (!picture_.isNull()) {
        const QSize size = picture_.deviceIndependentSize().toSize();
        // Centred in the contents: an area of (0, 0, 100, 20) has its centre at (49, 9), so a 16 ×
        // 16 picture starts at (41, 1).
        painter.drawPixmap(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size), picture_);
    } else {
        // The Disabled colour group greys the text while the label is disabled.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(area, static_cast<int>(alignment_),
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
    // The dotted frame is drawn over the picture or the text alike. It is pulled in one pixel on
    // the right and bottom so that those lines fall inside the widget.
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ClickableLabel::keyPressEvent(QKeyEvent* event)
{
    // Space works as on every button; Return and Enter too, as on the links of a page.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    // Every other key, Space included, goes to the button's own handling.
    QAbstractButton::keyPressEvent(event);
}

} // namespace pursekin
