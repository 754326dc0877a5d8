// SPDX-License-Identifier: MIT
#pragma once

#include "change/ChangeSubscription.h"
#include "common/Clock.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/Version.h"
#include "storage/FileOps.h"
#include "storage/Settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

class cCategory;
class cBudget;
class cExpense;
class cIncome;
class cRecurring;
class cSplit;

/// The program's application-wide values in one object: the data folder, the file operations, today's date,
/// the prompt service, the settings values, the four table objects and the report period. The program holds one;
/// every test builds a fresh one around a temporary folder, a fixed clock and a scripted prompt.
class AppContext
{
public:
    AppContext(std::filesystem::path dataDir, FileOps& files, const Clock& clock, PromptService& prompt);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    /// The data folder followed by a fixed path text ("\DataFiles\budget.txt").
    std::filesystem::path path(std::string_view fixedPathText) const { return programPath(dataDir, fixedPathText); }
    Date today() const { return clock.today(); }

    /// Reads the settings file and the five settings in their fixed order; a missing key costs one "Initialization
    /// File Error" box and leaves its value empty (false, 0, 0, empty name).
    void readSettings();
    /// Takes the five settings again from what the settings hold, without a box: after a change, an Undo or a
    /// restore that touched them.
    void takeSettings();
    /// Creates the four table objects, each loading its table from disk.
    void createTables();
    /// One line for each table that did not load completely (a damaged or hand-edited file): such a table refuses
    /// to save, so what is in its file is kept, and the user should be told.
    std::vector<std::string> tableLoadProblems() const;

    /// The folder every fixed path text is under: the user's data folder, which start-up has filled with the files
    /// installed with the program (storage/DataFolder.h).
    const std::filesystem::path dataDir;
    FileOps& files;
    const Clock& clock;
    PromptService& prompt;

    static constexpr std::string_view AppVersion = ShortVersion;
    /// The settings file's one owner; written only through the change path.
    std::unique_ptr<Settings> settings;
    bool AgreementAccepted = false;
    std::uint32_t gMainColor = 0; ///< 0x00BBGGRR
    std::uint32_t gFontColor = 0; ///< 0x00BBGGRR
    std::int16_t gFontSize = 0;
    std::string gFontName;

    std::unique_ptr<cCategory> gCategory;
    std::unique_ptr<cBudget> gBudget;
    std::unique_ptr<cExpense> gExpense;
    std::unique_ptr<cIncome> gIncome;
    /// The recurring expenses and income (recurring/cRecurring.h).
    std::unique_ptr<cRecurring> gRecurring;
    /// Which expenses and income are the parts of one split payment (budget/cSplit.h).
    std::unique_ptr<cSplit> gSplit;

    /// The one way every change reaches the tables, with the history that Undo walks.
    std::unique_ptr<ChangePath> changes;

    /// Backups before the day's first change, an import and a restore (backup/Backup.h). The program turns them
    /// on (enableAutomaticBackups); tests leave them off unless they test them, so that their counts of file
    /// operations stay their own.
    bool automaticBackups = false;
    /// The day the automatic backup was last tried, so that it is tried (and a failure said) once a day at most.
    std::optional<Date> backupAttempted;

    /// The period chosen in the month picker; -1 while nothing is chosen.
    std::int16_t ReportMonth = -1;
    std::int16_t ReportYear = -1;

private:
    void takeSettings(const std::function<std::string(SettingKey)>& read);

    ChangeSubscription settingsChanges_;
};

} // namespace pursekin
