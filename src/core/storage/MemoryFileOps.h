// SPDX-License-Identifier: MIT
#pragma once

#include "storage/FileOps.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pursekin {

/// Files held in memory: a map of path to bytes with a read-only flag. Lets the tables and the settings file be
/// driven from bytes alone (fuzzing, tests that need no folder on disk) through the very code that runs against
/// the disk. Paths are compared as given; folders do not exist as such, so syncDirectory always succeeds. A
/// read-only file refuses openForWrite, as it does for a user without the right to override it.
class MemoryFileOps final : public FileOps
{
public:
    /// Creates or replaces a file.
    void put(const std::filesystem::path& path, std::string bytes, bool readOnly = false);
    /// The file's bytes, or nothing when it does not exist.
    std::optional<std::string> contents(const std::filesystem::path& path) const;
    bool isReadOnly(const std::filesystem::path& path) const;
    /// Number of files, those still open for writing included.
    std::size_t fileCount() const { return files_.size(); }

    bool exists(const std::filesystem::path& path) override;
    std::optional<std::string> readAll(const std::filesystem::path& path, std::string& error) override;
    Handle openForWrite(const std::filesystem::path& path, std::string& error) override;
    Handle openForAppend(const std::filesystem::path& path, std::string& error) override;
    bool write(Handle handle, std::string_view data, std::string& error) override;
    bool sync(Handle handle, std::string& error) override;
    bool close(Handle handle, std::string& error) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) override;
    bool setReadOnly(const std::filesystem::path& path, bool readOnly, std::string& error) override;
    bool remove(const std::filesystem::path& path, std::string& error) override;
    bool syncDirectory(const std::filesystem::path& folder, std::string& error) override;
    /// Every change of a file gives it a new change number, kept as both times; a stamp is always settled.
    std::optional<FileStamp> stamp(const std::filesystem::path& path) override;

private:
    struct File
    {
        std::string bytes;
        bool readOnly = false;
        std::uint64_t number = 0; ///< stands for the inode: given at creation, kept through renames
        std::int64_t change = 0;
    };
    void touch(File& file) { file.change = ++changes_; }

    /// The file behind an open handle; nothing (with the reason in `error`) when the handle is not open or its
    /// file has since been removed.
    File* openFile(Handle handle, const char* action, std::string& error);

    std::map<std::filesystem::path, File> files_;
    std::map<Handle, std::filesystem::path> open_;
    Handle nextHandle_ = 3;
    std::int64_t changes_ = 0;
    std::uint64_t nextNumber_ = 1;
};

} // namespace pursekin
