// SPDX-License-Identifier: MIT
#include "shell/fHistory.h"

#include "budget/AppContext.h"
#include "change/ChangePath.h"
#include "common/Date.h"
#include "shell/RefreshAfterChanges.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace pursekin {

namespace {

// Each row keeps its step's id in column 0 under this role, so fill can find the chosen step again
// after rebuilding the list.
constexpr int StepIdRole = Qt::UserRole;

QString timeText(std::int64_t seconds)
{
    // The double modulo keeps the remainder non-negative for negative counts: -60 seconds gives
    // 86340, shown as "23:59"; 3725 gives "01:02".
    const std::int64_t ofDay = ((seconds % 86400) + 86400) % 86400;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60));
    return QString::fromLatin1(text);
}

QString dateText(std::int64_t seconds)
{
    // Subtracting the non-negative remainder first makes the division round down: -60 seconds is
    // day -1, not day 0.
    const auto days = static_cast<std::int32_t>((seconds - (((seconds % 86400) + 86400) % 86400)) / 86400);
    return QString::fromStdString(Date::fromSerial(days).format());
}

} // namespace

fHistory::fHistory(AppContext& app, QWidget* parent)
    : QWidget(parent), app_(app), list_(new QTreeWidget), undoToHere_(new QPushButton("&Undo to Here"))
{
    setObjectName("fHistory");
    setWindowTitle("History of Changes");
    auto* caption = new QLabel("Changes, newest first. Choose one and Undo to Here takes back every change made "
                               "after it, as one step that Undo can take back in turn.");
    caption->setObjectName("lblHistoryCaption");
    caption->setWordWrap(true);
    list_->setObjectName("lstHistory");
    list_->setAccessibleName("Changes, newest first");
    list_->setColumnCount(4);
    list_->setHeaderLabels({"Date", "Time", "Change", "State"});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(false);
    // Only the Change column stretches; the others are sized to their contents by fill.
    list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    undoToHere_->setObjectName("cmdUndoToHere");
    undoToHere_->setToolTip("Take back every change made after the chosen one");
    connect(undoToHere_, &QPushButton::clicked, this, &fHistory::undoToChosen);
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The newest step has nothing after it to take back.
        undoToHere_->setEnabled(item && list_->indexOfTopLevelItem(item) > 0);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(undoToHere_);
    layout->addLayout(buttons);
    // Every change, from any window, is listed once the action that made it has finished.
    changes_ = refreshAfterChanges(*this, *app_.changes, [this] { fill(); });
    // Filled once at construction; later fills come only through the subscription.
    fill();
}

void fHistory::fill()
{
    const QTreeWidgetItem* chosen = list_->currentItem();
    // Id 0 stands for nothing chosen.
    const qulonglong chosenId = chosen ? chosen->data(0, StepIdRole).toULongLong() : 0;
    list_->clear();
    const auto& entries = app_.changes->history().entries();
    QTreeWidgetItem* current = nullptr;
    // The history is walked from its end, so the newest step is the first row.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        auto* item = new QTreeWidgetItem(list_, {dateText(it->time), timeText(it->time),
                                                 QString::fromStdString(it->label), it->undone ? "Undone" : ""});
        item->setData(0, StepIdRole, QVariant::fromValue<qulonglong>(it->id));
        if (it->id == chosenId) {
            current = item;
        }
    }
    // When the chosen step is no longer listed, or nothing was chosen, the newest row is chosen.
    if (!current && list_->topLevelItemCount() > 0) {
        current = list_->topLevelItem(0);
    }
    list_->setCurrentItem(current);
    // Set here as well as in the currentItemChanged handler, which does not fire when the current
    // item stays the same after a refill.
    undoToHere_->setEnabled(current && list_->indexOfTopLevelItem(current) > 0);
    for (int column : {0, 1, 3}) {
        list_->resizeColumnToContents(column);
    }
}

// Asks the change path to take back every step after the chosen one; on failure the reason is
// shown; on success the list is refilled through the subscription once the action has finished.
void fHistory::undoToChosen()
{
    const QTreeWidgetItem* chosen = list_->currentItem();
    if (!chosen) {
        return;
    }
    AppContext& app = app_;
    if (const Done undone = app.changes->undoAfter(chosen->data(0, StepIdRole).toULongLong()); !undone) {
        app.prompt.show(undone.message(), "", PromptButtons::Ok, PromptIcon::Warning);
    }
}

} // namespace pursekin
