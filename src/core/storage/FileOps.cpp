// SPDX-License-Identifier: MIT
#include "FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace pursekin {

namespace {

// Builds the text every failure here reports; action "delete" gives "Could not delete <path>:
// <strerror text>.". err is passed in because errno may change before the text is built.
std::string describe(const char* action, const std::filesystem::path& path, int err)
{
    return std::string("Could not ") + action + " " + path.string() + ": " + std::strerror(err) + ".";
}

// Maps a handle back to the path recorded when it was opened; a handle never recorded, or already
// closed, is named by its number instead.
std::filesystem::path nameOf(const std::unordered_map<FileOps::Handle, std::filesystem::path>& files,
                             FileOps::Handle handle)
{
    const auto it = files.find(handle);
    return it == files.end() ? std::filesystem::path("(file handle " + std::to_string(handle) + ")") : it->second;
}

} // namespace

std::optional<FileStamp> FileOps::stamp(const std::filesystem::path&)
{
    // The base class cannot tell, so callers get no stamp and read the file again.
    return std::nullopt;
}

std::optional<FileStamp> PosixFileOps::stamp(const std::filesystem::path& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    const auto ns = [](const struct timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(t.tv_nsec);
    };
    FileStamp result;
    result.device = static_cast<std::uint64_t>(st.st_dev);
    result.inode = static_cast<std::uint64_t>(st.st_ino);
    result.size = static_cast<std::uint64_t>(st.st_size);
    result.modifiedNs = ns(st.st_mtim);
    result.changedNs = ns(st.st_ctim);
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The newer of the two times counts, since ctime also moves on attribute changes. With
    // StampSettleNs of three seconds, a file last changed 1 s before the stamp gives 1e9 < 3e9 and
    // is not settled; one changed 5 s before is settled.
    result.settled = ns(now) - std::max(result.modifiedNs, result.changedNs) >= StampSettleNs;
    return result;
}

