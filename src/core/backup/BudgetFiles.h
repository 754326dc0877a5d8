// SPDX-License-Identifier: MIT
#pragma once

#include "backup/BackupArchive.h"
#include "change/ChangeSet.h"
#include "common/Date.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The files of the budget as the backups name them, shared by making a backup and restoring one.
namespace pursekin::budgetfiles {

inline constexpr std::string_view DataFolderName = "DataFiles";
inline constexpr std::string_view SettingsFileName = "DataFiles/appdat.dat";

struct BackedUpTable
{
    std::string_view dataFile; ///< as named in a backup
    std::string_view formatFile;
    std::string_view label;
    TableKind kind;
};
inline constexpr std::array<BackedUpTable, 6> Tables = {
    {{"DataFiles/expense.txt", "DataFiles/expense_format.txt", "expenses", TableKind::Expense},
     {"DataFiles/income.txt", "DataFiles/income_format.txt", "income", TableKind::Income},
     {"DataFiles/budget.txt", "DataFiles/budget_format.txt", "budget lines", TableKind::Budget},
     {"DataFiles/category.txt", "DataFiles/category_format.txt", "categories", TableKind::Category},
     {"DataFiles/recurring.txt", "DataFiles/recurring_format.txt", "recurring items", TableKind::Recurring},
     {"DataFiles/split.txt", "DataFiles/split_format.txt", "split payments", TableKind::Split}}};

/// The files of the data folder that are the budget: the tables with their formats, the settings and the history.
/// A backup holds these and nothing else; a restore writes back only the tables and the settings (the history
/// holds the restore itself), so a file some archive lists besides them never reaches the data folder.
bool partOfTheBudget(std::string_view leaf);
/// A member of a backup that the restore accepts: "DataFiles/<name>" and nothing that climbs out of it.
bool restorableName(std::string_view name);

const ArchiveFile* findFile(const std::vector<ArchiveFile>& files, std::string_view name);
std::filesystem::path dataPath(const std::filesystem::path& dataDir, std::string_view name);

/// A table loaded from bytes with the loader the program uses.
struct LoadedTable
{
    bool complete = false;
    long long records = 0;
    std::optional<Date> lastExpense;
    std::string problem;
};
LoadedTable loadTable(const std::vector<ArchiveFile>& files, const BackedUpTable& kind);

} // namespace pursekin::budgetfiles
