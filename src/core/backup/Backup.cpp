// SPDX-License-Identifier: MIT
#include "backup/Backup.h"

#include "backup/Rotation.h"
#include "backup/Sha256.h"
#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "budget/cRecurring.h"
#include "change/ChangePath.h"
#include "common/Cp1252.h"
#include "storage/MemoryFileOps.h"
#include "storage/cTextTable.h"

#include <algorithm>
#include <array>
#include <map>
#include <system_error>
#include <utility>

namespace pursekin {

namespace {

constexpr std::string_view DataFolderName = "DataFiles";
constexpr std::string_view SettingsFileName = "DataFiles/appdat.dat";

struct BackedUpTable
{
    std::string_view dataFile; ///< as named in a backup
    std::string_view formatFile;
    std::string_view label;
    TableKind kind;
};
constexpr std::array<BackedUpTable, 5> Tables = {
    {{"DataFiles/expense.txt", "DataFiles/expense_format.txt", "expenses", TableKind::Expense},
     {"DataFiles/income.txt", "DataFiles/income_format.txt", "income", TableKind::Income},
     {"DataFiles/budget.txt", "DataFiles/budget_format.txt", "budget lines", TableKind::Budget},
     {"DataFiles/category.txt", "DataFiles/category_format.txt", "categories", TableKind::Category},
     {"DataFiles/recurring.txt", "DataFiles/recurring_format.txt", "recurring items", TableKind::Recurring}}};

bool keptInBackup(std::string_view name)
{
    // A change being written is finished or taken back at the next start, never carried in a backup.
    if (name.ends_with("_TEMP") || name.ends_with("bk") || name == "change-in-progress.txt") {
        return false;
    }
    return name.ends_with(".txt") || name.ends_with(".dat");
}

/// The files of the data folder that are the budget: the tables with their formats, the settings and the history.
/// A backup holds these and nothing else; a restore writes back only the tables and the settings (the history
/// holds the restore itself), so a file some archive lists besides them never reaches the data folder.
bool partOfTheBudget(std::string_view leaf)
{
    const std::string name = "DataFiles/" + std::string(leaf);
    return leaf == "appdat.dat" || leaf == "history.txt" ||
           std::any_of(Tables.begin(), Tables.end(),
                       [&name](const BackedUpTable& t) { return t.dataFile == name || t.formatFile == name; });
}

const ArchiveFile* findFile(const std::vector<ArchiveFile>& files, std::string_view name)
{
    for (const ArchiveFile& f : files) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

/// A table loaded from bytes with the loader the program uses.
struct LoadedTable
{
    bool complete = false;
    long long records = 0;
    std::optional<Date> lastExpense;
    std::string problem;
};

LoadedTable loadTable(const std::vector<ArchiveFile>& files, const BackedUpTable& kind)
{
    LoadedTable out;
    const ArchiveFile* data = findFile(files, kind.dataFile);
    const ArchiveFile* format = findFile(files, kind.formatFile);
    if (!data || !format) {
        return out;
    }
    MemoryFileOps memory;
    const std::filesystem::path dataPath = std::filesystem::path("/backup") / std::string(kind.dataFile);
    const std::filesystem::path formatPath = std::filesystem::path("/backup") / std::string(kind.formatFile);
    memory.put(dataPath, data->bytes);
    memory.put(formatPath, format->bytes);
    cTextTable table(memory);
    table.setDataFile(dataPath);
    table.setFormatFile(formatPath);
    table.LoadData();
    out.complete = table.loadedCompletely() && table.formatLoaded();
    out.problem = table.loadProblem();
    if (!out.complete) {
        return out;
    }
    out.records = table.RecordCount();
    if (kind.label == "expenses" && table.rs().FieldIndex("TrxDate") >= 0) {
        forEachRecord(table, [&out](RecordView& rs) {
            if (rs.IsNull("TrxDate")) {
                return;
            }
            const Date d = rs.GetDate("TrxDate");
            if (!out.lastExpense || d > *out.lastExpense) {
                out.lastExpense = d;
            }
        });
    }
    return out;
}

/// Loads each table the manifest counts and compares its records with the count: the names, sizes and checksums
/// were checked as the archive was read.
bool checkCountedTables(const Manifest& manifest, const std::vector<ArchiveFile>& files, std::string& error)
{
    for (const Manifest::Table& counted : manifest.tables) {
        const auto kind = std::find_if(Tables.begin(), Tables.end(),
                                       [&counted](const BackedUpTable& k) { return k.dataFile == counted.name; });
        if (kind == Tables.end()) {
            continue;
        }
        const LoadedTable loaded = loadTable(files, *kind);
        if (!loaded.complete || loaded.records != counted.records) {
            error = counted.name + " in the backup does not load as it did when the backup was made" +
                    (loaded.problem.empty() ? std::string(".") : ": " + loaded.problem);
            return false;
        }
    }
    return true;
}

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
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        if (leaf.ends_with("_TEMP") && parseBackupFileName(leaf.substr(0, leaf.size() - 5))) {
            unfinished.push_back(it->path());
        }
    }
    std::string ignored;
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
    if (!files.write(h, bytes, error) || !files.sync(h, error)) {
        std::string ignored;
        files.close(h, ignored);
        return false;
    }
    return files.close(h, error);
}

BackupName nameFor(AppContext& app, BackupReason reason, const std::filesystem::path& folder)
{
    BackupName name;
    name.date = app.today();
    name.seconds = app.clock.secondsToday();
    name.reason = reason;
    while (app.files.exists(folder / name.fileName()) || app.files.exists(folder / (name.fileName() + "_TEMP"))) {
        ++name.sequence;
    }
    return name;
}

std::filesystem::path dataPath(const std::filesystem::path& dataDir, std::string_view name)
{
    return dataDir / std::filesystem::path(std::string(name));
}

/// A member of a backup that the restore may write: "DataFiles/<name>" and nothing that climbs out of it.
bool restorableName(std::string_view name)
{
    if (!name.starts_with("DataFiles/")) {
        return false;
    }
    const std::string_view leaf = name.substr(10);
    return !leaf.empty() && leaf.find('/') == std::string_view::npos && leaf != "." && leaf != ".." &&
           keptInBackup(leaf);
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
        if (!it->is_regular_file(typeError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (partOfTheBudget(name)) {
            names.push_back(name);
        }
    }
    if (ec) {
        error = "Could not read the folder " + folder.string() + ": " + ec.message() + ".";
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    std::vector<ArchiveFile> out;
    for (const std::string& name : names) {
        auto bytes = readWhole(files, folder / name, error);
        if (!bytes) {
            return std::nullopt;
        }
        out.push_back({std::string(DataFolderName) + "/" + name, std::move(*bytes)});
    }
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
    if (!archive || (loadTables && !checkCountedTables(archive->manifest, archive->files, error))) {
        return std::nullopt;
    }
    return BackupContents{std::move(archive->manifest), std::move(archive->files)};
}

std::vector<BackupEntry> listBackups(const std::filesystem::path& folder, FileOps& files)
{
    std::vector<BackupEntry> out;
    const std::vector<BackupName> names = backupNames(folder);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        BackupEntry entry;
        entry.file = folder / it->fileName();
        entry.name = *it;
        if (auto contents = readBackup(files, entry.file, entry.damage, false)) {
            entry.manifest = std::move(contents->manifest);
        }
        out.push_back(std::move(entry));
    }
    return out;
}

BackupOutcome makeBackup(AppContext& app, BackupReason reason, const std::filesystem::path& chosenFolder)
{
    BackupOutcome outcome;
    const bool ownFolder = chosenFolder.empty();
    const std::filesystem::path folder = ownFolder ? backupFolder(app.dataDir) : chosenFolder;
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
    if (check && check->files.size() != files->size()) {
        check.reset();
        error = "the backup read back does not hold every file.";
    }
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
    if (!app.files.rename(tempPath, finalPath, error)) {
        discard(app.files, tempPath);
        return failed(error);
    }
    outcome.status = BackupOutcome::Status::Written;
    outcome.file = finalPath;
    if (!app.files.syncDirectory(folder, error)) {
        // The backup is complete and checked; a crash before the folder reaches the disk could lose its name.
        outcome.rotationProblems.push_back(error);
    }
    if (!ownFolder) {
        return outcome;
    }
    bool removed = false;
    for (const BackupName& old : backupsToDelete(backupNames(folder), app.today(), name)) {
        if (app.files.remove(folder / old.fileName(), error)) {
            removed = true;
        } else {
            outcome.rotationProblems.push_back(error);
        }
    }
    if (removed && !app.files.syncDirectory(folder, error)) {
        outcome.rotationProblems.push_back(error);
    }
    return outcome;
}

std::vector<TableDifference> restoreDifferences(AppContext& app, const BackupContents& backup)
{
    std::vector<TableDifference> out;
    const auto lines = [](std::string_view bytes) {
        std::vector<std::string_view> v;
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            std::string_view line = bytes.substr(0, end);
            bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            if (!line.empty()) {
                v.push_back(line);
            }
        }
        std::sort(v.begin(), v.end());
        return v;
    };
    for (const BackedUpTable& kind : Tables) {
        TableDifference d;
        d.label = std::string(kind.label);
        const ArchiveFile* then = findFile(backup.files, kind.dataFile);
        if (!then && kind.kind == TableKind::Recurring) {
            // A backup from before recurring items leaves them as they are when restored.
            continue;
        }
        std::string ignored;
        const std::optional<std::string> now = app.files.exists(dataPath(app.dataDir, kind.dataFile))
                                                   ? app.files.readAll(dataPath(app.dataDir, kind.dataFile), ignored)
                                                   : std::optional<std::string>(std::string());
        const auto a = lines(then ? std::string_view(then->bytes) : std::string_view());
        const auto b = lines(now ? std::string_view(*now) : std::string_view());
        d.backupRecords = static_cast<long long>(a.size());
        d.currentRecords = static_cast<long long>(b.size());
        std::vector<std::string_view> onlyThen;
        std::vector<std::string_view> onlyNow;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyThen));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyNow));
        d.more = static_cast<long long>(onlyThen.size());
        d.fewer = static_cast<long long>(onlyNow.size());
        out.push_back(std::move(d));
    }
    return out;
}

