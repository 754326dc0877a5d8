// SPDX-License-Identifier: MIT
#include "screens/fDueItems.h"

#include "budget/AppContext.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "common/Calendar.h"
#include "shell/FaultBoundary.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace pursekin {

namespace {

// Each list item keeps its index into rows_ in column 0 under this role, which is how ticks, the
// chosen row and the buttons find the DueRow behind an item.
constexpr int RowRole = Qt::UserRole;

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Wraps the text in curly double quotes, so that descriptions read as names inside the reason
// sentence.
QString quoted(const std::string& text)
{
    return QString::fromUtf8("\u201C") + q(text) + QString::fromUtf8("\u201D");
}

} // namespace

// Builds the list, the reason and money-ahead labels, the three buttons and the start-up switch,
// then subscribes to changes, so that every post, skip or budget line refills the list through
// fill().
fDueItems::fDueItems(AppContext& app, QWidget* parent)
    : QWidget(parent), app_(app), list_(new QTreeWidget), reason_(new QLabel), ahead_(new QLabel),
      addToBudget_(new QPushButton("&Add to That Month's Budget")), skip_(new QPushButton("S&kip")),
      post_(new QPushButton("&Post Ticked")),
      showAtStart_(new QCheckBox("&Show this list at start-up when something is due"))
{
    setObjectName("fDueItems");
    setWindowTitle("Due Items");
    auto* caption = new QLabel("Recurring expenses and income not yet posted: what is due up to today is ticked, the "
                               "next 14 days are listed unticked. Space ticks the chosen row; Post Ticked adds the "
                               "ticked rows as one change that Undo takes back.");
    caption->setObjectName("lblDueCaption");
    caption->setWordWrap(true);
    list_->setObjectName("lstDue");
    list_->setAccessibleName("Due recurring items, ticked to post");
    list_->setColumnCount(5);
    list_->setHeaderLabels({"Date", "Description", "Category", "Amount", "Note"});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(true);
    reason_->setObjectName("lblDueReason");
    reason_->setAccessibleName("About the chosen row");
    reason_->setWordWrap(true);
    ahead_->setObjectName("lblMoneyAhead");
    ahead_->setAccessibleName("Still to come this month");
    addToBudget_->setObjectName("cmdAddToBudget");
    addToBudget_->setAccessibleName("Add the chosen row's category to that month's budget");
    addToBudget_->setToolTip("Adds the category to the budget of the row's month, so that the expense can be posted");
    skip_->setObjectName("cmdSkipDue");
    skip_->setAccessibleName("Skip the chosen row and its item's earlier rows without posting them");
    skip_->setToolTip("Passes over the chosen occurrence, and its item's earlier ones still due, without posting them");
    post_->setObjectName("cmdPostDue");
    post_->setAccessibleName("Post the ticked rows");
    post_->setToolTip("Adds the ticked rows as expenses and income, as one change");
    showAtStart_->setObjectName("chkShowDueAtStart");
    showAtStart_->setAccessibleName("Show this list at start-up when something is due");
    // Writes the setting when the user turns the box; if saving fails, showSwitch puts the box
    // back to the stored value so it never shows a state that was not kept.
    connect(showAtStart_, &QCheckBox::toggled, this, [this](bool on) {
        runGuarded(app_.prompt, [&] {
            if (const Done set = setShowDueAtStart(app_, on); !set) {
                app_.prompt.show(set.message(), "", PromptButtons::Ok, PromptIcon::Warning);
                showSwitch();
            }
        });
    });
    connect(post_, &QPushButton::clicked, this, &fDueItems::postTicked);
    connect(addToBudget_, &QPushButton::clicked, this, &fDueItems::addToBudget);
    connect(skip_, &QPushButton::clicked, this, &fDueItems::skipChosen);
    // Every move of the current row rewrites the reason text and which of Add to Budget and Skip
    // are enabled.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { chosenChanged(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(list_, 1);
    layout->addWidget(reason_);
    layout->addWidget(ahead_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showAtStart_);
    buttons->addStretch();
    buttons->addWidget(addToBudget_);
    buttons->addWidget(skip_);
    buttons->addWidget(post_);
    layout->addLayout(buttons);
    setFocusProxy(list_);
    // At once: a change made here (a post, a budget line) shows before the action that made it goes on.
    changes_ = ChangeSubscription(*app_.changes, [this] {
        showSwitch();
        fill();
    });
    showSwitch();
    fill();
}

