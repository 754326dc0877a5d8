// SPDX-License-Identifier: MIT
// The main window's backup commands.
#include "shell/Main.h"

#include "backup/Backup.h"
#include "budget/AppContext.h"
#include "shell/Dialogs.h"
#include "shell/Ui.h"
#include "shell/fRestoreBackup.h"

namespace pursekin {

void Main::backUpNow()
{
    // The folder that "Yes" uses is named in the question, so the user knows where the backup will
    // go before choosing.
    const std::string here = backupFolder(app_.dataDir).string();
    const PromptAnswer where =
        app_.prompt.show("Make a backup now?\n\nYes: in the data folder's backups, " + here +
                             ".\nNo: in a folder you choose, such as a USB stick or a synced folder.",
                         "Back Up Now", PromptButtons::YesNoCancel, PromptIcon::Question);
    // This stays empty for "Yes"; only "No" fills it, with the folder the user chose.
    std::filesystem::path folder;
    if (where == PromptAnswer::Cancel) {
        return;
    }
    if (where == PromptAnswer::No) {
        const std::optional<QString> chosen = dialogs_.chooseBackupFolder(this);
        if (!chosen) {
            return;
        }
        folder = us(*chosen);
    }
    const BackupOutcome made = makeBackup(app_, BackupReason::Manual, folder);
    if (!made.ok()) {
        app_.prompt.show(made.message, "Back Up Now", PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    app_.prompt.show("The backup was made and checked: " + made.file.string() + "\n\nIt is kept until you delete it.",
                     "Back Up Now", PromptButtons::Ok, PromptIcon::Information);
}

fRestoreBackup* Main::restoreBackupDialog()
{
    // The restore dialog is given a callback that reapplies the main window's colours, fonts and
    // caption from the settings.
    auto* dialog = new fRestoreBackup(
        app_, [this] { ApplyMainWindowStyle(); }, this);
    // With delete-on-close and a non-blocking open(), the returned pointer is valid only until the
    // user closes the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace pursekin