std::string describe(const TableDifference& d)
{
    std::string text = d.label + ": " + std::to_string(d.backupRecords);
    if (d.more == 0 && d.fewer == 0) {
        return text + " (as now)";
    }
    return text + " (" + std::to_string(d.more) + " more, " + std::to_string(d.fewer) + " fewer than now)";
}

namespace {

/// Every record of a table, by ID, as the change path names their values.
std::map<std::int32_t, RecordValues> recordsById(const cTextTable& table)
{
    std::map<std::int32_t, RecordValues> records;
    forEachRecord(table, [&records](RecordView& rs) {
        records.emplace(static_cast<std::int32_t>(rs.GetInt("ID")), recordValues(rs));
    });
    return records;
}

} // namespace

bool replaceDataFiles(AppContext& app, const std::vector<ArchiveFile>& files, const std::string& label,
                      std::string& error)
{
    for (const ArchiveFile& f : files) {
        if (!restorableName(f.name)) {
            error = "The backup holds a file Pursekin does not restore: " + f.name + ".";
            return false;
        }
    }
    // The tables come back as one change, which Undo takes back: each record the backup holds differently, adds
    // or lacks.
    std::vector<RecordChange> changes;
    for (const BackedUpTable& kind : Tables) {
        const ArchiveFile* data = findFile(files, kind.dataFile);
        const ArchiveFile* format = findFile(files, kind.formatFile);
        if (!data || !format) {
            continue;
        }
        std::string now;
        if (!app.files.exists(dataPath(app.dataDir, kind.formatFile)) ||
            app.files.readAll(dataPath(app.dataDir, kind.formatFile), error) != format->bytes) {
            error = "The backup's " + std::string(kind.label) + " have fields other than this Pursekin's.";
            return false;
        }
        MemoryFileOps memory;
        const std::filesystem::path dataFile = std::filesystem::path("/backup") / std::string(kind.dataFile);
        const std::filesystem::path formatFile = std::filesystem::path("/backup") / std::string(kind.formatFile);
        memory.put(dataFile, data->bytes);
        memory.put(formatFile, format->bytes);
        cTextTable then(memory);
        then.setDataFile(dataFile);
        then.setFormatFile(formatFile);
        if (!then.LoadData() || !then.loadedCompletely()) {
            error = "The backup's " + std::string(kind.label) + " cannot be read: " + then.loadProblem();
            return false;
        }
        app.changes->refresh(kind.kind);
        const cTextTable* open = app.changes->table(kind.kind);
        if (!open) {
            error = "The " + std::string(kind.label) + " are not open.";
            return false;
        }
        const cTextTable& live = *open;
        const auto before = recordsById(live);
        const auto after = recordsById(then);
        for (const auto& [id, values] : before) {
            const auto it = after.find(id);
            if (it == after.end()) {
                changes.push_back({kind.kind, id, values, std::nullopt});
            } else if (it->second != values) {
                changes.push_back({kind.kind, id, values, it->second});
            }
        }
        for (const auto& [id, values] : after) {
            if (before.count(id) == 0) {
                changes.push_back({kind.kind, id, std::nullopt, values});
            }
        }
    }
    // Categories first when records come back, last when they go, so a record never names a missing category.
    std::stable_sort(changes.begin(), changes.end(), [](const RecordChange& a, const RecordChange& b) {
        const auto rank = [](const RecordChange& c) { return c.table == TableKind::Category ? (c.after ? 0 : 2) : 1; };
        return rank(a) < rank(b);
    });
    // The settings as they were then (the colours, the font, carry-over, the import's rules) come back in the
    // same step, so that Undo puts them back with the records.
    if (const ArchiveFile* kept = findFile(files, SettingsFileName)) {
        const std::filesystem::path target = dataPath(app.dataDir, SettingsFileName);
        std::string ignored;
        const std::string now =
            app.files.exists(target) ? app.files.readAll(target, ignored).value_or(std::string()) : std::string();
        if (now != kept->bytes) {
            changes.push_back({TableKind::Settings, SettingsRecordId,
                               RecordValues{{std::string(SettingsTextField), cp1252ToUtf8(now)}},
                               RecordValues{{std::string(SettingsTextField), cp1252ToUtf8(kept->bytes)}}});
        }
    }
    if (!changes.empty() && !keepRefusal(app.changes->apply(changes, label), error)) {
        return false;
    }
    // The history is never put back, as it holds the restore itself; the format files are the program's; any other
    // file an older backup holds (a report's data) is made again when needed, and is not written.
    return true;
}

RestoreOutcome restoreBackup(AppContext& app, const std::filesystem::path& file)
{
    RestoreOutcome outcome;
    std::string error;
    const auto contents = readBackup(app.files, file, error, true);
    if (!contents) {
        outcome.message = "This backup is damaged and cannot be restored: " + error + "\n\nNothing was changed.";
        return outcome;
    }
    const BackupOutcome before = makeBackup(app, BackupReason::BeforeRestore);
    if (!before.ok()) {
        outcome.message =
            "The budget as it is now could not be backed up first, so nothing was restored.\n\n" + before.message;
        return outcome;
    }
    outcome.beforeRestore = before.file;
    if (!replaceDataFiles(app, contents->files, "Restore Backup " + file.filename().string(), error)) {
        outcome.message = "The backup could not be put in place: " + error + "\n\nThe budget is as it was.";
        return outcome;
    }
    outcome.done = true;
    return outcome;
}

} // namespace pursekin
