// SPDX-License-Identifier: MIT
#include "shell/fRestoreBackup.h"

#include "budget/AppContext.h"
#include "shell/Ui.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace pursekin {

namespace {

// The flags leave out Qt::ItemIsEditable, so rows can be selected but no cell can be typed into.
// Each item passes to the table in setItem.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// The constructor builds the folder note, the backup grid, the changes text and the buttons. It
// ends with reload(), which fills the grid and selects the newest row. `restored` is kept to run
// only after a restore succeeds.
fRestoreBackup::fRestoreBackup(AppContext& app, std::function<void()> restored, QWidget* parent)
    : QDialog(parent), app_(app), restored_(std::move(restored))
{
    setObjectName("fRestoreBackup");
    setWindowTitle("Restore Backup");
    auto* layout = new QVBoxLayout(this);
    auto* where = new QLabel("Backups in " + qs(backupFolder(app_.dataDir).string()) +
                                 ". Restoring one first backs up the budget as it is now (reason \"before restore\").",
                             this);
    where->setObjectName("lblBackupFolder");
    where->setWordWrap(true);
    layout->addWidget(where);

    list_ = new QTableWidget(0, 7, this);
    list_->setObjectName("grdBackups");
    list_->setAccessibleName("Backups, newest first");
    list_->setHorizontalHeaderLabels({"Date", "Time", "Reason", "Expenses", "Income", "Budget lines", "Last expense"});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves focus out of the grid to the next control instead of stepping through cells.
    list_->setTabKeyNavigation(false);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list_, 1);

    changes_ = new QLabel(this);
    changes_->setObjectName("lblRestoreChanges");
    changes_->setAccessibleName("What restoring the selected backup would change");
    changes_->setWordWrap(true);
    changes_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Strong focus lets a keyboard user tab to the changes text and select it, as they would a
    // field.
    changes_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(changes_);

    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton("&Restore", QDialogButtonBox::AcceptRole);
    restore_->setObjectName("cmdRestore");
    restore_->setAccessibleName("Restore the selected backup");
    QPushButton* close = buttons->addButton("&Close", QDialogButtonBox::RejectRole);
    close->setObjectName("cmdClose");
    close->setAccessibleName("Close");
    layout->addWidget(buttons);
    // Restore calls restoreSelected() rather than accept(), so the dialog stays open afterwards
    // and shows the refreshed list.
    connect(restore_, &QPushButton::clicked, this, [this] { restoreSelected(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Every selection change judges that backup again and resets the changes text and the Restore
    // button.
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { showSelected(); });
    resize(760, 420);
    reload();
}

void fRestoreBackup::reload()
{
    // backups_ is replaced as a whole, so any pointer from selected() taken before this call no
    // longer points into the list.
    backups_ = listBackups(app_);
    list_->setRowCount(static_cast<int>(backups_.size()));
    for (int row = 0; row < static_cast<int>(backups_.size()); ++row) {
        const BackupEntry& b = backups_[static_cast<std::size_t>(row)];
        // The first ten characters become Date and everything from index 11 becomes Time. The
        // character at index 10, between them, is dropped.
        const std::string when = b.name.timeText();
        list_->setItem(row, 0, cell(qs(when.substr(0, 10))));
        list_->setItem(row, 1, cell(qs(when.substr(11))));
        // An unrestorable row shows why in Reason and blanks the four count columns, so every row
        // still has all seven cells.
        if (!b.restorable()) {
            list_->setItem(row, 2, cell(b.damaged ? "damaged" : "cannot be restored"));
            for (int column = 3; column < 7; ++column) {
                list_->setItem(row, column, cell(""));
            }
            continue;
        }
        const Manifest& m = *b.manifest;
        list_->setItem(row, 2, cell(qs(reasonText(b.name.reason))));
        list_->setItem(row, 3, cell(QString::number(m.records("DataFiles/expense.txt"))));
        list_->setItem(row, 4, cell(QString::number(m.records("DataFiles/income.txt"))));
        list_->setItem(row, 5, cell(QString::number(m.records("DataFiles/budget.txt"))));
        list_->setItem(row, 6, cell(m.lastExpense ? qs(m.lastExpense->format()) : QString()));
    }
    // showSelected() is also called directly. With no backups, or when the selection does not
    // change, no selection signal updates the text.
    if (!backups_.empty()) {
        list_->selectRow(0);
    }
    showSelected();
}

const BackupEntry* fRestoreBackup::selected() const
{
    const int row = list_->currentRow();
    // The current row can stay set while the selection is cleared, so an empty selection also
    // counts as nothing selected.
    if (row < 0 || row >= static_cast<int>(backups_.size()) || list_->selectedItems().isEmpty()) {
        return nullptr;
    }
    return &backups_[static_cast<std::size_t>(row)];
}

void fRestoreBackup::showSelected()
{
    const BackupEntry* b = selected();
    // Restore is switched off first so that each early return leaves it off. Only a backup that
    // passes the fresh check turns it back on.
    restore_->setEnabled(false);
    if (!b) {
        // An empty folder gets a message. Rows with none selected get blank text.
        changes_->setText(backups_.empty() ? "There are no backups yet." : "");
        return;
    }
    if (!b->restorable()) {
        changes_->setText(qs(b->refusal()));
        return;
    }
    // Judged again as the restore will judge it: the file may have changed since the list was made.
    const BackupVerdict verdict = judgeBackup(app_, b->file);
    if (!verdict.restorable()) {
        changes_->setText(qs(verdict.refusal()));
        return;
    }
    QString text = "Restoring this backup would give:";
    // Each table difference between the backup's contents and the current budget adds one line.
    for (const TableDifference& d : restoreDifferences(app_, *verdict.contents)) {
        text += "\n" + qs(describe(d));
    }
    changes_->setText(text);
    restore_->setEnabled(true);
}

bool fRestoreBackup::restoreSelected()
{
    const BackupEntry* b = selected();
    // The same checks as showSelected() run again, since this method is public and can be called
    // without the button.
    if (!b || !b->restorable()) {
        return false;
    }
    AppContext& app = app_;
    const std::string question = "Restore the backup of " + b->name.timeText() +
                                 "?\n\nThe budget as it is now is backed up first, so this can be taken back.";
    // Any answer but Yes, closing the prompt included, cancels without touching anything.
    if (app.prompt.show(question, "Restore Backup", PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
        return false;
    }
    const RestoreOutcome outcome = restoreBackup(app, b->file);
    if (!outcome.done) {
        app.prompt.show(outcome.message, "Restore Backup", PromptButtons::Ok, PromptIcon::Warning);
        // After a failure the list is read again, because the backups on disk may differ from what
        // was listed.
        reload();
        return false;
    }
    // The callback runs before the success message so the restored state is already in place when
    // the user reads it. The reload afterwards lists the new "before restore" backup.
    restored_();
    app.prompt.show("The backup of " + b->name.timeText() + " was restored. The budget as it was is kept as a backup.",
                    "Restore Backup", PromptButtons::Ok, PromptIcon::Information);
    reload();
    return true;
}

} // namespace pursekin
