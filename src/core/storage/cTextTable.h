// SPDX-License-Identifier: MIT
#pragma once

#include "storage/FileOps.h"
#include "storage/RecordSet.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

/// The character that separates fields in table files and in report.dat.
inline constexpr char FieldSep = '\x01';

/// One table kept in a record set and stored as a data file plus a format file (one line per declared field:
/// name, type code, defined size). Every save rewrites the whole data file through "<data>_TEMP" and "<data>bk"
/// so that the old table stays complete on disk until the new one is.
///
/// The table keeps the bytes its data file holds and where each record's line lies in them, and the record set
/// marks the records that change: a save formats only those and copies the rest, so it costs about the writes and
/// syncs; the bytes are exactly those formatting every record would give (a line read from the file is kept only
/// when it is what formatting its record gives). Refresh uses the same bytes to tell an unchanged file.
///
/// Safety beyond the plain sequence: the temporary file is synced before any rename and the folder after the last;
/// a "bk" file without a data file (a save interrupted between its renames) is restored at load; a table that did
/// not load completely never saves over its data file; text that the file cannot hold is refused before writing.
///
/// A save is all or nothing, in memory as on disk: when it fails before the new file is in place, the record set
/// is put back as the file holds it (revert) and errorText() says what failed; once the new file is in place the
/// save has happened, whatever a later step says.
class cTextTable
{
public:
    explicit cTextTable(FileOps& files);

    /// The table's records to read, filter and move through: declared fields first, then the hidden Modified, New
    /// and RowNumber. Every reader gets this view; never null (a table that cannot load has an empty record set).
    RecordView& rs() const { return *records_; }
    /// The same records to write, for the table's owner alone: the record class that feeds the change path, and
    /// the change path putting a step back. Reached only through a table that is not const.
    RecordSet& records() { return *records_; }

    void setDataFile(const std::filesystem::path& path);
    /// Remembers the path if the file exists; otherwise records "The format file, <path> does not exist."
    void setFormatFile(const std::filesystem::path& path);
    /// The fields (and types) the owner reads and writes. A format file that lacks one of them is damaged; a table
    /// whose format did not load gets exactly these fields and no records, so that every question asked of it
    /// answers "nothing" instead of failing.
    void setExpectedFields(std::vector<FieldInfo> fields);

    bool LoadData();
    bool Save();

    /// A save in two steps, so that several tables can change together: prepareSave writes the new table to
    /// "<data>_TEMP", synced, and leaves the data file as it was (on failure the table is put back as its file holds
    /// it, as Save does); placePrepared renames it into place through "bk". Between the two, abandonPrepared drops
    /// the new file and puts the table back as its file holds it. A prepared table whose placing failed still has
    /// its "_TEMP" file, and placePrepared may be called again.
    bool prepareSave();
    bool placePrepared(std::string& error);
    void abandonPrepared();
    bool hasPrepared() const { return prepared_.has_value(); }
    /// Puts a record with this ID into the table (no record may have it yet), in its place in ID order, marked new:
    /// how a taken-back delete brings a record back as it was.
    bool AddNewWithId(std::int32_t id);
    bool AddNew();
    bool Delete(std::int32_t id);
    bool Find(std::int32_t id);
    long long RecordCount() const;
    /// Puts the record set back exactly as the data file holds it (in the same record set object, so every holder
    /// sees it), dropping every change made since the last load or save. True when the file loaded completely.
    bool revert();
    /// Makes the table what a fresh table object given the same files would load (the records, no filter, the
    /// file's order, the last record current, errorText() and loadProblem() as a load leaves them), reading the
    /// files only when they are not what this table last read or wrote (see cTextTableFresh.cpp). The old records
    /// are let go before new ones are read. True when the table loaded completely.
    bool Refresh();

    /// Text of the failure of the latest operation; each Save, AddNew and Delete starts without one, so an old
    /// failure never shows up for a later one.
    const std::string& errorText() const { return errorText_; }
    /// False after a load that failed wholly or partly: Save then refuses, so a partial table never replaces
    /// its data file.
    bool loadedCompletely() const { return loadedCompletely_; }
    /// False when the format file was missing or damaged: the table then has no records at all (see
    /// setExpectedFields) and the screens that need it say so instead of opening.
    bool formatLoaded() const { return formatLoaded_; }
    /// Why the latest load (or revert) did not read the whole table; empty when it did.
    const std::string& loadProblem() const { return loadProblem_; }
    const std::filesystem::path& dataFile() const { return dataFile_; }

private:
    bool fail(std::string text);
    /// Fails a save that left the data file as it was: memory is put back to match it.
    bool failAndRevert(std::string text);
    RecordSet::Ptr expectedShape() const;
    enum class DataFileMissing
    {
        Create,
        LeaveMissing
    };
    bool loadInto(RecordSet::Ptr& target, DataFileMissing missing);
    bool loadFormat(RecordSet::Ptr& target);
    bool checkExpectedFields(const RecordSet& set);
    bool prepareDataFile(DataFileMissing missing);
    bool loadRecords(RecordSet& target);
    /// Where a record's line, CR LF included, lies in the data file's bytes; length 0: not known.
    struct LineRef
    {
        std::uint64_t start = 0;
        std::uint32_t length = 0;
    };
    /// A file as this table last read or wrote it.
    struct KnownFile
    {
        std::optional<FileStamp> stamp; ///< taken before reading, or after writing
        std::string bytes;
    };
    void forgetFiles();
    void keepLoadedLines(RecordSet& target, std::string bytes);
    bool buildFileContent(std::string& out);
    bool appendRecord(const std::vector<int>& stored, std::size_t separators, int id, std::string& out);
    bool writeTempFile(std::string_view content);
    bool renameIntoPlace(std::string& why);
    void keepWritten(std::string content);
    bool upToDate();
    bool stillHolds(KnownFile& known, const std::filesystem::path& path);

    RecordSet::Ptr records_;
    FileOps& files_;
    std::filesystem::path dataFile_;
    std::filesystem::path formatFile_;
    std::filesystem::path formatPath_; ///< as given, whether or not it existed
    std::string errorText_;
    std::string loadProblem_;
    std::string formatProblem_;
    bool loadedCompletely_ = false;
    bool formatLoaded_ = false;
    bool formatMissing_ = false;
    std::vector<FieldInfo> expectedFields_;
    int declaredFieldCount_ = 0;
    std::optional<std::int64_t> highestId_; ///< the highest ID present, once AddNew has needed it
    KnownFile data_;
    KnownFile format_;
    std::vector<LineRef> lines_; ///< by row key of the record set named linesFor_
    std::string spare_;          ///< a buffer of an earlier save, for a save that cannot reuse data_.bytes
    std::uint64_t linesFor_ = 0;
    bool savedInIdOrder_ = false;         ///< the file was last written by this table, in ID order
    std::optional<std::string> prepared_; ///< what prepareSave wrote to "_TEMP", until it is placed or abandoned
};

/// Calls `each(rs)` on every record of the table, in the record set's present order and without a filter, and
/// leaves the table on its first record: what a walk over a whole table (an export, a duplicate check) needs.
template <class Each> void forEachRecord(const cTextTable& table, Each&& each)
{
    RecordView& rs = table.rs();
    rs.ClearFilter();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        each(rs);
    }
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
    }
}

/// Takes the record out of the table in memory (the following saveChange writes it); `error` says why not.
bool deleteRecord(cTextTable& table, std::int32_t id, std::string& error);

} // namespace pursekin
