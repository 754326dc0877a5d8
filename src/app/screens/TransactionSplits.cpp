// SPDX-License-Identifier: MIT
// Split payments on the expense and income screens: the Split… command, the mark of a part in the list, and a
// part's deletion and amount kept to the whole split.
#include "screens/TransactionScreen.h"

#include "budget/AppContext.h"
#include "budget/Splits.h"
#include "budget/cSplit.h"
#include "screens/GridTable.h"
#include "screens/fSplit.h"
#include "shell/Ui.h"

#include <QAction>

namespace pursekin {

void TransactionScreen::addSplitCommand(bool expense)
{
    auto* split = new QAction("&Split\u2026", this);
    split->setObjectName("actSplit");
    split->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    split->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(split, &QAction::triggered, this, [this, expense] { splitChosen(expense); });
    addAction(split);
    grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid()->addAction(split);
}

void TransactionScreen::splitChosen(bool expense)
{
    const int row = grid()->currentRow();
    if (!gridClicksAllowed() || !closeEdit()) {
        return;
    }
    const QString noun = expense ? "Expense" : "Income";
    if (row < 0) {
        ask("Choose the " + noun.toLower() + " to split in the list first.", "Split " + noun, PromptButtons::Ok,
            PromptIcon::Information);
        return;
    }
    auto* dialog = new fSplit(app(), expense, rowId(row), this);
    if (!dialog->ready()) {
        delete dialog;
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] { fillGrid(); });
    // The keys go back to the list the split was chosen in.
    connect(dialog, &QDialog::finished, this, [this] {
        window()->activateWindow();
        grid()->setFocus(Qt::OtherFocusReason);
    });
    dialog->open();
}

void TransactionScreen::takeSplitMarks(bool expense)
{
    splitMarks_.clear();
    if (!app().gSplit) {
        return;
    }
    // One walk of the split table marks every part on display.
    for (const SplitRow& part : app().gSplit->Rows()) {
        if (part.expense == expense) {
            splitMarks_[part.recordId] = qs(splitMark({part.splitId, expense, part.whole, part.description, {}}));
        }
    }
}

void TransactionScreen::markSplitPart(GridCell& cell, const RecordView& records) const
{
    if (splitMarks_.empty()) {
        return;
    }
    if (const auto it = splitMarks_.find(static_cast<std::int32_t>(records.GetInt("ID"))); it != splitMarks_.end()) {
        cell.setData(Qt::ToolTipRole, it->second);
        cell.setData(Qt::AccessibleDescriptionRole, it->second);
    }
}

bool TransactionScreen::deletedAsSplit(int row, bool expense)
{
    const std::optional<SplitInfo> split = splitOf(app(), expense, rowId(row));
    if (!split) {
        return false;
    }
    // A part alone would leave the others not adding up to what was paid.
    if (ask(QString("This ") + (expense ? "expense" : "income") + " is part of \u201C" + qs(split->description) +
                "\u201D " + qs(split->whole.format()) + ", split into " + QString::number(split->recordIds.size()) +
                " parts. Would you like to delete the whole split?",
            "Delete Split", PromptButtons::YesNo, PromptIcon::Question) == PromptAnswer::Yes) {
        if (const Done deleted = deleteSplit(app(), split->splitId); !deleted) {
            ask(qs(deleted.message()), {}, PromptButtons::Ok, PromptIcon::Critical);
        }
        fillGrid();
    }
    return true;
}

bool TransactionScreen::refusedAsSplitPart(std::int32_t id, bool expense, bool amountChanged)
{
    if (!amountChanged || !splitOf(app(), expense, id)) {
        return false;
    }
    // Its parts must keep adding up to what was paid.
    ask(QString("This ") + (expense ? "expense" : "income") +
            " is part of a split: change its amount with Split\u2026 (Ctrl+T).",
        "Validation Error", PromptButtons::Ok, PromptIcon::Warning);
    return true;
}

} // namespace pursekin
