// SPDX-License-Identifier: MIT
#include "MemoryFileOps.h"

namespace pursekin {

namespace {

// Builds the message for a missing path; e.g. action "open" and path "a.txt" give "Could not open
// a.txt: No such file or directory."
std::string noSuchFile(const char* action, const std::filesystem::path& path)
{
    return std::string("Could not ") + action + " " + path.string() + ": No such file or directory.";
}

} // namespace

void MemoryFileOps::put(const std::filesystem::path& path, std::string bytes, bool readOnly)
{
    // operator[] inserts a default File (number 0) for a new path, so a zero number marks a fresh
    // entry. A file being replaced keeps its number, so stamp sees the same inode before and
    // after.
    File& file = files_[path];
    if (file.number == 0) {
        file.number = nextNumber_++;
    }
    file.bytes = std::move(bytes);
    file.readOnly = readOnly;
    // Each touch takes the next change number, so a stamp taken before this call never equals one
    // taken after.
    touch(file);
}

std::optional<FileStamp> MemoryFileOps::stamp(const std::filesystem::path& path)
{
    const auto it = files_.find(path);
    if (it == files_.end()) {
        return std::nullopt;
    }
    FileStamp result;
    result.inode = it->second.number;
    result.size = it->second.bytes.size();
    // One counter serves as both times, so any content or attribute change moves both at once; no
    // two changes share a value.
    result.modifiedNs = it->second.change;
    result.changedNs = it->second.change;
    return result;
}

std::optional<std::string> MemoryFileOps::contents(const std::filesystem::path& path) const
{
    const auto it = files_.find(path);
    if (it == files_.end()) {
        return std::nullopt;
    }
    return it->second.bytes;
}

bool MemoryFileOps::isReadOnly(const std::filesystem::path& path) const
{
    const auto it = files_.find(path);
    // A path that does not exist reads as not read-only.
    return it != files_.end() && it->second.readOnly;
}

bool MemoryFileOps::exists(const std::filesystem::path& path)
{
    return files_.count(path) != 0;
}

std::optional<std::string> MemoryFileOps::readAll(const std::filesystem::path& path, std::string& error)
{
    const auto it = files_.find(path);
    if (it == files_.end()) {
        error = noSuchFile("open", path);
        return std::nullopt;
    }
    return it->second.bytes;
}

FileOps::Handle MemoryFileOps::openForWrite(const std::filesystem::path& path, std::string& error)
{
    // Only an existing read-only file is refused; any other path is created or emptied. Handles
    // come from a counter starting at 3 that only grows, so a closed handle's number is never
    // handed out again.
    const auto it = files_.find(path);
    if (it != files_.end() && it->second.readOnly) {
        error = "Could not create " + path.string() + ": Permission denied.";
        return InvalidHandle;
    }
    File& file = files_[path];
    if (file.number == 0) {
        file.number = nextNumber_++;
    }
    // The bytes are cleared at open, not at the first write, so a file opened and closed with
    // nothing written ends up empty, as with a truncating open.
    file.bytes.clear();
    touch(file);
    const Handle handle = nextHandle_++;
    open_[handle] = path;
    return handle;
}

FileOps::Handle MemoryFileOps::openForAppend(const std::filesystem::path& path, std::string& error)
{
    const auto it = files_.find(path);
    if (it == files_.end()) {
        // A missing file cannot be read-only, so appending to it is the same as creating it.
        return openForWrite(path, error);
    }
    if (it->second.readOnly) {
        error = "Could not open " + path.string() + ": Permission denied.";
        return InvalidHandle;
    }
    // Opening an existing file for append leaves its change number alone; only a write counts as a
    // change.
    const Handle handle = nextHandle_++;
    open_[handle] = path;
    return handle;
}

MemoryFileOps::File* MemoryFileOps::openFile(Handle handle, const char* action, std::string& error)
{
    // The handle maps to a path, not to the File, so a rename or remove after opening is noticed
    // here on the next use.
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        error =
            std::string("Could not ") + action + " (file handle " + std::to_string(handle) + "): Bad file descriptor.";
        return nullptr;
    }
    // A file renamed or removed while open keeps no name here; writing to it would go nowhere that can be read.
    const auto file = files_.find(it->second);
    if (file == files_.end()) {
        error = noSuchFile(action, it->second);
        return nullptr;
    }
    return &file->second;
}

bool MemoryFileOps::write(Handle handle, std::string_view data, std::string& error)
{
    File* file = openFile(handle, "write to", error);
    if (!file) {
        return false;
    }
    // Writes always go to the end: an append handle keeps the old bytes, and a write handle's file
    // was emptied when it was opened.
    file->bytes.append(data);
    touch(*file);
    return true;
}

bool MemoryFileOps::sync(Handle handle, std::string& error)
{
    // Nothing is buffered, so a flush only checks that the handle still reaches a file.
    return openFile(handle, "flush to disk", error) != nullptr;
}

bool MemoryFileOps::close(Handle handle, std::string& error)
{
    // Only the handle map is checked, so closing a handle whose file was since removed still
    // succeeds.
    if (open_.erase(handle) == 0) {
        error = "Could not close (file handle " + std::to_string(handle) + "): Bad file descriptor.";
        return false;
    }
    return true;
}

bool MemoryFileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error)
{
    const auto it = files_.find(from);
    if (it == files_.end()) {
        error = "Could not rename " + from.string() + " to " + to.string() + ": No such file or directory.";
        return false;
    }
    // Renaming a file onto its own name returns early, so its change number does not move.
    if (from == to) {
        return true;
    }
    // Moving the File carries its number, so the inode survives the rename. files_[to] replaces
    // any file already at the destination, as a rename over an existing target does.
    File moved = std::move(it->second);
    files_.erase(it);
    touch(moved);
    files_[to] = std::move(moved);
    return true;
}

bool MemoryFileOps::setReadOnly(const std::filesystem::path& path, bool readOnly, std::string& error)
{
    const auto it = files_.find(path);
    if (it == files_.end()) {
        error = noSuchFile("read the attributes of", path);
        return false;
    }
    it->second.readOnly = readOnly;
    // An attribute change counts as a change, so the stamp moves.
    touch(it->second);
    return true;
}

bool MemoryFileOps::remove(const std::filesystem::path& path, std::string& error)
{
    // Removal ignores the read-only flag and any open handles; those handles then fail in
    // openFile.
    if (files_.erase(path) == 0) {
        error = noSuchFile("delete", path);
        return false;
    }
    return true;
}

// There are no folders to flush, so this always succeeds.
bool MemoryFileOps::syncDirectory(const std::filesystem::path&, std::string&)
{
    return true;
}

} // namespace pursekin
