// SPDX-License-Identifier: MIT
#include "storage/FolderOps.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace pursekin {

bool PosixFolderOps::exists(const std::filesystem::path& path)
{
    // The error_code overload turns any failure, such as a permission error on a parent, into
    // false instead of an exception.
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
    // The is_directory check catches a plain file in the way, which create_directories may leave
    // without setting ec.
    if (ec || !std::filesystem::is_directory(folder)) {
        error = "Could not create the folder " + folder.string() + ": " +
                (ec ? ec.message() : std::string("a file of that name is in the way"));
        return false;
    }
    return true;
}

namespace {

// Off with the group's and others' bits; false with `error` set when the change is refused.
bool tighten(const std::filesystem::path& path, bool& tightened, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at a link itself. A link, or a path that cannot be examined, is left as
    // it is and counts as success.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || fs::is_symlink(status)) {
        return true;
    }
    const fs::perms open = fs::perms::group_all | fs::perms::others_all;
    // Example: 0755 has group and other bits, so it becomes 0700 and tightened is set; 0700 is
    // left alone and tightened is not touched.
    if ((status.permissions() & open) == fs::perms::none) {
        return true;
    }
    fs::permissions(path, open, fs::perm_options::remove, ec);
    if (ec) {
        error = "Could not make " + path.string() + " private: " + ec.message();
        return false;
    }
    tightened = true;
    return true;
}

} // namespace

bool PosixFolderOps::makePrivate(const std::filesystem::path& folder, bool& tightened, std::string& error)
{
    tightened = false;
    if (!tighten(folder, tightened, error)) {
        return false;
    }
    // Entries inside report into their own flag, so `tightened` speaks for the folder alone.
    bool inside = false;
    std::error_code ec;
    // The iteration does not follow directory symlinks. An error stops it and is reported after
    // the loop, and entries tightened before a failure stay tightened.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!tighten(it->path(), inside, error)) {
            return false;
        }
    }
    if (ec) {
        error = "Could not make " + folder.string() + " private: " + ec.message();
        return false;
    }
    return true;
}

bool PosixFolderOps::removeAll(const std::filesystem::path& folder, std::string& error)
{
    std::error_code ec;
    // remove_all of a missing path is no error, so that case returns true.
    std::filesystem::remove_all(folder, ec);
    if (ec) {
        error = "Could not delete the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace pursekin
