// SPDX-License-Identifier: MIT
#pragma once

#include <QTableWidget>

namespace pursekin {

/// The grid of the grid screens: one stop of the Tab key, whose current row the arrow keys move and a frame shows
/// while it has the focus (the cells themselves never show a selection).
class GridTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit GridTable(QWidget* parent = nullptr);

    /// The first column the user can see; -1 when none.
    int firstVisibleColumn() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace pursekin
