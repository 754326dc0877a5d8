// SPDX-License-Identifier: MIT
// After a process end: the change whose commit record is there is finished, one whose record is not is taken back.
#include "change/ChangePath.h"

#include "change/ChangePathParts.h"

namespace pursekin {

using changepath::CommitHeader;
using changepath::labelOfLine;
using changepath::withSuffix;

namespace {

/// What a commit record says, when it is whole.
struct CommitRecord
{
    std::vector<TableKind> tables;
    std::string line;
};

std::optional<CommitRecord> readCommitRecord(const std::string& bytes)
{
    const std::size_t end = bytes.rfind("END ");
    if (end == std::string::npos || bytes.size() < end + 13 ||
        bytes.compare(end + 4, 8, crcText(bytes.substr(0, end))) != 0) {
        return std::nullopt;
    }
    const std::string body = bytes.substr(0, end);
    const std::size_t first = body.find('\n');
    const std::size_t second = first == std::string::npos ? first : body.find('\n', first + 1);
    if (second == std::string::npos || body.compare(0, first, CommitHeader) != 0) {
        return std::nullopt;
    }
    CommitRecord record;
    std::string_view names = std::string_view(body).substr(first + 1, second - first - 1);
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        const auto kind = tableNamed(names.substr(0, comma));
        if (!kind) {
            return std::nullopt;
        }
        record.tables.push_back(*kind);
        names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
    }
    record.line = body.substr(second + 1);
    return record;
}

} // namespace

std::vector<std::string> ChangePath::recover()
{
    std::vector<std::string> messages;
    FileOps& files = files_;
    const std::filesystem::path commitFile = commitRecordFile();
    std::string why;
    std::string ignored;
    std::optional<CommitRecord> record;
    recoveryStopped_ = false;
    if (files.exists(commitFile)) {
        if (const std::optional<std::string> bytes = files.readAll(commitFile, why)) {
            record = readCommitRecord(*bytes);
        }
        if (!record) {
            // The record was whole on disk before any table was renamed, so one that cannot be read now was
            // damaged afterwards: some tables may already be the new ones. Taking the change back would keep those
            // and drop the others; leave every file as it is for the user to decide.
            recoveryStopped_ = true;
            messages.push_back("Pursekin was ended while it saved a change, and the record of that change (" +
                               commitFile.string() + ") cannot be read" + (why.empty() ? "" : ": " + why) +
                               ". Pursekin cannot tell whether the change is wholly in place, so it has changed "
                               "nothing and does not open the budget.\n\nTo go on with the tables as they are now, "
                               "move that file out of the folder and start Pursekin again; if the budget is then not "
                               "right, restore a backup (File > Restore Backup…).");
            return messages;
        }
    }
    if (record) {
        bool finished = true;
        // Whether the process ended before the change was wholly in place; when only the record was left (its
        // removal failed, and the user was told the change was saved), there is nothing to tell.
        bool completed = false;
        for (const TableKind kind : record->tables) {
            const std::filesystem::path data = storedFile(kind);
            const std::filesystem::path temp = withSuffix(data, "_TEMP");
            const std::filesystem::path bk = withSuffix(data, "bk");
            if (files.exists(temp)) {
                completed = true;
                if (files.exists(data)) {
                    if (files.exists(bk)) {
                        files.setReadOnly(bk, false, ignored);
                        files.remove(bk, ignored);
                    }
                    finished = finished && files.rename(data, bk, why);
                }
                finished = finished && files.rename(temp, data, why);
                // The tables are kept read-only against stray edits; the settings file is the user's to edit.
                if (kind != TableKind::Settings) {
                    files.setReadOnly(data, true, ignored);
                }
            }
            if (files.exists(bk) && files.exists(data)) {
                files.setReadOnly(bk, false, ignored);
                files.remove(bk, ignored);
            }
        }
        files.syncDirectory(commitFile.parent_path(), ignored);
        if (finished && !record->line.empty() && !history_.fileHolds(record->line)) {
            completed = true;
            finished = history_.append(record->line, why);
        }
        if (!finished) {
            messages.push_back("Pursekin was ended while it saved " + labelOfLine(record->line) +
                               ", and finishing that change failed: " + why +
                               " Pursekin tries again at its next start.");
            return messages;
        }
        files.remove(commitFile, ignored);
        if (completed) {
            messages.push_back("Pursekin was ended while it saved " + labelOfLine(record->line) +
                               ". The change has now been completed.");
        }
        return messages;
    }
    bool takenBack = false;
    std::vector<std::filesystem::path> temps;
    for (const TableKind kind : AllTableKinds) {
        temps.push_back(withSuffix(storedFile(kind), "_TEMP"));
    }
    temps.push_back(withSuffix(storedFile(TableKind::Settings), "_TEMP"));
    temps.push_back(withSuffix(commitFile, "_TEMP"));
    for (const std::filesystem::path& temp : temps) {
        // Something of that name that is not ours to remove (a folder) says nothing about a change.
        if (files.exists(temp)) {
            files.setReadOnly(temp, false, ignored);
            takenBack = files.remove(temp, ignored) || takenBack;
        }
    }
    if (takenBack) {
        messages.push_back("Pursekin was ended while it saved a change, before the change was complete. It has been "
                           "taken back: the budget is as it was before that change.");
    }
    return messages;
}

std::string ChangePath::openHistory()
{
    historyLoaded_ = true;
    return history_.load(clock_.now());
}

History& ChangePath::loadedHistory() const
{
    if (!historyLoaded_) {
        historyLoaded_ = true;
        history_.load(clock_.now());
    }
    return history_;
}

const History& ChangePath::history() const
{
    return loadedHistory();
}

} // namespace pursekin
