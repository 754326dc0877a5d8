// SPDX-License-Identifier: MIT
#include "cTextTable.h"
#include "storage/TextTableNames.h"

#include "common/Cp1252.h"
#include "common/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace pursekin {

using namespace texttable;

namespace {

// A record that goes into a data file as it was built: ASCII, no line break, and no separator beyond its own.
// Every record is checked on every save, so the bytes are looked at eight at a time.
bool isPlainRecord(std::string_view line, std::size_t separators)
{
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    // 0x80 in exactly the bytes of x that are zero (no borrow between bytes, so no false marks).
    const auto zeroBytes = [](std::uint64_t x) { return ~(((x & Low7) + Low7) | x | Low7); };
    std::size_t found = 0;
    std::uint64_t bad = 0;
    std::size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, line.data() + i, 8);
        bad |= (w & ~Low7) | zeroBytes(w ^ (Ones * '\r')) | zeroBytes(w ^ (Ones * '\n'));
        // One marker bit per separator byte: gather them into the top byte to count them (no popcount
        // instruction is assumed).
        found += static_cast<std::size_t>(
            ((zeroBytes(w ^ (Ones * static_cast<unsigned char>(FieldSep))) >> 7) * Ones) >> 56);
    }
    for (; i < line.size(); ++i) {
        const auto u = static_cast<unsigned char>(line[i]);
        found += u == static_cast<unsigned char>(FieldSep) ? 1 : 0;
        bad |= static_cast<std::uint64_t>(u >= 0x80 || u == '\r' || u == '\n');
    }
    return bad == 0 && found == separators;
}

RecordSet::Ptr emptyOpenedRecordSet()
{
    auto set = RecordSet::create();
    set->Open();
    return set;
}

} // namespace

cTextTable::cTextTable(FileOps& files) : rs(emptyOpenedRecordSet()), files_(files) {}

void cTextTable::setDataFile(const std::filesystem::path& path)
{
    dataFile_ = path;
}

void cTextTable::setFormatFile(const std::filesystem::path& path)
{
    if (files_.exists(path)) {
        formatFile_ = path;
        return;
    }
    errorText_ = "The format file, " + path.string() + " does not exist.";
    formatProblem_ = errorText_;
    formatMissing_ = true;
}

void cTextTable::setExpectedFields(std::vector<FieldInfo> fields)
{
    expectedFields_ = std::move(fields);
}

bool cTextTable::fail(std::string text)
{
    errorText_ = std::move(text);
    return false;
}

bool cTextTable::failAndRevert(std::string text)
{
    errorText_ = std::move(text) + " Nothing was changed: the table is as its file holds it.";
    revert();
    return false;
}

RecordSet::Ptr cTextTable::expectedShape() const
{
    auto set = RecordSet::create();
    for (const FieldInfo& field : expectedFields_) {
        set->AppendField(field.name, field.type, field.definedSize);
    }
    if (!expectedFields_.empty()) {
        set->AppendField(std::string(HiddenModified), FieldType::Boolean, 0);
        set->AppendField(std::string(HiddenNew), FieldType::Boolean, 0);
        set->AppendField(std::string(HiddenRowNumber), FieldType::BigInt, 0);
    }
    set->Open();
    return set;
}

bool cTextTable::LoadData()
{
    const bool done = loadInto(rs, DataFileMissing::Create);
    loadProblem_ = loadedCompletely_ ? std::string() : errorText_;
    return done;
}

bool cTextTable::revert()
{
    const std::string failure = errorText_;
    RecordSet::Ptr fresh;
    loadInto(fresh, DataFileMissing::LeaveMissing);
    loadProblem_ = loadedCompletely_ ? std::string() : errorText_;
    if (rs) {
        rs->swap(*fresh);
    } else {
        rs = std::move(fresh);
    }
    errorText_ = failure;
    if (!loadedCompletely_) {
        errorText_ += (errorText_.empty() ? "" : " ") +
                      std::string("The table could not be read back from its file: ") + loadProblem_;
    }
    return loadedCompletely_;
}

bool cTextTable::loadInto(RecordSet::Ptr& target, DataFileMissing missing)
{
    loadedCompletely_ = false;
    formatLoaded_ = false;
    declaredFieldCount_ = 0;
    highestId_.reset();
    // Callers never check for an absent record set, so a table that cannot load still gets an empty one of the
    // shape its owner reads.
    target = expectedShape();
    if (formatMissing_ || formatFile_.empty()) {
        errorText_ =
            !formatProblem_.empty() ? formatProblem_ : "No format file was given for " + dataFile_.string() + ".";
        return true;
    }
    RecordSet::Ptr set;
    if (!loadFormat(set)) {
        return false;
    }
    target = std::move(set);
    formatLoaded_ = true;
    if (!prepareDataFile(missing)) {
        return false;
    }
    if (missing == DataFileMissing::LeaveMissing && !files_.exists(dataFile_)) {
        // A table never saved is empty; creating its file now could fail on the very disk that just failed.
        loadedCompletely_ = true;
        return true;
    }
    return loadRecords(*target);
}

