// SPDX-License-Identifier: MIT
#pragma once

#include "storage/FileOps.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pursekin {

class ChangePath;

/// A key of the settings file: its section and the name it is written under (names match without regard to case
/// when read, so "MAIN_COLOR" reads what "Main_Color" wrote).
struct SettingKey
{
    std::string_view section;
    std::string_view name;
};

/// The keys with a fixed name. Sections whose keys are data (carry-over by category, import mappings by file
/// layout, the import's category rules) are read whole with Settings::section().
namespace setting {
inline constexpr std::string_view Variables = "Variables";
inline constexpr SettingKey Agreement{Variables, "Agreement"};
inline constexpr SettingKey MainColor{Variables, "Main_Color"};
inline constexpr SettingKey FontColor{Variables, "Font_Color"};
inline constexpr SettingKey FontSize{Variables, "FONT_SIZE"};
inline constexpr SettingKey FontName{Variables, "FONT_NAME"};
inline constexpr SettingKey ShowDueAtStart{"Recurring", "SHOW_DUE_AT_START"};
} // namespace setting

/// The settings file's one owner ("DataFiles/appdat.dat"): read once, kept in memory as the file's bytes, and
/// written only by the change path (ChangePath::setSetting), as part of a step like any table's records, so that a
/// settings change is all or nothing together with the records it goes with, is undone with them, and a failed
/// write is reported like a failed table write. Its written form is the Windows profile format (storage/IniText.h).
///
/// Like a text table, the owner writes in two steps (prepareSave, then placePrepared) so that the change path can
/// put the settings in place in the same commit as the tables; until placed, revert() drops what was set.
class Settings
{
public:
    Settings(FileOps& files, std::filesystem::path file);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    /// Reads the file (a missing one reads as no keys). False when it exists but cannot be read: the owner then
    /// refuses to write, so that a write never replaces keys it did not read. The first question asked reads it too
    /// when nobody has, so no write can start from an empty file that is not.
    bool load();

    /// The trimmed value; empty when the key, its section or its value is missing.
    std::string text(SettingKey key) const;
    std::string text(std::string_view section, std::string_view key) const;
    /// Every key of the section with its value, in file order.
    std::vector<std::pair<std::string, std::string>> section(std::string_view name) const;
    /// The file's bytes as Pursekin holds them (Windows-1252).
    const std::string& bytes() const;
    /// The file's text as a step of the history keeps it (UTF-8, every byte kept).
    std::string historyText() const;

    const std::filesystem::path& dataFile() const { return file_; }
    const std::string& errorText() const { return error_; }
    bool readable() const;

    // The change path's side. Private to everyone else, so that nothing writes the settings another way.
private:
    friend class ChangePath;

    /// False with errorText() when the value cannot be kept (a character outside Windows-1252, a line break).
    bool set(std::string_view section, std::string_view key, std::string_view value);
    /// Takes a whole text as a step of the history keeps it (undo, redo, a restore).
    void setHistoryText(std::string_view text);
    bool changed() const { return loaded_ && held_ != onDisk_; }
    void ensureLoaded() const;
    bool prepareSave();
    bool placePrepared(std::string& error);
    void abandonPrepared();
    bool hasPrepared() const { return prepared_; }
    /// Drops what was set since the last write: the settings as the file holds them.
    void revert();
    /// Reads the file again when another program changed it (what an Undo checks against).
    void refresh();

    FileOps& files_;
    std::filesystem::path file_;
    // Mutable for the read on first use.
    mutable std::string onDisk_; ///< what the file holds, as last read or written
    mutable std::string held_;   ///< what Pursekin holds: onDisk_ plus what the step being gathered set
    mutable std::string error_;
    mutable bool readable_ = true;
    mutable bool loaded_ = false;
    bool prepared_ = false;
};

} // namespace pursekin
