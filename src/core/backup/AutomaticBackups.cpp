// SPDX-License-Identifier: MIT
// The backups Pursekin makes by itself: before the day's first change, before an import and before a restore.
#include "backup/Backup.h"

#include "budget/AppContext.h"
#include "change/ChangePath.h"
#include "storage/FileOps.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace pursekin {

namespace {

/// The day a failed automatic backup was last said, kept so that a restart the same day does not say it again. It
/// lies in the data folder itself rather than in Backups, which may be the very thing that fails.
constexpr std::string_view FailureSaidFile = "backup-failure-said.txt";

bool failureSaidOn(AppContext& app, Date day)
{
    const std::filesystem::path file = app.dataDir / std::string(FailureSaidFile);
    std::string ignored;
    const std::optional<std::string> text = app.files.exists(file) ? app.files.readAll(file, ignored) : std::nullopt;
    if (!text) {
        return false;
    }
    const std::string_view line = std::string_view(*text).substr(0, text->find_first_of("\r\n"));
    return parseIsoDate(line) == day;
}

void rememberFailureSaid(AppContext& app, Date day)
{
    // A day that cannot be kept means no more than the failure being said again after a restart.
    std::string ignored;
    writeFileAtomically(app.files, app.dataDir / std::string(FailureSaidFile), isoDate(day) + "\n", ignored);
}

} // namespace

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
    if (failureSaidOn(app, app.today())) {
        return false;
    }
    rememberFailureSaid(app, app.today());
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
