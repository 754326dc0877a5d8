// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#ifndef Q_MOC_RUN
#include "change/ChangeSubscription.h"
#endif

class QPushButton;
class QTreeWidget;

namespace pursekin {

class AppContext;

/// Edit > "History…": every step Undo can take back, newest first, with when it was made and what it changed;
/// "Undo to Here" takes back every step made after the chosen one, as one step of its own.
class fHistory : public QWidget
{
    Q_OBJECT
public:
    explicit fHistory(AppContext& app, QWidget* parent = nullptr);

    /// Lists the steps again, keeping the chosen one chosen.
    void fill();
    QTreeWidget* list() const { return list_; }
    void undoToChosen();

private:
    AppContext& app_;
    QTreeWidget* list_;
    QPushButton* undoToHere_;
    ChangeSubscription changes_;
};

} // namespace pursekin
