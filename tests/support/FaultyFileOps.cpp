// SPDX-License-Identifier: MIT
#include "support/FaultyFileOps.h"

namespace pursekin::test {

// Wraps the real POSIX file layer so a test can refuse, or run a hook after, a chosen
// disk-changing operation. Each mutating method first calls begin, which records a Call and
// decides from the count, the fail path or the death point whether to refuse. Only after that
// check passes does the real operation run, and then end fires the hook when the count matches.
// Open handles are mapped to their paths so that write, sync and close are recorded by file name.
// Reads, existence checks and stamps pass straight through uncounted.
const char* toString(FaultyFileOps::Op op)
{
    switch (op) {
    case FaultyFileOps::Op::Open:
        return "open";
    case FaultyFileOps::Op::Write:
        return "write";
    case FaultyFileOps::Op::Sync:
        return "sync";
    case FaultyFileOps::Op::Close:
        return "close";
    case FaultyFileOps::Op::Rename:
        return "rename";
    case FaultyFileOps::Op::SetReadOnly:
        return "setReadOnly";
    case FaultyFileOps::Op::Remove:
        return "remove";
    case FaultyFileOps::Op::SyncDirectory:
        return "syncDirectory";
    }
    return "?";
}

void FaultyFileOps::restartCount()
{
    // Emptying the record is what resets count(), so failAt, dieAfter and callAfter numbers are
    // then counted from here.
    calls_.clear();
}

void FaultyFileOps::callAfter(int n, std::function<void()> hook)
{
    hookAt_ = n;
    hook_ = std::move(hook);
}

bool FaultyFileOps::begin(Op op, const std::filesystem::path& path, std::string& error,
                          const std::filesystem::path& target)
{
    // The call is recorded before any check, so a refused operation still takes its number.
    calls_.push_back({op, path, target});
    // Strictly greater: dieAfter(3) lets operations 1 to 3 run and refuses the 4th onward. This
    // check comes first, so those refusals carry the end-of-process text.
    if (dieAfter_ > 0 && count() > dieAfter_) {
        error = "The process has ended.";
        return false;
    }
    // A failAt_ of 0 never matches, since the count is at least 1 after the push. Comparing target
    // too lets failPath refuse a rename onto the file.
    if (count() == failAt_ || (!failPath_.empty() && (path == failPath_ || target == failPath_))) {
        error = std::string("Injected failure of ") + toString(op) + " on " + path.string() + ".";
        return false;
    }
    return true;
}

void FaultyFileOps::end()
{
    // Reached after the real operation whether or not it succeeded; refused operations return
    // before this, so they never fire the hook.
    if (count() == hookAt_ && hook_) {
        hook_();
    }
}

std::filesystem::path FaultyFileOps::nameOf(Handle handle) const
{
    const auto it = open_.find(handle);
    // Unknown or already closed handles give an empty path, which is then what gets recorded for
    // them.
    return it == open_.end() ? std::filesystem::path() : it->second;
}

bool FaultyFileOps::exists(const std::filesystem::path& path)
{
    return real_.exists(path);
}

std::optional<FileStamp> FaultyFileOps::stamp(const std::filesystem::path& path)
{
    return real_.stamp(path);
}

std::optional<std::string> FaultyFileOps::readAll(const std::filesystem::path& path, std::string& error)
{
    return real_.readAll(path, error);
}

FileOps::Handle FaultyFileOps::openForWrite(const std::filesystem::path& path, std::string& error)
{
    if (!begin(Op::Open, path, error)) {
        return InvalidHandle;
    }
    const Handle handle = real_.openForWrite(path, error);
    if (handle != InvalidHandle) {
        open_[handle] = path;
    }
    end();
    return handle;
}

FileOps::Handle FaultyFileOps::openForAppend(const std::filesystem::path& path, std::string& error)
{
    if (!begin(Op::Open, path, error)) {
        return InvalidHandle;
    }
    const Handle handle = real_.openForAppend(path, error);
    if (handle != InvalidHandle) {
        open_[handle] = path;
    }
    end();
    return handle;
}

bool FaultyFileOps::write(Handle handle, std::string_view data, std::string& error)
{
    if (!begin(Op::Write, nameOf(handle), error)) {
        return false;
    }
    const bool ok = real_.write(handle, data, error);
    end();
    return ok;
}

bool FaultyFileOps::sync(Handle handle, std::string& error)
{
    if (!begin(Op::Sync, nameOf(handle), error)) {
        return false;
    }
    const bool ok = real_.sync(handle, error);
    end();
    return ok;
}

bool FaultyFileOps::close(Handle handle, std::string& error)
{
    // Kept rather than returned at once, because the real descriptor is closed either way.
    const bool injected = !begin(Op::Close, nameOf(handle), error);
    // A failed close still releases the descriptor, as close(2) does on Linux.
    std::string ignored;
    // On an injected failure the real close's own message goes to a scratch string, keeping the
    // injected text in error.
    const bool ok = real_.close(handle, injected ? ignored : error);
    open_.erase(handle);
    if (injected) {
        return false;
    }
    end();
    return ok;
}

bool FaultyFileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error)
{
    if (!begin(Op::Rename, from, error, to)) {
        return false;
    }
    const bool ok = real_.rename(from, to, error);
    end();
    return ok;
}

bool FaultyFileOps::setReadOnly(const std::filesystem::path& path, bool readOnly, std::string& error)
{
    if (!begin(Op::SetReadOnly, path, error)) {
        return false;
    }
    const bool ok = real_.setReadOnly(path, readOnly, error);
    end();
    return ok;
}

bool FaultyFileOps::remove(const std::filesystem::path& path, std::string& error)
{
    if (!begin(Op::Remove, path, error)) {
        return false;
    }
    const bool ok = real_.remove(path, error);
    end();
    return ok;
}

bool FaultyFileOps::syncDirectory(const std::filesystem::path& folder, std::string& error)
{
    if (!begin(Op::SyncDirectory, folder, error)) {
        return false;
    }
    const bool ok = real_.syncDirectory(folder, error);
    end();
    return ok;
}

} // namespace pursekin::test
