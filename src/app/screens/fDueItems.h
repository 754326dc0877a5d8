// SPDX-License-Identifier: MIT
#pragma once

// Qt first: moc reads this file and stumbles on C++20 standard headers before Qt has set up its own definitions.
#include <QWidget>

#include "change/ChangeSubscription.h"
#include "recurring/DueItems.h"

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace pursekin {

class AppContext;

/// Tools > "Due Items…", and the list Pursekin shows at start-up when something is due: every occurrence of a
/// recurring item not yet posted up to today, ticked, and the next 14 days unticked; an occurrence probably
/// recorded already, or an expense its month has not budgeted, unticked with the reason beside it. "Post Ticked"
/// adds the ticked rows as one change. Under the list, what recurring items still bring this month.
class fDueItems : public QWidget
{
    Q_OBJECT
public:
    explicit fDueItems(AppContext& app, QWidget* parent = nullptr);

    /// Computes the list again, keeping the user's ticks where the rows are still there.
    void fill();
    void showSwitch();
    void postTicked();
    /// Adds the chosen row's category to that month's budget.
    void addToBudget();
    /// Passes over the chosen row, and its item's earlier rows still due, without posting them (one Undo step).
    void skipChosen();
    QTreeWidget* list() const { return list_; }

private:
    void chosenChanged();

    AppContext& app_;
    std::vector<DueRow> rows_;
    QTreeWidget* list_;
    QLabel* reason_;
    QLabel* ahead_;
    QPushButton* addToBudget_;
    QPushButton* skip_;
    QPushButton* post_;
    QCheckBox* showAtStart_;
    ChangeSubscription changes_;
};

/// Whether the list shows at start-up: something is due, and the user has not switched the list off.
bool dueItemsToShowAtStart(AppContext& app);

} // namespace pursekin
