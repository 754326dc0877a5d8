// SPDX-License-Identifier: MIT
#include "screens/GridTable.h"

#include <QPainter>

namespace pursekin {

GridTable::GridTable(QWidget* parent) : QTableWidget(parent)
{
    // Tab leaves the grid; the arrow keys move between its rows.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
}

int GridTable::firstVisibleColumn() const
{
    for (int column = 0; column < columnCount(); ++column) {
        if (!isColumnHidden(column)) {
            return column;
        }
    }
    return -1;
}

void GridTable::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    const int row = currentRow();
    if (!hasFocus() || row < 0) {
        return;
    }
    QRect frame;
    for (int column = 0; column < columnCount(); ++column) {
        if (!isColumnHidden(column)) {
            frame = frame.united(visualRect(model()->index(row, column)));
        }
    }
    if (frame.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
}

void GridTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableWidget::currentChanged(current, previous);
    viewport()->update();
}

void GridTable::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    viewport()->update();
}

void GridTable::focusOutEvent(QFocusEvent* event)
{
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}

} // namespace pursekin