void fDueItems::showSwitch()
{
    // The switch is a setting like any other: Undo, Redo or a restore may turn it while the list is open.
    const QSignalBlocker quiet(showAtStart_);
    // With signals blocked, setting the box here fires no toggled, so reading the setting never
    // writes it back.
    showAtStart_->setChecked(showDueAtStart(app_));
}

// Rebuilds the rows from dueItems for today, keeping the user's ticks and the current row
// position, then refreshes the money-ahead line and the buttons.
void fDueItems::fill()
{
    AppContext& app = app_;
    // The user's ticks stay with their rows; a row whose flag went away (its budget line added) is ticked anew.
    std::map<std::tuple<std::int32_t, std::int32_t, bool>, bool> ticks;
    // Ticks are read from the widgets before the clear, while rows_ still matches the items; a row
    // whose unbudgeted flag changed gets a new key and so takes its fresh default tick.
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        const DueRow& row = rows_[static_cast<std::size_t>(item->data(0, RowRole).toInt())];
        ticks[{row.itemId, row.date.serial(), row.unbudgeted}] = item->checkState(0) == Qt::Checked;
    }
    // The position, not the row, is kept and clamped after the refill: with 5 chosen and 3 rows
    // left the last row (2) is chosen; with none chosen (-1) the first row is.
    const int chosen = list_->currentIndex().row();
    list_->clear();
    rows_.clear();
    MoneyAhead ahead;
    // runGuarded reports a failure to the user and returns false; rows_ is then emptied so the
    // list shows nothing rather than a part, and ahead keeps its default.
    const bool filled = runGuarded(app.prompt, [&] {
        rows_ = dueItems(app, app.today());
        ahead = moneyAhead(app, static_cast<int>(app.today().month()), app.today().year());
    });
    if (!filled) {
        rows_.clear();
    }
    const auto descriptions = app.gCategory->DescriptionsById();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        DueRow& row = rows_[i];
        if (const auto it = ticks.find({row.itemId, row.date.serial(), row.unbudgeted}); it != ticks.end()) {
            row.ticked = it->second;
        }
        QString note;
        // Only one note shows, in this order: probably recorded before unbudgeted before coming.
        if (row.probablyRecorded()) {
            note = "Probably recorded already";
        } else if (row.unbudgeted) {
            note = "Not in that month's budget";
        } else if (row.upcoming) {
            note = "Coming";
        }
        // Income rows have no category, so the column reads Income for them.
        const QString category = row.expense ? q(describeCategory(descriptions, row.catId)) : QString("Income");
        auto* item = new QTreeWidgetItem(
            list_, {q(row.date.format()), q(row.description), category, q(row.amount.format(2)), note});
        item->setData(0, RowRole, static_cast<int>(i));
        // Making items checkable lets Space and clicks tick them; the tick is read back from the
        // widget, not from rows_, until posting.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Date, Category and Amount fit their contents; Description keeps its width and Note, the last
    // section, stretches.
    for (int column : {0, 2, 3}) {
        list_->resizeColumnToContents(column);
    }
    if (list_->topLevelItemCount() > 0) {
        list_->setCurrentItem(list_->topLevelItem(std::clamp(chosen, 0, list_->topLevelItemCount() - 1)));
    }
    ahead_->setText("Still to come this month from recurring items: expenses " + q(ahead.expenses.format(2)) +
                    ", income " + q(ahead.income.format(2)) + ".");
    post_->setEnabled(!rows_.empty());
    // Called directly because an empty list sets no current item, so no currentItemChanged signal
    // would update the reason and buttons.
    chosenChanged();
}

void fDueItems::chosenChanged()
{
    const QTreeWidgetItem* item = list_->currentItem();
    if (!item) {
        // "Nothing is due." shows only when there are no rows; with rows but none chosen the
        // reason is blank.
        reason_->setText(rows_.empty() ? "Nothing is due." : QString());
        addToBudget_->setEnabled(false);
        skip_->setEnabled(false);
        return;
    }
    const DueRow& row = rows_[static_cast<std::size_t>(item->data(0, RowRole).toInt())];
    AppContext& app = app_;
    QString text;
    if (row.probablyRecorded()) {
        bool found = false;
        // Loading the recorded record into the shared gExpense or gIncome object gives its
        // description and date; if the load fails the plain sentence below is used.
        if (row.expense && app.gExpense->Load(*row.recordedAs)) {
            text = "Probably recorded already as the expense " + quoted(app.gExpense->TrxDesc()) + " of " +
                   q(app.gExpense->TrxDate().format()) + ", so it is not ticked.";
            found = true;
        } else if (!row.expense && app.gIncome->Load(*row.recordedAs)) {
            text = "Probably recorded already as the income " + quoted(app.gIncome->IncDesc()) + " of " +
                   q(app.gIncome->IncDate().format()) + ", so it is not ticked.";
            found = true;
        }
        if (!found) {
            text = "Probably recorded already, so it is not ticked.";
        }
    } else if (row.unbudgeted) {
        text = "The category has no line in the budget of " +
               q(MonthName(static_cast<int>(row.date.month())) + " " + std::to_string(row.date.year())) +
               ": add it to that month's budget to post this expense.";
    } else if (row.upcoming) {
        text = "Coming on " + q(row.date.format()) + "; tick it to post it now.";
    }
    reason_->setText(text);
    // Add to Budget serves only unbudgeted rows, and a row probably recorded already cannot be
    // skipped.
    addToBudget_->setEnabled(row.unbudgeted);
    skip_->setEnabled(!row.probablyRecorded());
}

