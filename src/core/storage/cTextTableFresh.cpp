// SPDX-License-Identifier: MIT
// Opening a table again: the records in memory are kept when the files are still what this table last read or
// wrote, and read again otherwise.
//
// Why comparing stamps is safe. The table keeps, for its data file and its format file, the stamp taken just
// before it read the file (or just after its own save put the file in place) and the bytes it read or wrote. A
// file is taken as unchanged only when the file system reports the same device, inode, size, modification time
// and status-change time, in nanoseconds. Any way of changing a file's bytes changes at least one of these:
// writing in place sets the modification time; replacing the file (as editors and this program do, through a new
// file and a rename) gives another inode, or the same number reused with new times; copying back an old file with
// its times (cp -p, rsync -t, touch -d) still sets the status-change time, which no program can set back.
//
// The limit is the timestamp tick: a file system stamps times from a coarse clock (a few milliseconds on ext4,
// two seconds on FAT), so a second change of the same size within the same tick as the one stamped leaves every
// time as it was. A stamp is therefore trusted only once it is settled (FileOps: the file's last change was at
// least a few seconds old by the system clock when it was stamped; any later change then lands on a later tick).
// For a stamp that is not settled, as after every save, the file is read and compared byte for byte with what
// the table holds: a raw read, far cheaper than parsing the table. What is left unguarded: a clock set back by
// more than the settle time, a network file system whose server clock runs behind by as much, or a program
// that rewrites the file in place, keeps its size and resets both times with privileges no user program has.
#include "cTextTable.h"
#include "storage/TextTableNames.h"

namespace pursekin {

using namespace texttable;

bool cTextTable::stillHolds(KnownFile& known, const std::filesystem::path& path)
{
    if (!known.stamp) {
        return false;
    }
    const std::optional<FileStamp> now = files_.stamp(path);
    if (!now || !now->sameFile(*known.stamp)) {
        return false;
    }
    if (known.stamp->settled) {
        return true;
    }
    std::string why;
    const auto bytes = files_.readAll(path, why);
    if (!bytes || *bytes != known.bytes) {
        return false;
    }
    // Taken before the read that matched, so a change after it still shows as a new stamp.
    known.stamp = now;
    return true;
}

bool cTextTable::upToDate()
{
    // A change in memory (always saved or put back by the table classes, but a caller may have left one) and a
    // table that did not load completely are what a load would undo.
    if (!loadedCompletely_ || !formatLoaded_ || formatMissing_ || !records_ || records_->Identity() != linesFor_ ||
        records_->ChangeCount() != 0) {
        return false;
    }
    // A load tidies away a "bk" file left by a save stopped after its renames.
    if (files_.exists(withSuffix(dataFile_, "bk"))) {
        return false;
    }
    return stillHolds(format_, formatFile_) && stillHolds(data_, dataFile_);
}

bool cTextTable::Refresh()
{
    errorText_.clear();
    try {
        if (upToDate()) {
            // Where a load leaves the records: no filter, the file's order, the last record current.
            records_->ClearFilter();
            records_->SetSort(savedInIdOrder_ ? "ID" : "");
            records_->MoveLast();
            loadProblem_.clear();
            return true;
        }
    } catch (const RecordSetError&) {
        // A table that cannot be put in order is read again like a changed one.
    }
    // The old records go before the new ones are read, so the table is never in memory twice.
    {
        RecordSet::Ptr old = expectedShape();
        if (records_) {
            records_->swap(*old);
        } else {
            records_ = expectedShape();
        }
    }
    forgetFiles();
    formatFile_.clear();
    formatProblem_.clear();
    formatMissing_ = false;
    if (!formatPath_.empty()) {
        setFormatFile(formatPath_);
    }
    RecordSet::Ptr fresh;
    const bool done = loadInto(fresh, DataFileMissing::Create);
    records_->swap(*fresh);
    loadProblem_ = loadedCompletely_ ? std::string() : errorText_;
    return done;
}

} // namespace pursekin
