// SPDX-License-Identifier: MIT
#include "storage/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pursekin {

DataFolderLock::~DataFolderLock()
{
    release();
}

DataFolderLock::Result DataFolderLock::take(const std::filesystem::path& folder, std::string& error)
{
    // Any lock this object already holds is dropped first. flock() conflicts between two open
    // descriptions even in one process, so taking the same folder again would otherwise report
    // HeldElsewhere against itself.
    release();
    const std::filesystem::path file = folder / FileName;
    int fd = -1;
    do {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = "Could not open " + file.string() + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int rc = -1;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // The error is saved before close(), which may overwrite errno. Only EWOULDBLOCK (another
        // holder) is not reported as a failure.
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) {
            return Result::HeldElsewhere;
        }
        error = "Could not lock " + file.string() + ": " + std::strerror(why);
        return Result::Failed;
    }
    // fd_ is set only on success, so held() stays false after either failure.
    fd_ = fd;
    return Result::Taken;
}

void DataFolderLock::release()
{
    if (fd_ >= 0) {
        // Closing the only descriptor of the open file drops the flock() with it.
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace pursekin
