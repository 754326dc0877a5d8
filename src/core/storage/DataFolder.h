// SPDX-License-Identifier: MIT
#pragma once

#include "common/Prompt.h"
#include "storage/DataFolderLock.h"
#include "storage/FileOps.h"
#include "storage/FolderOps.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pursekin {

/// Where the budget lives. The program's fixed path texts ("\DataFiles\budget.txt", "\Text\EULA.rtf",
/// "/html/report.html") all stay under one folder, the data folder; what start-up decides is which folder that is:
///
/// 1. `--data-dir DIR`, else the environment variable PURSEKIN_DATA_DIR (relative paths from the current folder);
/// 2. else the executable's own folder when the marker file "pursekin-portable" lies beside the executable (the
///    one-folder layout, used as it is: nothing is copied into it);
/// 3. else the per-user folder $XDG_DATA_HOME/pursekin, by default ~/.local/share/pursekin.
///
/// The files installed with the program are read-only and live apart from it: beside the executable in a build
/// tree, under <prefix>/share/pursekin when installed. Each start copies any of them that is missing into the data
/// folder and never replaces a file that exists, so the settings file and the tables there are the user's alone,
/// and deleting or rebuilding the build tree leaves them as they are.
namespace datafolder {

inline constexpr std::string_view EnvironmentVariable = "PURSEKIN_DATA_DIR";
inline constexpr std::string_view PortableMarker = "pursekin-portable";
/// The files installed with the program, as the program's fixed path texts name them.
inline constexpr std::array<std::string_view, 10> ShippedFiles = {"\\DataFiles\\category_format.txt",
                                                                  "\\DataFiles\\budget_format.txt",
                                                                  "\\DataFiles\\expense_format.txt",
                                                                  "\\DataFiles\\income_format.txt",
                                                                  "\\DataFiles\\appdat.dat",
                                                                  "\\Text\\EULA.rtf",
                                                                  "\\Text\\Customize.rtf",
                                                                  "/html/help.html",
                                                                  "\\DataFiles\\recurring_format.txt",
                                                                  "\\DataFiles\\split_format.txt"};
/// The four tables' data files, the ones that hold the user's records.
inline constexpr std::array<std::string_view, 4> TableFiles = {"category.txt", "budget.txt", "expense.txt",
                                                               "income.txt"};

} // namespace datafolder

/// Everything from outside the program that decides the data folder, so tests can give their own.
struct DataFolderInputs
{
    std::optional<std::filesystem::path> dataDirOption; ///< --data-dir
    /// The value of an environment variable; nothing when it is not set.
    std::function<std::optional<std::string>(const std::string& name)> environment;
    std::filesystem::path executableDir;
    std::filesystem::path currentDir;
};

enum class DataFolderSource
{
    CommandLine,
    Environment,
    Portable,
    PerUser
};

struct DataFolderPlace
{
    std::filesystem::path dataDir; ///< empty when no folder could be chosen (see `error`)
    std::filesystem::path shippedDir;
    DataFolderSource source = DataFolderSource::PerUser;
    std::string error;
};

/// Decides the data folder and the folder of the installed files; touches nothing.
DataFolderPlace chooseDataFolder(const DataFolderInputs& inputs, FolderOps& folders);

struct DataFolderOpening
{
    enum class Status
    {
        Ready,
        AlreadyOpen, ///< another Pursekin has this folder open; nothing was changed
        Failed       ///< the folder cannot be used; nothing of the budget was changed
    };
    Status status = Status::Failed;
    DataFolderPlace place;
    /// For the user: why the start ends, or, once after the old budget was copied over, where it lives now.
    std::string message;
};

/// Chooses the data folder, takes `lock` on it, checks that it can be written, copies the budget over from the
/// build tree's old place the first time (the per-user folder only), and puts in any missing installed file. A
/// folder that another Pursekin holds is left exactly as it is.
DataFolderOpening openDataFolder(const DataFolderInputs& inputs, FolderOps& folders, FileOps& files,
                                 DataFolderLock& lock);

/// openDataFolder, telling the user what went wrong or where the budget moved; the data folder when start-up may
/// go on.
std::optional<std::filesystem::path> openDataFolderForUser(const DataFolderInputs& inputs, FolderOps& folders,
                                                           FileOps& files, DataFolderLock& lock, PromptService& prompt);

} // namespace pursekin
