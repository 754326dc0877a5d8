// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace pursekin {

/// Looks like a label and works as a button: the column headings and the printable picture. A click, and Space or
/// Return while it has the focus, report clicked(); the Tab key reaches it (a mouse click does not move the focus,
/// as on a label) and the focus shows as a dotted frame. A text too wide for it ends in an ellipsis.
class ClickableLabel : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }
    /// A picture shown centred instead of the text.
    void setPixmap(const QPixmap& picture);
    QPixmap pixmap() const { return picture_; }
    /// Whether the text is shortened to fit.
    bool isElided() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    QPixmap picture_;
};

} // namespace pursekin