bool PosixFileOps::exists(const std::filesystem::path& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> PosixFileOps::readAll(const std::filesystem::path& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = describe("open", path, errno);
        return std::nullopt;
    }
    std::string data;
    struct stat st;
    // One allocation of the right size up front: table files reach tens of megabytes. A table's bytes become the
    // buffer its next save writes in, so they get room to grow a little; pages never written cost nothing.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        // Example: a 32,000,000-byte file reserves 32,000,000 + 1,000,000 + 4,096 bytes and is
        // sized to 32,000,000, so the loop reads straight into place.
        const auto size = static_cast<std::size_t>(st.st_size);
        data.reserve(size + size / 32 + 4096);
        data.resize(size);
    }
    // used counts the bytes actually read. When fstat fails or reports 0 the string starts empty,
    // and every read goes through probe and is appended.
    std::size_t used = 0;
    char probe[4096];
    for (;;) {
        // Once the expected size is in, a small read finds the end of the file; growing the buffer (a copy of the
        // whole table) is only for a file that grew after fstat or reports no size.
        const bool full = used == data.size();
        const ssize_t n = full ? ::read(fd, probe, sizeof probe) : ::read(fd, data.data() + used, data.size() - used);
        if (n < 0) {
            // An interrupted read is retried with used unchanged, so no position is lost.
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            error = describe("read", path, err);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        if (full) {
            data.append(probe, static_cast<std::size_t>(n));
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Trims the presized buffer to what was read, so a file that shrank after fstat does not keep
    // trailing zero bytes.
    data.resize(used);
    return data;
}

FileOps::Handle PosixFileOps::openForWrite(const std::filesystem::path& path, std::string& error)
{
    // A budget is nobody else's business: what Pursekin writes is readable by the user alone, whatever the umask.
    int fd;
    do {
        // O_TRUNC empties an existing file. The 0600 mode applies only when the file is created,
        // so an existing file keeps its permissions.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = describe("create", path, errno);
        return InvalidHandle;
    }
    openFiles_[fd] = path;
    return fd;
}

FileOps::Handle PosixFileOps::openForAppend(const std::filesystem::path& path, std::string& error)
{
    int fd;
    do {
        // O_APPEND makes every write land at the current end of the file, even if something else
        // wrote there in between.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = describe("open", path, errno);
        return InvalidHandle;
    }
    openFiles_[fd] = path;
    return fd;
}

bool PosixFileOps::write(Handle handle, std::string_view data, std::string& error)
{
    // ::write may write less than asked; the loop drops what was written from the front of data
    // and writes the rest until nothing is left.
    while (!data.empty()) {
        const ssize_t n = ::write(handle, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            error = describe("write to", nameOf(openFiles_, handle), err);
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool PosixFileOps::sync(Handle handle, std::string& error)
{
    if (::fsync(handle) != 0) {
        const int err = errno;
        error = describe("flush to disk", nameOf(openFiles_, handle), err);
        return false;
    }
    return true;
}

bool PosixFileOps::close(Handle handle, std::string& error)
{
    // No retry on EINTR: on Linux the descriptor is released even then, and a retry could close another file.
    const int result = ::close(handle);
    // errno is read at once, and the map entry is erased even when close fails, because the
    // descriptor is gone either way.
    const int err = errno;
    const std::filesystem::path name = nameOf(openFiles_, handle);
    openFiles_.erase(handle);
    if (result != 0) {
        error = describe("close", name, err);
        return false;
    }
    return true;
}

bool PosixFileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error)
{
    // ::rename replaces an existing target in one step, so anyone opening `to` sees either the old
    // file or the new one.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int err = errno;
        error = "Could not rename " + from.string() + " to " + to.string() + ": " + std::strerror(err) + ".";
        return false;
    }
    return true;
}

bool PosixFileOps::setReadOnly(const std::filesystem::path& path, bool readOnly, std::string& error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = describe("read the attributes of", path, errno);
        return false;
    }
    // Keeps only the permission, setuid, setgid and sticky bits. Example: 0644 becomes 0444 when
    // made read-only, and 0444 becomes 0644 when made writable, since only the owner's write bit
    // comes back.
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    if (::chmod(path.c_str(), mode) != 0) {
        error = describe(readOnly ? "make read-only" : "make writable", path, errno);
        return false;
    }
    return true;
}

bool PosixFileOps::remove(const std::filesystem::path& path, std::string& error)
{
    if (::unlink(path.c_str()) != 0) {
        error = describe("delete", path, errno);
        return false;
    }
    return true;
}

bool PosixFileOps::syncDirectory(const std::filesystem::path& folder, std::string& error)
{
    // An empty folder, which path.parent_path() gives for a bare file name, means the current
    // directory.
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = describe("open the folder", dir, errno);
        return false;
    }
    // Syncing the directory descriptor makes its entries, such as a just-renamed file, durable.
    // errno is kept before close() can change it.
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
        error = describe("flush to disk the folder", dir, err);
    }
    return ok;
}

bool writeFileAtomically(FileOps& ops, const std::filesystem::path& path, std::string_view bytes, std::string& error)
{
    // Example: settings.ini is written as settings.ini_TEMP beside it, so the rename stays within
    // one folder.
    const std::filesystem::path temp(path.native() + "_TEMP");
    std::string why;
    if (ops.exists(temp)) {
        // Left by an interrupted write; it may carry the read-only attribute, which would refuse the new content.
        if (!ops.setReadOnly(temp, false, why) || !ops.remove(temp, why)) {
            error = why;
            return false;
        }
    }
    const FileOps::Handle handle = ops.openForWrite(temp, why);
    if (handle == FileOps::InvalidHandle) {
        error = why;
        return false;
    }
    // The temp file is synced before the rename, so the new name never points to contents not yet
    // on disk. On failure the handle is closed and the partial temp file removed, with their own
    // errors ignored so the first one is reported.
    if (!ops.write(handle, bytes, why) || !ops.sync(handle, why)) {
        error = "Could not write " + temp.string() + ". " + why;
        std::string ignored;
        ops.close(handle, ignored);
        ops.remove(temp, ignored);
        return false;
    }
    if (!ops.close(handle, why)) {
        error = "Could not write " + temp.string() + ". " + why;
        std::string ignored;
        ops.remove(temp, ignored);
        return false;
    }
    // Until this rename succeeds, path still holds its old content.
    if (!ops.rename(temp, path, why)) {
        error = why;
        std::string ignored;
        ops.remove(temp, ignored);
        return false;
    }
    // The rename has already happened, so a failed folder sync returns false even though path now
    // has the new content.
    if (!ops.syncDirectory(path.parent_path(), why)) {
        error = why;
        return false;
    }
    return true;
}

} // namespace pursekin
