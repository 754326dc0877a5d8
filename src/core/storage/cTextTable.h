// SPDX-License-Identifier: MIT
#pragma once

#include "storage/FileOps.h"
#include "storage/RecordSet.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pursekin {

/// The character that separates fields in table files and in report.dat.
inline constexpr char FieldSep = '\x01';

/// One table kept in a record set and stored as a data file plus a format file (one line per declared field:
/// name, type code, defined size). Every save rewrites the whole data file through "<data>_TEMP" and "<data>bk"
/// so that the old table stays complete on disk until the new one is.
///
/// Safety beyond the plain sequence: the temporary file is synced before any rename and the folder after the last;
/// a "bk" file without a data file (a save interrupted between its renames) is restored at load; a table that did
/// not load completely never saves over its data file; text that the file cannot hold is refused before writing.
class cTextTable
{
public:
    explicit cTextTable(FileOps& files);

    /// The table's records: declared fields first, then the hidden Modified, New and RowNumber.
    RecordSet::Ptr rs;

    void setDataFile(const std::filesystem::path& path);
    /// Remembers the path if the file exists; otherwise records "The format file, <path> does not exist."
    void setFormatFile(const std::filesystem::path& path);

    bool LoadData();
    bool Save();
    bool AddNew();
    bool Delete(std::int32_t id);
    bool Find(std::int32_t id);
    long long RecordCount() const;

    /// Text of the latest failure; empty when none happened. Never cleared.
    const std::string& errorText() const { return errorText_; }
    /// False after a load that failed wholly or partly: Save then refuses, so a partial table never replaces
    /// its data file.
    bool loadedCompletely() const { return loadedCompletely_; }

private:
    bool fail(std::string text);
    bool loadFormat();
    bool prepareDataFile();
    bool loadRecords();
    bool buildFileContent(std::string& out);
    bool writeDataFile(std::string_view content);

    FileOps& files_;
    std::filesystem::path dataFile_;
    std::filesystem::path formatFile_;
    std::string errorText_;
    bool loadedCompletely_ = false;
    bool formatMissing_ = false;
    int declaredFieldCount_ = 0;
    std::optional<std::int64_t> highestId_; ///< the highest ID present, once AddNew has needed it
};

} // namespace pursekin
