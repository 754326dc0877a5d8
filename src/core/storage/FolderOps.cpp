// SPDX-License-Identifier: MIT
#include "storage/FolderOps.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace pursekin {

bool PosixFolderOps::exists(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool PosixFolderOps::isDirectory(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool PosixFolderOps::isWritable(const std::filesystem::path& folder, std::string& error)
{
    // Creating and renaming files needs both write and search permission on the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "Cannot write to " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PosixFolderOps::createDirectories(const std::filesystem::path& folder, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        error = "Could not create the folder " + folder.string() + ": " +
                (ec ? ec.message() : std::string("a file of that name is in the way"));
        return false;
    }
    return true;
}

} // namespace pursekin
