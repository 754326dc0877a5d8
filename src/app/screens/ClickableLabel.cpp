// SPDX-License-Identifier: MIT
#include "screens/ClickableLabel.h"

#include <QMouseEvent>

namespace pursekin {

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

} // namespace pursekin
