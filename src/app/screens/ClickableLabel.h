// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace pursekin {

/// A label that reports a click (mouse button released over it): the heading labels and the printable picture.
class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace pursekin
