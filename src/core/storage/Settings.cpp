// SPDX-License-Identifier: MIT
#include "storage/Settings.h"

#include "common/Cp1252.h"
#include "storage/IniText.h"

namespace pursekin {

namespace {

std::filesystem::path tempOf(const std::filesystem::path& file)
{
    // The suffix goes after the whole name, extension included: "appdat.dat" becomes
    // "appdat.dat_TEMP".
    return std::filesystem::path(file.native() + "_TEMP");
}

} // namespace

Settings::Settings(FileOps& files, std::filesystem::path file) : files_(files), file_(std::move(file)) {}

void Settings::ensureLoaded() const
{
    if (!loaded_) {
        // load is non-const and also resets prepared_, which is not mutable, so the first read
        // goes through a non-const pointer.
        const_cast<Settings*>(this)->load();
    }
}

const std::string& Settings::bytes() const
{
    ensureLoaded();
    return held_;
}

bool Settings::readable() const
{
    ensureLoaded();
    return readable_;
}

bool Settings::load()
{
    loaded_ = true;
    error_.clear();
    prepared_ = false;
    std::string why;
    // The bytes start empty, so a missing file reads as no keys and still counts as readable.
    std::optional<std::string> bytes = std::string();
    if (files_.exists(file_)) {
        bytes = files_.readAll(file_, why);
    }
    readable_ = bytes.has_value();
    if (!readable_) {
        error_ = "Could not read the settings file " + file_.string() + ": " + why;
        // An unreadable file is held as empty, but readable_ stays false so prepareSave will
        // refuse to write.
        bytes = std::string();
    }
    onDisk_ = std::move(*bytes);
    // After a load both copies match, so changed() is false until something is set.
    held_ = onDisk_;
    return readable_;
}

std::string Settings::text(SettingKey key) const
{
    return ini::value(bytes(), key.section, key.name);
}

std::string Settings::text(std::string_view section, std::string_view key) const
{
    return ini::value(bytes(), section, key);
}

std::vector<std::pair<std::string, std::string>> Settings::section(std::string_view name) const
{
    return ini::section(bytes(), name);
}

std::string Settings::historyText() const
{
    return cp1252ToUtf8(bytes());
}

bool Settings::set(std::string_view section, std::string_view key, std::string_view value)
{
    ensureLoaded();
    error_.clear();
    std::optional<std::string> next = ini::withValue(held_, section, key, value);
    // withValue gives nothing when the value cannot be kept; held_ is left as it was.
    if (!next) {
        error_ = "The setting " + std::string(key) + " cannot hold “" + std::string(value) +
                 "”: a settings value must be one line of characters that Windows-1252 has.";
        return false;
    }
    held_ = std::move(*next);
    return true;
}

void Settings::setHistoryText(std::string_view text)
{
    ensureLoaded();
    // The text came from these bytes through cp1252ToUtf8, which maps every byte, so it converts back whole; a
    // hand-made history line that does not is taken as the nearest it can be.
    held_ = utf8ToCp1252(text).value_or(held_);
}

bool Settings::prepareSave()
{
    ensureLoaded();
    error_.clear();
    // Writing would replace keys that were never read; pending sets are dropped so memory matches
    // the file again.
    if (!readable_) {
        error_ = "The settings file " + file_.string() +
                 " could not be read, so it is not written: that would replace settings that are not in memory.";
        revert();
        return false;
    }
    const std::filesystem::path temp = tempOf(file_);
    std::string why;
    std::string ignored;
    // A temp file left by an earlier save is made writable and removed first; failing at either
    // step stops the save.
    if (files_.exists(temp) && (!files_.setReadOnly(temp, false, why) || !files_.remove(temp, why))) {
        error_ = "Could not save the settings: " + why;
        revert();
        return false;
    }
    const FileOps::Handle handle = files_.openForWrite(temp, why);
    bool written = handle != FileOps::InvalidHandle;
    if (written) {
        written = files_.write(handle, held_, why) && files_.sync(handle, why);
        // A close error is reported only if writing and syncing succeeded, so the first failure's
        // reason is the one kept.
        written = files_.close(handle, written ? why : ignored) && written;
    }
    if (!written) {
        // A partly written temp file is removed, and any error from that is ignored.
        files_.remove(temp, ignored);
        error_ = "Could not save the settings to " + temp.string() + ". " + why;
        revert();
        return false;
    }
    // Marks a finished temp file for placePrepared to rename over the data file.
    prepared_ = true;
    return true;
}

bool Settings::placePrepared(std::string& error)
{
    if (!prepared_) {
        // With nothing prepared this succeeds, so the change path can call it for every owner in a
        // commit.
        return true;
    }
    std::string why;
    if (!files_.rename(tempOf(file_), file_, why)) {
        error = "Could not save " + file_.string() + ". " + why;
        return false;
    }
    std::string ignored;
    // The directory is synced after the rename; its result is not checked.
    files_.syncDirectory(file_.parent_path(), ignored);
    prepared_ = false;
    // The written bytes are now what the file holds, so changed() becomes false.
    onDisk_ = held_;
    return true;
}

void Settings::abandonPrepared()
{
    if (prepared_) {
        std::string ignored;
        files_.remove(tempOf(file_), ignored);
        prepared_ = false;
    }
    // Pending sets are dropped whether or not a temp file existed.
    revert();
}

void Settings::revert()
{
    held_ = onDisk_;
}

void Settings::refresh()
{
    // The file is read again only when nothing is pending, so unsaved sets are never overwritten
    // by the reload.
    if (!changed()) {
        // The file is small: reading it again is cheaper than telling whether it changed.
        load();
    }
}

} // namespace pursekin
