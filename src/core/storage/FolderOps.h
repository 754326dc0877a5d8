// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace pursekin {

/// The folder operations of start-up (finding, making and checking the data folder) behind one small interface,
/// so tests can give a folder that cannot be made or written even when they run as root. Files inside the
/// folders are read and written through FileOps.
class FolderOps
{
public:
    virtual ~FolderOps() = default;
    /// Whether anything (file or folder) is at `path`.
    virtual bool exists(const std::filesystem::path& path) = 0;
    virtual bool isDirectory(const std::filesystem::path& path) = 0;
    /// Whether this process may create and replace files in the folder.
    virtual bool isWritable(const std::filesystem::path& folder, std::string& error) = 0;
    /// Makes the folder and any missing parents; true when it exists afterwards.
    virtual bool createDirectories(const std::filesystem::path& folder, std::string& error) = 0;
    /// Takes every permission of the group and of others off the folder and everything in it (symbolic links are
    /// left alone). `tightened` tells whether the folder itself had one: only then could another user reach what is
    /// in it, so a file with the usual permissions put into a private folder is closed without counting.
    virtual bool makePrivate(const std::filesystem::path& folder, bool& tightened, std::string& error) = 0;
    /// Deletes the folder and everything in it; true when nothing is left at `folder`.
    virtual bool removeAll(const std::filesystem::path& folder, std::string& error) = 0;
};

/// The real file system.
class PosixFolderOps final : public FolderOps
{
public:
    bool exists(const std::filesystem::path& path) override;
    bool isDirectory(const std::filesystem::path& path) override;
    bool isWritable(const std::filesystem::path& folder, std::string& error) override;
    bool createDirectories(const std::filesystem::path& folder, std::string& error) override;
    bool makePrivate(const std::filesystem::path& folder, bool& tightened, std::string& error) override;
    bool removeAll(const std::filesystem::path& folder, std::string& error) override;
};

} // namespace pursekin
