// SPDX-License-Identifier: MIT
#include "backup/Backup.h"

#include "backup/BudgetFiles.h"
#include "backup/Rotation.h"
#include "backup/Sha256.h"
#include "budget/AppContext.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

namespace pursekin {

using namespace budgetfiles;

namespace {

/// Loads each table the manifest counts and compares its records with the count: the names, sizes and checksums
/// were checked as the archive was read.
bool checkCountedTables(const Manifest& manifest, const std::vector<ArchiveFile>& files, std::string& error)
{
    for (const Manifest::Table& counted : manifest.tables) {
        const auto kind = std::find_if(Tables.begin(), Tables.end(),
                                       [&counted](const BackedUpTable& k) { return k.dataFile == counted.name; });
        // A manifest may count a table this program has no kind for; that name is skipped rather
        // than failing the backup, so it adds no check.
        if (kind == Tables.end()) {
            continue;
        }
        const LoadedTable loaded = loadTable(files, *kind);
        // The table must load through to its end and give exactly the records counted when the
        // backup was made; the loader's own problem, when it gives one, is added after a colon.
        if (!loaded.complete || loaded.records != counted.records) {
            error = counted.name + " in the backup does not load as it did when the backup was made" +
                    (loaded.problem.empty() ? std::string(".") : ": " + loaded.problem);
            return false;
        }
    }
    return true;
}

// The manifest holds each file's name, size and SHA-256 in hex, and a record count only for tables
// that load completely. When several tables report a last expense, the one latest in Tables order
// wins, since each overwrites the one before.
Manifest manifestFor(const std::vector<ArchiveFile>& files, BackupName when)
{
    Manifest m;
    m.version = std::string(AppContext::AppVersion);
    m.when = when;
    for (const ArchiveFile& f : files) {
        m.files.push_back({f.name, f.bytes.size(), sha256Hex(f.bytes)});
    }
    for (const BackedUpTable& kind : Tables) {
        const LoadedTable loaded = loadTable(files, kind);
        // A table that does not load is kept as it is, but no count is promised for it.
        if (loaded.complete) {
            m.tables.push_back({std::string(kind.dataFile), loaded.records});
            if (loaded.lastExpense) {
                m.lastExpense = loaded.lastExpense;
            }
        }
    }
    return m;
}

std::optional<std::string> readWhole(FileOps& files, const std::filesystem::path& path, std::string& error)
{
    return files.readAll(path, error);
}

/// A backup being written is "<name>_TEMP" until it is checked and renamed; only one Pursekin uses the data folder
/// at a time, so one found when a backup starts was left by a process that ended while writing it.
void removeUnfinishedBackups(FileOps& files, const std::filesystem::path& folder)
{
    std::error_code ec;
    std::vector<std::filesystem::path> unfinished;
    // Listing stops at the first error, so a folder that cannot be read simply has nothing
    // removed.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        // The five characters of "_TEMP" are cut off, and only a remainder that parses as a backup
        // name counts, so other files that happen to end in _TEMP are left alone.
        if (leaf.ends_with("_TEMP") && parseBackupFileName(leaf.substr(0, leaf.size() - 5))) {
            unfinished.push_back(it->path());
        }
    }
    std::string ignored;
    // Failed removals are ignored; the same leftover is found and tried again when the next backup
    // starts.
    for (const std::filesystem::path& path : unfinished) {
        files.remove(path, ignored);
    }
}

/// Removes a file whose failure is already being reported; a leftover temporary file is harmless and never
/// listed.
void discard(FileOps& files, const std::filesystem::path& path)
{
    std::string ignored;
    if (files.exists(path)) {
        files.remove(path, ignored);
    }
}

bool writeAndSync(FileOps& files, const std::filesystem::path& path, std::string_view bytes, std::string& error)
{
    const FileOps::Handle h = files.openForWrite(path, error);
    if (h == FileOps::InvalidHandle) {
        return false;
    }
    // On a failed write or sync the handle is still closed, with the close's own error dropped so
    // that `error` keeps the first cause.
    if (!files.write(h, bytes, error) || !files.sync(h, error)) {
        std::string ignored;
        files.close(h, ignored);
        return false;
    }
    // Only when the close also succeeds does the file count as written.
    return files.close(h, error);
}

BackupName nameFor(AppContext& app, BackupReason reason, const std::filesystem::path& folder)
{
    BackupName name;
    name.date = app.today();
    name.seconds = app.clock.secondsToday();
    name.reason = reason;
    // The sequence counts up while the finished name or its _TEMP twin is taken, so a new backup
    // never overwrites one made the same second or one still being written.
    while (app.files.exists(folder / name.fileName()) || app.files.exists(folder / (name.fileName() + "_TEMP"))) {
        ++name.sequence;
    }
    return name;
}

} // namespace