// Copies the ticks from the widgets into rows_, posts the ticked rows as one change, and reports a
// failure or any rows left unticked; the refill comes through the change subscription.
void fDueItems::postTicked()
{
    AppContext& app = app_;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        rows_[static_cast<std::size_t>(item->data(0, RowRole).toInt())].ticked = item->checkState(0) == Qt::Checked;
    }
    PostOutcome outcome;
    if (!runGuarded(app.prompt, [&] { outcome = postDueItems(app, rows_); })) {
        return;
    }
    // A failed post shows its message; otherwise leftDue drives the wording, as 1 giving "1 row
    // was" and 3 giving "3 rows were".
    if (!outcome.done) {
        app.prompt.show(outcome.message, "", PromptButtons::Ok, PromptIcon::Warning);
    } else if (outcome.leftDue > 0) {
        // Rows left unticked are never passed over without a word: they stay on the list until posted or skipped.
        app.prompt.show(std::to_string(outcome.leftDue) + (outcome.leftDue == 1 ? " row was" : " rows were") +
                            " left unticked and stay due: post them when you can, or choose Skip to pass over them.",
                        "", PromptButtons::Ok, PromptIcon::Information);
    }
}

// Asks before skipping the chosen row together with its item's earlier rows still due, then skips
// them as one change that Undo reverses.
void fDueItems::skipChosen()
{
    const QTreeWidgetItem* item = list_->currentItem();
    if (!item) {
        return;
    }
    // A copy, not a reference: the skip's change refills rows_ through the subscription while row
    // is still in use.
    const DueRow row = rows_[static_cast<std::size_t>(item->data(0, RowRole).toInt())];
    AppContext& app = app_;
    // The count shapes the question: 1 gives "this row", 2 gives "this row and the 1 earlier one
    // of …", 3 gives "the 2 earlier ones".
    const std::size_t count = skippedWith(rows_, row);
    const std::string what = count > 1 ? "this row and the " + std::to_string(count - 1) + " earlier " +
                                             (count == 2 ? "one" : "ones") + " of " + row.description + " still due"
                                       : "this row";
    // Any answer but Yes leaves everything as it was.
    if (app.prompt.show("Skip " + what + " without posting? Undo brings " + (count > 1 ? "them" : "it") + " back.",
                        "Skip", PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    runGuarded(app.prompt, [&] {
        if (const Done skipped = skipDueItems(app, row); !skipped) {
            app.prompt.show("Nothing was skipped: " + skipped.message(), "", PromptButtons::Ok, PromptIcon::Warning);
        }
    });
}

// Adds the chosen row's category to the budget of the month of its date; the refill that follows
// clears the row's unbudgeted flag, and the row takes a fresh tick.
void fDueItems::addToBudget()
{
    const QTreeWidgetItem* item = list_->currentItem();
    if (!item) {
        return;
    }
    const DueRow row = rows_[static_cast<std::size_t>(item->data(0, RowRole).toInt())];
    AppContext& app = app_;
    runGuarded(app.prompt, [&] {
        if (const Done added = addToMonthBudget(app, row.date, row.catId); !added) {
            app.prompt.show("The budget line was not saved: " + added.message(), "", PromptButtons::Ok,
                            PromptIcon::Warning);
        }
    });
}

// True only when the setting is on and at least one row is due; the && skips building the due list
// when the setting is off.
bool dueItemsToShowAtStart(AppContext& app)
{
    return showDueAtStart(app) && dueCount(dueItems(app, app.today())) > 0;
}

} // namespace pursekin
