// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pursekin {

/// Every file operation that the tables, the settings file and the report writers perform goes through this one
/// small interface, so the platform calls stay in one place and tests can fail any single operation. Each
/// operation returns false (or nothing) on failure and puts a clear text, naming the file and the reason, in
/// `error`.
class FileOps
{
public:
    using Handle = int;
    static constexpr Handle InvalidHandle = -1;

    virtual ~FileOps() = default;

    virtual bool exists(const std::filesystem::path& path) = 0;
    virtual std::optional<std::string> readAll(const std::filesystem::path& path, std::string& error) = 0;
    /// Creates the file, or empties an existing one, and opens it for writing.
    virtual Handle openForWrite(const std::filesystem::path& path, std::string& error) = 0;
    /// Writes all of `data` (retrying short writes).
    virtual bool write(Handle handle, std::string_view data, std::string& error) = 0;
    /// Flushes the file's contents to the disk.
    virtual bool sync(Handle handle, std::string& error) = 0;
    virtual bool close(Handle handle, std::string& error) = 0;
    /// Replaces `to` if it exists.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) = 0;
    /// The read-only attribute: no write permission for anyone when set, the owner's write permission when cleared.
    virtual bool setReadOnly(const std::filesystem::path& path, bool readOnly, std::string& error) = 0;
    virtual bool remove(const std::filesystem::path& path, std::string& error) = 0;
    /// Makes renames and deletions in the folder durable.
    virtual bool syncDirectory(const std::filesystem::path& folder, std::string& error) = 0;
};

/// The real file system (POSIX calls).
class PosixFileOps final : public FileOps
{
public:
    bool exists(const std::filesystem::path& path) override;
    std::optional<std::string> readAll(const std::filesystem::path& path, std::string& error) override;
    Handle openForWrite(const std::filesystem::path& path, std::string& error) override;
    bool write(Handle handle, std::string_view data, std::string& error) override;
    bool sync(Handle handle, std::string& error) override;
    bool close(Handle handle, std::string& error) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) override;
    bool setReadOnly(const std::filesystem::path& path, bool readOnly, std::string& error) override;
    bool remove(const std::filesystem::path& path, std::string& error) override;
    bool syncDirectory(const std::filesystem::path& folder, std::string& error) override;

private:
    // So that failures of write, sync and close can name their file.
    std::unordered_map<Handle, std::filesystem::path> openFiles_;
};

/// Writes a whole file safely: to `path` + "_TEMP" first, synced, then renamed over `path`, then the folder synced.
/// Either the old or the new content is on disk afterwards. Used for the settings file and the report files.
bool writeFileAtomically(FileOps& ops, const std::filesystem::path& path, std::string_view bytes, std::string& error);

} // namespace pursekin