std::filesystem::path backupFolder(const std::filesystem::path& dataDir)
{
    return dataDir / std::string(BackupFolderName);
}

std::optional<std::vector<ArchiveFile>> readFilesToBackUp(const std::filesystem::path& dataDir, FileOps& files,
                                                          std::string& error)
{
    const std::filesystem::path folder = dataDir / std::string(DataFolderName);
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Directories and other non-regular entries are skipped; an entry whose type cannot be
        // read counts as not regular.
        if (!it->is_regular_file(typeError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (partOfTheBudget(name)) {
            names.push_back(name);
        }
    }
    // A listing that broke part way fails the whole backup, rather than making one from a partial
    // set of files.
    if (ec) {
        error = "Could not read the folder " + folder.string() + ": " + ec.message() + ".";
        return std::nullopt;
    }
    // A table never written is empty, as the program reads it; held so, it lets the backup be restored whole.
    std::set<std::string> neverWritten;
    // Table paths are the folder name, a separator and the file name, so cutting the folder name's
    // length plus one leaves the name as listed in the folder.
    const auto prefix = DataFolderName.size() + 1;
    for (const BackedUpTable& kind : Tables) {
        const std::string data(kind.dataFile.substr(prefix));
        const std::string format(kind.formatFile.substr(prefix));
        // Only a table whose format file exists but whose data file does not is added; it gets
        // empty bytes instead of a read.
        if (std::find(names.begin(), names.end(), format) != names.end() &&
            std::find(names.begin(), names.end(), data) == names.end()) {
            neverWritten.insert(data);
            names.push_back(data);
        }
    }
    // The names are sorted after the empty tables are added, so files, manifest and the read-back
    // check all share one order by name.
    std::sort(names.begin(), names.end());
    std::vector<ArchiveFile> out;
    for (const std::string& name : names) {
        auto bytes = neverWritten.count(name) ? std::optional<std::string>(std::string())
                                              : readWhole(files, folder / name, error);
        if (!bytes) {
            return std::nullopt;
        }
        out.push_back({std::string(DataFolderName) + "/" + name, std::move(*bytes)});
    }
    // An empty data folder is an error, never an empty backup.
    if (out.empty()) {
        error = "There is nothing to back up in " + folder.string() + ".";
        return std::nullopt;
    }
    return out;
}

std::vector<BackupName> backupNames(const std::filesystem::path& folder)
{
    std::vector<BackupName> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (auto name = parseBackupFileName(it->path().filename().string())) {
            names.push_back(*name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<BackupContents> readBackup(FileOps& files, const std::filesystem::path& file, std::string& error,
                                         bool loadTables)
{
    // A backup's compressed file is smaller than what it holds, so one larger than a backup may hold is not read.
    if (const auto stamp = files.stamp(file); stamp && stamp->size > BackupSizeLimit) {
        error = "The file is larger than a backup may hold, so Pursekin does not read it.";
        return std::nullopt;
    }
    const auto bytes = files.readAll(file, error);
    if (!bytes) {
        return std::nullopt;
    }
    auto archive = unpackArchive(*bytes, error);
    // With loadTables false only the unpacking and checksums run; makeBackup uses this to compare
    // against the newest backup cheaply.
    if (!archive || (loadTables && !checkCountedTables(archive->manifest, archive->files, error))) {
        return std::nullopt;
    }
    return BackupContents{std::move(archive->manifest), std::move(archive->files)};
}

BackupOutcome makeBackup(AppContext& app, BackupReason reason, const std::filesystem::path& chosenFolder)
{
    BackupOutcome outcome;
    // An empty folder means the data folder's own Backups; only there are leftovers removed,
    // unchanged data skipped and old backups rotated.
    const bool ownFolder = chosenFolder.empty();
    const std::filesystem::path folder = ownFolder ? backupFolder(app.dataDir) : chosenFolder;
    // Each failure sets the status and message and returns a copy of the outcome, so every early
    // return reports the same way.
    const auto failed = [&outcome](const std::string& why) {
        outcome.status = BackupOutcome::Status::Failed;
        outcome.message = "The backup could not be made: " + why;
        return outcome;
    };
    std::string error;
    auto files = readFilesToBackUp(app.dataDir, app.files, error);
    if (!files) {
        return failed(error);
    }
    std::uint64_t total = 0;
    for (const ArchiveFile& f : *files) {
        total += f.bytes.size();
    }
    // Sizes are the files before packing. The shift by 20 gives whole megabytes, rounded down:
    // 1,900,000 bytes shows as 1 MB.
    if (total > BackupSizeLimit) {
        return failed("the budget's files hold " + std::to_string(total >> 20) + " MB, more than the " +
                      std::to_string(BackupSizeLimit >> 20) + " MB a backup may hold.");
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return failed("the folder " + folder.string() + " could not be made: " + ec.message() + ".");
    }
    if (ownFolder) {
        removeUnfinishedBackups(app.files, folder);
    }
    const BackupName name = nameFor(app, reason, folder);
    const Manifest manifest = manifestFor(*files, name);

    // Only the manifests' file lists are compared, each entry with its name, size and checksum. A
    // newest backup that cannot be read does not count as equal, so a new one is written.
    if (ownFolder && reason != BackupReason::Manual) {
        const std::vector<BackupName> existing = backupNames(folder);
        if (!existing.empty()) {
            const std::filesystem::path newest = folder / existing.back().fileName();
            std::string ignored;
            if (auto last = readBackup(app.files, newest, ignored, false);
                last && last->manifest.files == manifest.files) {
                outcome.status = BackupOutcome::Status::Unchanged;
                outcome.file = newest;
                return outcome;
            }
        }
    }

    std::string bytes;
    if (!packArchive(manifest, *files, bytes, error)) {
        return failed(error);
    }
    const std::filesystem::path finalPath = folder / name.fileName();
    const std::filesystem::path tempPath = folder / (name.fileName() + "_TEMP");
    if (!writeAndSync(app.files, tempPath, bytes, error)) {
        discard(app.files, tempPath);
        return failed(error);
    }
    // Read back from the disk, not from memory: what counts is what the disk gives back.
    auto check = readBackup(app.files, tempPath, error, true);
    // A different file count fails the check before any file is compared.
    if (check && check->files.size() != files->size()) {
        check.reset();
        error = "the backup read back does not hold every file.";
    }
    // Files are compared pairwise by index, which holds because both lists are sorted by name; the
    // loop stops at the first difference, since the check is reset.
    for (std::size_t i = 0; check && i < files->size(); ++i) {
        if (check->files[i].name != (*files)[i].name || check->files[i].bytes != (*files)[i].bytes) {
            check.reset();
            error = "the backup read back differs from the data folder in " + (*files)[i].name + ".";
        }
    }
    if (!check) {
        discard(app.files, tempPath);
        return failed("it did not pass the check after writing (" + error + ")");
    }
    // The finished name is given only after the check has passed, so a name without _TEMP never
    // holds an unchecked backup.
    if (!app.files.rename(tempPath, finalPath, error)) {
        discard(app.files, tempPath);
        return failed(error);
    }
    outcome.status = BackupOutcome::Status::Written;
    outcome.file = finalPath;
    // A folder that cannot be synced is reported with the rotation problems but does not fail a
    // backup already written and checked.
    if (!app.files.syncDirectory(folder, error)) {
        // The backup is complete and checked; a crash before the folder reaches the disk could lose its name.
        outcome.rotationProblems.push_back(error);
    }
    // A backup to a chosen folder is never rotated, so nothing there is deleted.
    if (!ownFolder) {
        return outcome;
    }
    bool removed = false;
    // The names are listed again after the rename, so the new backup is among them; each deletion
    // that fails is recorded and the rest still go ahead.
    for (const BackupName& old : backupsToDelete(backupNames(folder), app.today(), name)) {
        if (app.files.remove(folder / old.fileName(), error)) {
            removed = true;
        } else {
            outcome.rotationProblems.push_back(error);
        }
    }
    // The folder is synced again only when something was actually removed.
    if (removed && !app.files.syncDirectory(folder, error)) {
        outcome.rotationProblems.push_back(error);
    }
    return outcome;
}

} // namespace pursekin
