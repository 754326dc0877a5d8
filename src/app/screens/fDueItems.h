// SPDX-License-Identifier: MIT
#pragma once

// Qt first: moc reads this file and stumbles on C++20 standard headers before Qt has set up its own definitions.
#include <QWidget>

#include "recurring/DueItems.h"

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace pursekin {

class ChangePath;

class Main;

/// Tools > "Due Items…", and the list Pursekin shows at start-up when something is due: every occurrence of a
/// recurring item not yet posted up to today, ticked, and the next 14 days unticked; an occurrence probably
/// recorded already, or an expense its month has not budgeted, unticked with the reason beside it. "Post Ticked"
/// adds the ticked rows as one change. Under the list, what recurring items still bring this month.
class fDueItems : public QWidget
{
    Q_OBJECT
public:
    explicit fDueItems(Main& main, QWidget* parent = nullptr);
    ~fDueItems() override;

    /// Computes the list again, keeping the user's ticks where the rows are still there.
    void fill();
    void postTicked();
    /// Adds the chosen row's category to that month's budget.
    void addToBudget();
    QTreeWidget* list() const { return list_; }

private:
    void chosenChanged();

    Main& main_;
    std::vector<DueRow> rows_;
    QTreeWidget* list_;
    QLabel* reason_;
    QLabel* ahead_;
    QPushButton* addToBudget_;
    QPushButton* post_;
    QCheckBox* showAtStart_;
    int changeToken_ = 0;
    /// Held apart from the main window, which a child outlives while the main window's QObject part deletes it.
    ChangePath* changes_ = nullptr;
};

/// Opens the one Due Items window, or brings it forward.
fDueItems* openDueItems(Main& main);
/// At start-up, after the month's budget: the list, when something is due and the user has not switched it off.
void showDueItemsAtStart(Main& main);

} // namespace pursekin
