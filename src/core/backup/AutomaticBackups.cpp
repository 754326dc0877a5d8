// SPDX-License-Identifier: MIT
// The backups Pursekin makes by itself: before the day's first change, before an import and before a restore.
#include "backup/Backup.h"

#include "budget/AppContext.h"
#include "change/ChangePath.h"

#include <algorithm>
#include <vector>

namespace pursekin {

bool backupBeforeChangeIfDue(AppContext& app)
{
    if (!app.automaticBackups || app.backupAttempted == app.today()) {
        return true;
    }
    app.backupAttempted = app.today();
    const std::vector<BackupName> names = backupNames(backupFolder(app.dataDir));
    if (std::any_of(names.begin(), names.end(), [&app](const BackupName& n) { return n.date == app.today(); })) {
        return true;
    }
    const BackupOutcome outcome = makeBackup(app, BackupReason::Daily);
    if (outcome.ok()) {
        return true;
    }
    app.prompt.show(outcome.message + "\n\nYour change is saved all the same; Pursekin tries again tomorrow, or "
                                      "use File > Back Up Now.",
                    "", PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

void enableAutomaticBackups(AppContext& app)
{
    app.automaticBackups = true;
    app.changes->beforeWrite([&app] { backupBeforeChangeIfDue(app); });
}

void backupBefore(AppContext& app, BackupReason reason)
{
    if (!app.automaticBackups) {
        return;
    }
    const BackupOutcome outcome = makeBackup(app, reason);
    if (!outcome.ok()) {
        app.prompt.show(outcome.message + "\n\nPursekin goes on without it.", "", PromptButtons::Ok,
                        PromptIcon::Warning);
    }
}

} // namespace pursekin
