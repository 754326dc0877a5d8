// SPDX-License-Identifier: MIT
#pragma once

#include "backup/BackupArchive.h"
#include "backup/BackupName.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

class AppContext;
class FileOps;

/// The folder inside the data folder that holds the backups.
inline constexpr std::string_view BackupFolderName = "Backups";
std::filesystem::path backupFolder(const std::filesystem::path& dataDir);

/// The files a backup holds, from the data folder's DataFiles: the tables with their format files, the settings
/// file appdat.dat and the history of changes, never a save's temporary or previous copy (…_TEMP, …bk) nor any
/// other file kept there. A table whose data file was never written is held as the empty table the program reads
/// it as. Sorted by name.
std::optional<std::vector<ArchiveFile>> readFilesToBackUp(const std::filesystem::path& dataDir, FileOps& files,
                                                          std::string& error);

struct BackupOutcome
{
    enum class Status
    {
        Written,
        Unchanged, ///< the data equals the newest backup's, so none was written
        Failed     ///< nothing was added and nothing deleted; `message` says why
    };
    Status status = Status::Failed;
    std::filesystem::path file; ///< the backup written, or the newest one when unchanged
    std::string message;
    /// Old backups that rotation could not delete (the new backup is made all the same).
    std::vector<std::string> rotationProblems;
    bool ok() const { return status != Status::Failed; }
};

/// Writes a backup of the data folder: packed, written to a temporary name, synced, read back and checked (each
/// file's checksum and each table loaded with the table loader), and only then renamed into place. One that
/// fails the check is deleted and never counts. In the data folder's Backups folder (`folder` empty), an
/// automatic backup equal to the newest one is not written again, and a new one is followed by rotation; a
/// backup to another folder, or one made by hand, is always written and never rotated.
BackupOutcome makeBackup(AppContext& app, BackupReason reason, const std::filesystem::path& folder = {});

/// A backup read and checked through.
struct BackupContents
{
    Manifest manifest;
    std::vector<ArchiveFile> files; ///< the manifest left out
};

/// Reads the backup and checks every file against the manifest as it is unpacked, each no further than its stated
/// size (see unpackArchive); with `loadTables`, also loads each table the manifest counts and compares its records.
/// Nothing, with what is wrong in `error`, for a damaged backup.
std::optional<BackupContents> readBackup(FileOps& files, const std::filesystem::path& file, std::string& error,
                                         bool loadTables = true);

/// Whether a backup can be restored into the budget as it is now, and why not. The listings (the restore window's
/// and --list-backups) and the restore ask this one question, so that a backup listed as sound is one a restore
/// takes, and one listed as not is refused by the restore for the same reason.
struct BackupVerdict
{
    std::optional<BackupContents> contents; ///< the backup read through, when it can be restored
    /// Not whole, or not as its manifest says; otherwise whole but not one this budget can take back (a table or the
    /// settings missing, a table whose fields differ from this Pursekin's, a file outside the budget's folder).
    bool damaged = false;
    std::string problem; ///< why it cannot be restored; empty when it can
    bool restorable() const { return contents.has_value(); }
    /// What a person reads: "This backup is damaged and cannot be restored: …".
    std::string refusal() const;
};

/// Reads the backup through (every checksum, every table loaded and counted) and checks that a restore would put
/// every part of it in place: each table with its format, and the settings.
BackupVerdict judgeBackup(AppContext& app, const std::filesystem::path& file);

struct BackupEntry
{
    std::filesystem::path file;
    BackupName name;
    std::optional<Manifest> manifest; ///< nothing when it cannot be restored
    bool damaged = false;             ///< as BackupVerdict::damaged
    std::string problem;              ///< why it cannot be restored; empty when it can
    bool restorable() const { return manifest.has_value(); }
    std::string refusal() const;
};

/// The backups in the data folder's Backups folder, newest first, each judged as a restore would judge it.
std::vector<BackupEntry> listBackups(AppContext& app);
/// The names of the backups in `folder` (no file opened), oldest first.
std::vector<BackupName> backupNames(const std::filesystem::path& folder);

/// What restoring a backup would do to one table.
struct TableDifference
{
    std::string label; ///< "expenses", "income", "budget lines", "categories"
    long long backupRecords = 0;
    long long currentRecords = 0;
    long long more = 0;  ///< records the backup has that the table now lacks
    long long fewer = 0; ///< records the table now has that the backup lacks
};
std::vector<TableDifference> restoreDifferences(AppContext& app, const BackupContents& backup);
/// One line a person reads: "expenses: 12 (3 more, 1 fewer than now)".
std::string describe(const TableDifference& difference);

struct RestoreOutcome
{
    bool done = false;
    std::string message; ///< what failed and that the data is as it was; empty when done
    std::filesystem::path beforeRestore;
};

/// Restores a backup: judges it (judgeBackup), makes a "before restore" backup, then puts the tables' records back
/// through the change path as one step that Undo takes back, with the settings file when it differs; the history
/// is never put back. When anything fails the data is as it was.
RestoreOutcome restoreBackup(AppContext& app, const std::filesystem::path& file);

/// The automatic backup before the first change of each calendar day, made once per day at most (a failure is
/// not tried again until the next day, or the next start, and is said once a day, restarts included; the change is
/// written all the same). Off unless
/// AppContext::automaticBackups is set. False when a backup was due and could not be made.
bool backupBeforeChangeIfDue(AppContext& app);
/// Turns the automatic backups on: the change path makes the day's backup before the first change reaches the disk.
void enableAutomaticBackups(AppContext& app);

/// A backup before an import or an upgrade, when automatic backups are on: a failure is said once through the
/// prompt service and the work goes on.
void backupBefore(AppContext& app, BackupReason reason);

} // namespace pursekin