bool cTextTable::buildFileContent(std::string& out)
{
    const int fieldCount = rs->FieldCount();
    const int id = rs->FieldIndex("ID");
    std::vector<int> stored;
    for (int i = 0; i < fieldCount; ++i) {
        if (!isHiddenField(rs->Field(i).name)) {
            stored.push_back(i);
        }
    }
    const std::size_t separators = stored.empty() ? 0 : stored.size() - 1;
    out.clear();
    // Generous: pages that are reserved but never written cost nothing, while growing past the reserve copies the
    // whole table once more.
    out.reserve(static_cast<std::size_t>(rs->RecordCount()) * (stored.size() * 16 + 2));
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const std::size_t start = out.size();
        rs->AppendRecordText(stored, FieldSep, out);
        // Nearly every record is plain ASCII with only its own separators; the others are written piece by piece.
        if (isPlainRecord(std::string_view(out).substr(start), separators)) {
            out += "\r\n";
            continue;
        }
        out.resize(start);
        bool first = true;
        for (const int i : stored) {
            if (!first) {
                out += FieldSep;
            }
            first = false;
            const std::size_t pieceStart = out.size();
            rs->AppendText(i, out);
            const std::string_view piece = std::string_view(out).substr(pieceStart);
            if (isPlainRecord(piece, 0)) {
                continue;
            }
            // The format has no quoting: a separator or line break would split the record, and a character
            // outside Windows-1252 would be lost, so such a value must never reach the file.
            const std::string text(piece);
            out.resize(pieceStart);
            if (const auto problem = storableTextProblem(text)) {
                return fail("Could not save " + dataFile_.string() + ": the " + rs->Field(i).name +
                            " of the record with ID " + rs->Get(id).toText() + " cannot be stored. " + *problem);
            }
            out += *utf8ToCp1252(text);
        }
        out += "\r\n";
    }
    return true;
}

bool cTextTable::Save()
{
    errorText_.clear();
    if (!loadedCompletely_) {
        return failAndRevert("The table " + dataFile_.string() +
                             " did not load completely, so it is not saved: that would replace records on disk that "
                             "are not in memory.");
    }
    std::string content;
    try {
        rs->ClearFilter();
        rs->SetSort("ID");
        if (!buildFileContent(content)) {
            return failAndRevert(errorText_);
        }
    } catch (const RecordSetError& e) {
        return failAndRevert("Could not save " + dataFile_.string() + ": " + e.what());
    }
    return writeDataFile(content);
}

bool cTextTable::writeDataFile(std::string_view content)
{
    const std::filesystem::path temp = withSuffix(dataFile_, "_TEMP");
    const std::filesystem::path bk = withSuffix(dataFile_, "bk");
    const std::string failed = "Could not save " + dataFile_.string() + ". ";
    std::string why;
    std::string ignored;

    if (files_.exists(temp)) {
        // Left by an interrupted save; it is no use to anyone and may be read-only.
        if (!files_.setReadOnly(temp, false, why) || !files_.remove(temp, why)) {
            return failAndRevert(failed + why);
        }
    }
    const bool dataExists = files_.exists(dataFile_);
    if (files_.exists(bk)) {
        if (!dataExists) {
            // Without the data file the "bk" file may be the only copy of the table; the next load restores it.
            return failAndRevert(failed + bk.string() +
                                 " is left from an interrupted save and is the only copy of the table.");
        }
        if (!files_.setReadOnly(bk, false, why) || !files_.remove(bk, why)) {
            return failAndRevert(failed + why);
        }
    }

    const FileOps::Handle handle = files_.openForWrite(temp, why);
    if (handle == FileOps::InvalidHandle) {
        return failAndRevert(failed + why);
    }
    // The temporary file must be complete on disk before any rename makes it the table.
    if (!files_.write(handle, content, why) || !files_.sync(handle, why)) {
        files_.close(handle, ignored);
        files_.remove(temp, ignored);
        return failAndRevert(failed + why);
    }
    if (!files_.close(handle, why)) {
        files_.remove(temp, ignored);
        return failAndRevert(failed + why);
    }

    if (dataExists && !files_.rename(dataFile_, bk, why)) {
        files_.remove(temp, ignored);
        return failAndRevert(failed + why);
    }
    if (!files_.rename(temp, dataFile_, why)) {
        if (dataExists && !files_.rename(bk, dataFile_, ignored)) {
            return failAndRevert(failed + why + " The old table is kept in " + bk.string() +
                                 " and is restored at the next load.");
        }
        files_.remove(temp, ignored);
        return failAndRevert(failed + why);
    }
    // From here on the new table is in place: the change has happened, and saying otherwise would have the user
    // make it again. What is left only tidies up; a stale "bk" file is removed by the next load or save.
    files_.setReadOnly(dataFile_, true, ignored);
    files_.syncDirectory(dataFile_.parent_path(), ignored);
    if (dataExists) {
        files_.setReadOnly(bk, false, ignored);
        files_.remove(bk, ignored);
    }
    return true;
}

