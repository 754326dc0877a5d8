// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace pursekin {

class Main;

/// Edit > "History…": every step Undo can take back, newest first, with when it was made and what it changed;
/// "Undo to Here" takes back every step made after the chosen one, as one step of its own.
class fHistory : public QWidget
{
    Q_OBJECT
public:
    explicit fHistory(Main& main, QWidget* parent = nullptr);

    /// Lists the steps again, keeping the chosen one chosen.
    void fill();
    QTreeWidget* list() const { return list_; }
    void undoToChosen();

private:
    Main& main_;
    QTreeWidget* list_;
    QPushButton* undoToHere_;
};

} // namespace pursekin
