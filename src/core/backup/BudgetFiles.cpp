// SPDX-License-Identifier: MIT
#include "backup/BudgetFiles.h"

#include "storage/MemoryFileOps.h"
#include "storage/cTextTable.h"

#include <algorithm>

namespace pursekin::budgetfiles {

namespace {

// Any name ending in "_TEMP" or "bk" is refused before the extension is looked at, so
// "expense.txtbk" is dropped even though it contains ".txt". Of the rest, only ".txt" and ".dat"
// files are kept.
bool keptInBackup(std::string_view name)
{
    // A change being written is finished or taken back at the next start, never carried in a backup.
    if (name.ends_with("_TEMP") || name.ends_with("bk") || name == "change-in-progress.txt") {
        return false;
    }
    return name.ends_with(".txt") || name.ends_with(".dat");
}

} // namespace

// The leaf is prefixed with "DataFiles/" because Tables names files that way. "expense_format.txt"
// becomes "DataFiles/expense_format.txt" and matches a format file. The settings and history
// leaves are compared bare.
bool partOfTheBudget(std::string_view leaf)
{
    const std::string name = "DataFiles/" + std::string(leaf);
    return leaf == "appdat.dat" || leaf == "history.txt" ||
           std::any_of(Tables.begin(), Tables.end(),
                       [&name](const BackedUpTable& t) { return t.dataFile == name || t.formatFile == name; });
}

// Linear scan that returns the first member with that exact name, so a duplicate name is shadowed.
// Returns nullptr when no member matches.
const ArchiveFile* findFile(const std::vector<ArchiveFile>& files, std::string_view name)
{
    for (const ArchiveFile& f : files) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

// Returns complete=false with an empty problem when either file is absent. The table loader is
// never run in that case.
LoadedTable loadTable(const std::vector<ArchiveFile>& files, const BackedUpTable& kind)
{
    LoadedTable out;
    const ArchiveFile* data = findFile(files, kind.dataFile);
    const ArchiveFile* format = findFile(files, kind.formatFile);
    if (!data || !format) {
        return out;
    }
    // Both files are placed in MemoryFileOps under "/backup" so that cTextTable loads them with
    // the program's own loader and never reads the data folder.
    MemoryFileOps memory;
    const std::filesystem::path dataPath = std::filesystem::path("/backup") / std::string(kind.dataFile);
    const std::filesystem::path formatPath = std::filesystem::path("/backup") / std::string(kind.formatFile);
    memory.put(dataPath, data->bytes);
    memory.put(formatPath, format->bytes);
    cTextTable table(memory);
    table.setDataFile(dataPath);
    table.setFormatFile(formatPath);
    table.LoadData();
    // A table counts as complete only when its data loaded completely and its format loaded.
    // Records and lastExpense are filled only after that.
    out.complete = table.loadedCompletely() && table.formatLoaded();
    out.problem = table.loadProblem();
    if (!out.complete) {
        return out;
    }
    out.records = table.RecordCount();
    // Only the expenses table with a TrxDate field is scanned. Null dates are skipped and the
    // latest date wins, so lastExpense stays empty when every date is null.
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

std::filesystem::path dataPath(const std::filesystem::path& dataDir, std::string_view name)
{
    // Joins a backup-style name such as "DataFiles/expense.txt" under dataDir.
    return dataDir / std::filesystem::path(std::string(name));
}

bool restorableName(std::string_view name)
{
    if (!name.starts_with("DataFiles/")) {
        return false;
    }
    // Skips the 10 characters of "DataFiles/". "DataFiles/../x" leaves "../x", which contains '/'
    // and is refused, and "DataFiles/.." is refused outright.
    const std::string_view leaf = name.substr(10);
    return !leaf.empty() && leaf.find('/') == std::string_view::npos && leaf != "." && leaf != ".." &&
           keptInBackup(leaf);
}

} // namespace pursekin::budgetfiles