bool cTextTable::AddNew()
{
    errorText_.clear();
    try {
        rs->ClearFilter();
        const int id = rs->FieldIndex("ID");
        if (id < 0) {
            return fail("Could not add a record to " + dataFile_.string() + ": the table did not load.");
        }
        if (!highestId_) {
            // Callers leave other sort orders in force ("CatID", "Year, Month"), so the last record need not hold
            // the highest ID: look at every record once, then keep the highest up to date.
            std::int64_t highest = 0;
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                const Value value = rs->Get(id);
                if (const auto* whole = std::get_if<std::int64_t>(&value.variant())) {
                    highest = std::max(highest, *whole);
                }
            }
            highestId_ = highest;
        }
        const std::int64_t highest = *highestId_;
        rs->AddNew();
        rs->Set(id, Value(highest + 1));
        highestId_ = highest + 1;
        rs->Set(HiddenNew, Value(true));
        rs->Set(HiddenModified, Value(true));
        rs->Set(HiddenRowNumber, Value(static_cast<std::int64_t>(rs->RecordCount())));
        return true;
    } catch (const RecordSetError& e) {
        return fail(std::string("Could not add a record: ") + e.what());
    }
}

bool cTextTable::Find(std::int32_t id)
{
    try {
        rs->ClearFilter();
        rs->SetFilter("ID = " + std::to_string(id));
        if (rs->Eof()) {
            rs->ClearFilter();
            rs->MoveFirst();
            return false;
        }
        const std::int64_t row = rs->GetInt(HiddenRowNumber);
        rs->ClearFilter();
        rs->MoveFirst();
        // RowNumber is the position in ID order, which is the record set's order unless a caller sorted it
        // otherwise; then the record is looked for from the start.
        if (row > 1) {
            rs->Move(row - 1);
        }
        if (rs->Eof() || rs->GetInt("ID") != id) {
            const int idIndex = rs->FieldIndex("ID");
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                if (rs->Get(idIndex) == Value(static_cast<std::int64_t>(id))) {
                    break;
                }
            }
        }
        return true;
    } catch (const RecordSetError& e) {
        return fail(std::string("Could not find the record with ID ") + std::to_string(id) + ": " + e.what());
    }
}

bool cTextTable::Delete(std::int32_t id)
{
    errorText_.clear();
    if (!Find(id)) {
        if (errorText_.empty()) {
            errorText_ = "Could not find the ID.";
        }
        return false;
    }
    try {
        rs->Delete();
        if (highestId_ && id >= *highestId_) {
            highestId_.reset(); // the next record takes the highest ID left + 1, as IDs always have
        }
        rs->SetFilter("ID > " + std::to_string(id));
        const int rowNumber = rs->FieldIndex(HiddenRowNumber);
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            rs->Set(rowNumber, Value(rs->GetInt(HiddenRowNumber) - 1));
        }
        rs->ClearFilter();
        rs->MoveFirst();
        return true;
    } catch (const RecordSetError& e) {
        return fail(std::string("Could not delete the record with ID ") + std::to_string(id) + ": " + e.what());
    }
}

long long cTextTable::RecordCount() const
{
    return rs ? rs->RecordCount() : 0;
}

bool saveChange(cTextTable& table, bool& refused, std::string& error)
{
    if (refused) {
        refused = false;
        table.revert();
        return false;
    }
    error.clear();
    if (!table.Save()) {
        error = table.errorText();
        return false;
    }
    return true;
}

bool deleteRecord(cTextTable& table, std::int32_t id, std::string& error)
{
    error.clear();
    if (!table.Delete(id)) {
        error = table.errorText();
        return false;
    }
    return true;
}

} // namespace pursekin
