// SPDX-License-Identifier: MIT
// Restoring a backup, and the one judgement of whether a backup can be restored that the listings share.
#include "backup/Backup.h"

#include "backup/BudgetFiles.h"
#include "budget/AppContext.h"
#include "change/ChangePath.h"
#include "common/Cp1252.h"
#include "storage/MemoryFileOps.h"
#include "storage/cTextTable.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>

namespace pursekin {

using namespace budgetfiles;

namespace {

/// The tables Pursekin began to keep after its first backups were made.
constexpr std::array<TableKind, 2> TablesAddedLater = {TableKind::Recurring, TableKind::Split};

/// A backup made before Pursekin kept one of the tables added later (recurring items, split payments) holds
/// neither file of it: the budget then had none of them, and restoring it brings back that budget with none
/// (Undo brings today's back). Only a table added later may be missing so; any other missing part refuses the
/// backup.
bool heldNoneOfLaterTable(const std::vector<ArchiveFile>& files, const BackedUpTable& kind)
{
    return std::find(TablesAddedLater.begin(), TablesAddedLater.end(), kind.kind) != TablesAddedLater.end() &&
           !findFile(files, kind.dataFile) && !findFile(files, kind.formatFile);
}

std::string refusalText(bool damaged, const std::string& problem)
{
    return (damaged ? "This backup is damaged and cannot be restored: " : "This backup cannot be restored: ") + problem;
}

/// Why a backup that reads back whole still cannot be restored into this budget; empty when it can. A restore puts
/// back every table and the settings, so a backup lacking one is refused rather than leaving that part as it is
/// now under a report that all was restored.
std::string restoreProblem(AppContext& app, const BackupContents& backup)
{
    for (const ArchiveFile& f : backup.files) {
        if (!restorableName(f.name)) {
            return "The backup holds a file Pursekin does not restore: " + f.name + ".";
        }
    }
    for (const BackedUpTable& kind : Tables) {
        if (heldNoneOfLaterTable(backup.files, kind)) {
            continue;
        }
        const std::string label(kind.label);
        for (std::string_view part : {kind.dataFile, kind.formatFile}) {
            if (!findFile(backup.files, part)) {
                return "The backup lacks the " + label + " (" + std::string(part) + "): restoring it would leave the " +
                       label + " as they are now.";
            }
        }
        const bool counted = std::any_of(backup.manifest.tables.begin(), backup.manifest.tables.end(),
                                         [&kind](const Manifest::Table& t) { return t.name == kind.dataFile; });
        if (!counted) {
            // Counted tables were loaded and their records compared as the backup was read.
            const LoadedTable loaded = loadTable(backup.files, kind);
            return loaded.complete ? "The backup's manifest does not count its " + label + "."
                                   : "The backup's " + label + " cannot be read: " + loaded.problem;
        }
        const std::filesystem::path ours = dataPath(app.dataDir, kind.formatFile);
        std::string ignored;
        if (!app.files.exists(ours) ||
            app.files.readAll(ours, ignored) != findFile(backup.files, kind.formatFile)->bytes) {
            return "The backup's " + label + " have fields other than this Pursekin's.";
        }
    }
    if (!findFile(backup.files, SettingsFileName)) {
        return "The backup lacks the settings (" + std::string(SettingsFileName) +
               "): restoring it would leave them as they are now.";
    }
    return {};
}

} // namespace

std::string BackupVerdict::refusal() const
{
    return refusalText(damaged, problem);
}

std::string BackupEntry::refusal() const
{
    return refusalText(damaged, problem);
}

BackupVerdict judgeBackup(AppContext& app, const std::filesystem::path& file)
{
    BackupVerdict verdict;
    auto contents = readBackup(app.files, file, verdict.problem, true);
    if (!contents) {
        verdict.damaged = true;
        return verdict;
    }
    verdict.problem = restoreProblem(app, *contents);
    if (verdict.problem.empty()) {
        verdict.contents = std::move(contents);
    }
    return verdict;
}

std::vector<BackupEntry> listBackups(AppContext& app)
{
    std::vector<BackupEntry> out;
    const std::filesystem::path folder = backupFolder(app.dataDir);
    const std::vector<BackupName> names = backupNames(folder);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        BackupEntry entry;
        entry.file = folder / it->fileName();
        entry.name = *it;
        BackupVerdict verdict = judgeBackup(app, entry.file);
        entry.damaged = verdict.damaged;
        entry.problem = std::move(verdict.problem);
        if (verdict.contents) {
            entry.manifest = std::move(verdict.contents->manifest);
        }
        out.push_back(std::move(entry));
    }
    return out;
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

/// Puts a judged backup in place: the tables' records through the change path, as one step named `label` that Undo
/// takes back (all or nothing, every open view refreshed), with the settings file when it differs. The history is
/// never put back.
bool replaceDataFiles(AppContext& app, const std::vector<ArchiveFile>& files, const std::string& label,
                      std::string& error)
{
    // The tables come back as one change, which Undo takes back: each record the backup holds differently, adds
    // or lacks.
    std::vector<RecordChange> changes;
    for (const BackedUpTable& kind : Tables) {
        const ArchiveFile* data = findFile(files, kind.dataFile);
        const ArchiveFile* format = findFile(files, kind.formatFile);
        std::string dataBytes;
        std::string formatBytes;
        if (heldNoneOfLaterTable(files, kind)) {
            std::string ignored;
            formatBytes = app.files.readAll(dataPath(app.dataDir, kind.formatFile), ignored).value_or(std::string());
        } else if (!data || !format) {
            error = "The backup lacks the " + std::string(kind.label) + ".";
            return false;
        } else {
            dataBytes = data->bytes;
            formatBytes = format->bytes;
        }
        MemoryFileOps memory;
        const std::filesystem::path dataFile = std::filesystem::path("/backup") / std::string(kind.dataFile);
        const std::filesystem::path formatFile = std::filesystem::path("/backup") / std::string(kind.formatFile);
        memory.put(dataFile, dataBytes);
        memory.put(formatFile, formatBytes);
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

} // namespace

RestoreOutcome restoreBackup(AppContext& app, const std::filesystem::path& file)
{
    RestoreOutcome outcome;
    std::string error;
    const BackupVerdict verdict = judgeBackup(app, file);
    if (!verdict.restorable()) {
        outcome.message = verdict.refusal() + "\n\nNothing was changed.";
        return outcome;
    }
    const BackupOutcome before = makeBackup(app, BackupReason::BeforeRestore);
    if (!before.ok()) {
        outcome.message =
            "The budget as it is now could not be backed up first, so nothing was restored.\n\n" + before.message;
        return outcome;
    }
    outcome.beforeRestore = before.file;
    if (!replaceDataFiles(app, verdict.contents->files, "Restore Backup " + file.filename().string(), error)) {
        outcome.message = "The backup could not be put in place: " + error + "\n\nThe budget is as it was.";
        return outcome;
    }
    outcome.done = true;
    return outcome;
}

} // namespace pursekin
