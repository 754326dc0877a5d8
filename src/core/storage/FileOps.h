// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pursekin {

/// What the file system says about a file without reading it. Equal stamps mean the same contents (see
/// FileOps::stamp for when that holds).
struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; ///< last change of the contents
    std::int64_t changedNs = 0;  ///< last change of the contents or attributes (no program can set it back)
    /// False when the file was changed so recently, at the time of the stamp, that a later change could still
    /// fall within the same timestamp tick: such a stamp proves nothing, and the contents must be compared.
    bool settled = true;

    bool sameFile(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs &&
               changedNs == o.changedNs;
    }
};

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
    /// Opens the file for writing at its end, creating it when missing: how a log grows without rewriting it.
    virtual Handle openForAppend(const std::filesystem::path& path, std::string& error) = 0;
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
    /// The file's stamp, or nothing when it cannot be had (no such file, or file operations that cannot tell):
    /// a table then reads the file again rather than trust it unchanged.
    virtual std::optional<FileStamp> stamp(const std::filesystem::path& path);
};

/// The real file system (POSIX calls).
class PosixFileOps final : public FileOps
{
public:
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
    /// From stat(2). A stamp is not settled while the file's last change is less than StampSettleNs old by the
    /// system clock: a coarse timestamp tick (a few milliseconds on ext4, two seconds on FAT) could hold a second
    /// change of the same size.
    std::optional<FileStamp> stamp(const std::filesystem::path& path) override;
    static constexpr std::int64_t StampSettleNs = 3'000'000'000;

private:
    // So that failures of write, sync and close can name their file.
    std::unordered_map<Handle, std::filesystem::path> openFiles_;
};

/// Writes a whole file safely: to `path` + "_TEMP" first, synced, then renamed over `path`, then the folder synced.
/// Either the old or the new content is on disk afterwards. Used for the settings file and the report files.
bool writeFileAtomically(FileOps& ops, const std::filesystem::path& path, std::string_view bytes, std::string& error);

} // namespace pursekin
