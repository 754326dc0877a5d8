// SPDX-License-Identifier: MIT
#pragma once

#include "import/ImportPlan.h"
#include "storage/cTextTable.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pursekin {

class AppContext;
class FileOps;

/// Takes back records added to tables when a change that spans several tables fails part-way: a table's own save
/// is all or nothing for that table, but the tables saved before the failing one must lose the change too. It
/// remembers each table's data file as it was and the numbers of the records added; undo removes those records
/// from memory and, where the file no longer holds what it held, saves the table again.
class TableChangeUndo
{
public:
    explicit TableChangeUndo(FileOps& files) : files_(files) {}

    /// Call before adding to the table; reads its data file as it is now.
    void track(cTextTable& table, const std::filesystem::path& dataFile);
    void added(cTextTable& table, std::int32_t id);
    /// Puts every tracked table back as it was, in memory and on disk. Returns the texts of what could not be
    /// put back (empty when everything is as before).
    std::vector<std::string> undo();

private:
    struct Tracked
    {
        cTextTable* table = nullptr;
        std::filesystem::path dataFile;
        std::optional<std::string> before;
        std::vector<std::int32_t> ids;
    };
    Tracked* find(cTextTable& table);

    FileOps& files_;
    std::vector<Tracked> tracked_;
};

struct ImportOutcome
{
    bool done = false;
    std::size_t expensesAdded = 0;
    std::size_t incomeAdded = 0;
    std::string message; ///< what failed and that nothing was imported; empty when done
};

/// Adds every ticked row of the plan (expenses with their categories, income) and saves the expense and the income
/// table once each. When anything fails, nothing of the import stays: memory and files are as before, and the
/// message says why. Ticked rows that cannot be imported are refused before anything is added.
ImportOutcome commitImport(AppContext& app, const ImportPlan& plan);

} // namespace pursekin
