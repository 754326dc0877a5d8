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

/// The files a backup holds: every table, format and settings file in the data folder's DataFiles (the four
/// tables, their format files, appdat.dat and any other .txt or .dat file kept there, such as the change
/// history), never a save's temporary or previous copy (…_TEMP, …bk). Report pages live outside DataFiles and
/// are written again from the tables, so they are not kept. Sorted by name.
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

struct BackupEntry
{
    std::filesystem::path file;
    BackupName name;
    std::optional<Manifest> manifest; ///< nothing for a damaged backup
    std::string damage;               ///< why it is damaged; empty when it is sound
    bool damaged() const { return !manifest; }
};

/// The backups in `folder`, newest first, each opened and its checksums checked.
std::vector<BackupEntry> listBackups(const std::filesystem::path& folder, FileOps& files);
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

/// Restores a backup: checks it through, makes a "before restore" backup, puts its files in place all or nothing
/// and reloads the settings and the four tables. When anything fails the data is as it was.
RestoreOutcome restoreBackup(AppContext& app, const std::filesystem::path& file);

/// Where a restore puts the backup in place: the four tables' records through the change path, as one step named
/// `label` that Undo takes back (all or nothing, every open view refreshed), then the settings file when it
/// differs. A backup whose table formats differ from the folder's is refused; the history is never put back.
bool replaceDataFiles(AppContext& app, const std::vector<ArchiveFile>& files, const std::string& label,
                      std::string& error);

/// The automatic backup before the first change of each calendar day, made once per day at most (a failure is
/// said once and not tried again until the next day; the change is written all the same). Off unless
/// AppContext::automaticBackups is set. False when a backup was due and could not be made.
bool backupBeforeChangeIfDue(AppContext& app);
/// Turns the automatic backups on: the change path makes the day's backup before the first change reaches the disk.
void enableAutomaticBackups(AppContext& app);

/// A backup before an import or an upgrade, when automatic backups are on: a failure is said once through the
/// prompt service and the work goes on.
void backupBefore(AppContext& app, BackupReason reason);

} // namespace pursekin
