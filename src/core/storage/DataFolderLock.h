// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pursekin {

/// Keeps a second Pursekin away from a data folder that one already has open: each keeps its tables in memory and
/// rewrites whole files, so two on one budget would silently drop each other's changes.
///
/// The lock is an flock() on the file "pursekin.lock" inside the data folder, not the file's existence. The
/// kernel drops the lock when the last descriptor of the open file goes away, which includes a process that
/// crashes or is killed, so a lock file left behind by a crashed run holds nothing and the next start takes it
/// over at once: there is no stale lock to detect by process number or age, and none that could lock the user
/// out. The descriptor is opened close-on-exec, so a program started from Pursekin (the file manager opened from
/// About) never inherits the lock and keeps it past Pursekin's end. flock() conflicts between two open file
/// descriptions even inside one process, which is what the tests rely on.
class DataFolderLock
{
public:
    static constexpr std::string_view FileName = "pursekin.lock";

    enum class Result
    {
        Taken,
        HeldElsewhere, ///< another running Pursekin has the folder open
        Failed         ///< the lock file could not be opened or locked; `error` says why
    };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// Takes the lock on `folder` without waiting. Creates the lock file when it is missing and never writes to
    /// it, so a start that finds the folder taken changes nothing on disk.
    Result take(const std::filesystem::path& folder, std::string& error);
    /// Gives the lock back; also done by the destructor and, for a process that ends any other way, by the system.
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace pursekin
