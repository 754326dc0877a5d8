// SPDX-License-Identifier: MIT
#pragma once

#include "storage/FileOps.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pursekin::test {

/// The real file system with faults on demand: counts every operation that changes something on disk (open for
/// writing, write, sync, close, rename, setReadOnly, remove, syncDirectory), and can make the Nth of them fail or
/// run a hook right after it (an `_exit` in a forked child simulates a crash at that point). Reads and existence
/// tests pass through uncounted.
class FaultyFileOps final : public FileOps
{
public:
    enum class Op
    {
        Open,
        Write,
        Sync,
        Close,
        Rename,
        SetReadOnly,
        Remove,
        SyncDirectory
    };

    struct Call
    {
        Op op;
        std::filesystem::path path;   ///< the file (for write, sync and close: the file opened with the handle)
        std::filesystem::path target; ///< the new name of a rename
    };

    /// Counting starts at zero: the next mutating operation is number 1.
    void restartCount();
    /// Number of mutating operations since the count started.
    int count() const { return static_cast<int>(calls_.size()); }
    /// The mutating operations since the count started, in order.
    const std::vector<Call>& calls() const { return calls_; }

    /// Operation number n (counted from the start of the count) fails without touching the disk; 0 disarms.
    void failAt(int n) { failAt_ = n; }
    /// Every operation on this file (or renaming to it) fails, until disarmed with an empty path: a disk that
    /// refuses one file for as long as a test needs.
    void failPath(std::filesystem::path path) { failPath_ = std::move(path); }
    /// The process ends right after operation number n: every later mutating operation fails without touching the
    /// disk, which stays exactly as the end left it; 0 disarms.
    void dieAfter(int n) { dieAfter_ = n; }
    /// Runs the hook right after operation number n has been carried out; 0 disarms.
    void callAfter(int n, std::function<void()> hook);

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
    std::optional<FileStamp> stamp(const std::filesystem::path& path) override;

private:
    /// Records the call; false when it is the one to fail (with the failure text in `error`).
    bool begin(Op op, const std::filesystem::path& path, std::string& error, const std::filesystem::path& target = {});
    void end();
    std::filesystem::path nameOf(Handle handle) const;

    PosixFileOps real_;
    std::vector<Call> calls_;
    std::map<Handle, std::filesystem::path> open_;
    int failAt_ = 0;
    int dieAfter_ = 0;
    std::filesystem::path failPath_;
    int hookAt_ = 0;
    std::function<void()> hook_;
};

/// Name of an operation, for test messages.
const char* toString(FaultyFileOps::Op op);

} // namespace pursekin::test
