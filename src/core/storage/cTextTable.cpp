// SPDX-License-Identifier: MIT
#include "cTextTable.h"

#include "common/Cp1252.h"
#include "common/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace pursekin {

namespace {

constexpr std::string_view HiddenModified = "Modified";
constexpr std::string_view HiddenNew = "New";
constexpr std::string_view HiddenRowNumber = "RowNumber";

bool isHiddenField(std::string_view name)
{
    return equalNoCase(name, HiddenModified) || equalNoCase(name, HiddenNew) || equalNoCase(name, HiddenRowNumber);
}

std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix)
{
    return std::filesystem::path(path.native() + std::string(suffix));
}

bool isAscii(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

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

// Most table files are plain ASCII; they need no conversion (and no second copy of a large file).
std::string toUtf8(std::string bytes)
{
    return isAscii(bytes) ? std::move(bytes) : cp1252ToUtf8(bytes);
}

/// Walks the lines of a whole file held in memory. Accepts CR LF and a bare LF; empty lines at the end are not
/// lines of the table (an editor or a copy may leave them).
class LineReader
{
public:
    explicit LineReader(std::string_view text) : rest_(text)
    {
        while (!rest_.empty() && (rest_.back() == '\n' || rest_.back() == '\r')) {
            rest_.remove_suffix(1);
        }
        more_ = !rest_.empty();
    }

    bool next(std::string_view& line)
    {
        if (!more_) {
            return false;
        }
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            line = rest_;
            more_ = false;
        } else {
            line = rest_.substr(0, end);
            rest_.remove_prefix(end + 1);
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++number_;
        return true;
    }

    long long number() const { return number_; }

private:
    std::string_view rest_;
    bool more_ = false;
    long long number_ = 0;
};

// Views into the line, so that splitting a million lines allocates nothing once the vector has grown.
void splitPieces(std::string_view line, std::vector<std::string_view>& pieces)
{
    pieces.clear();
    for (;;) {
        const std::size_t sep = line.find(FieldSep);
        if (sep == std::string_view::npos) {
            pieces.push_back(line);
            return;
        }
        pieces.push_back(line.substr(0, sep));
        line.remove_prefix(sep + 1);
    }
}

std::optional<int> wholeNumber(std::string_view text)
{
    text = trimBlanks(text, Blanks::Spaces);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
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

bool cTextTable::loadFormat(RecordSet::Ptr& target)
{
    std::string why;
    auto bytes = files_.readAll(formatFile_, why);
    if (!bytes) {
        return fail(why);
    }
    const std::string text = toUtf8(std::move(*bytes));
    auto set = RecordSet::create();
    LineReader lines(text);
    std::string_view line;
    std::vector<std::string_view> pieces;
    const auto where = [&] { return formatFile_.string() + ", line " + std::to_string(lines.number()) + ": "; };
    try {
        while (lines.next(line)) {
            splitPieces(line, pieces);
            if (pieces.size() < 3) {
                return fail(where() + "a field needs a name, a type code and a size.");
            }
            const auto type = wholeNumber(pieces[1]);
            const auto size = wholeNumber(pieces[2]);
            if (!type || !isKnownFieldType(*type)) {
                return fail(where() + "\"" + std::string(pieces[1]) + "\" is not a field type code.");
            }
            if (!size || *size < 0) {
                return fail(where() + "\"" + std::string(pieces[2]) + "\" is not a field size.");
            }
            if (isHiddenField(pieces[0])) {
                return fail(where() + "the name " + std::string(pieces[0]) + " is kept for the table's own use.");
            }
            set->AppendField(std::string(pieces[0]), static_cast<FieldType>(*type), *size);
            ++declaredFieldCount_;
        }
        const int id = set->FieldIndex("ID");
        if (id < 0 || (set->Field(id).type != FieldType::Integer && set->Field(id).type != FieldType::BigInt)) {
            return fail(formatFile_.string() + " declares no whole-number field ID, the key of every table.");
        }
        if (!checkExpectedFields(*set)) {
            return false;
        }
        set->AppendField(std::string(HiddenModified), FieldType::Boolean, 0);
        set->AppendField(std::string(HiddenNew), FieldType::Boolean, 0);
        set->AppendField(std::string(HiddenRowNumber), FieldType::BigInt, 0);
        set->Open();
    } catch (const RecordSetError& e) {
        return fail(where() + e.what());
    }
    target = std::move(set);
    return true;
}

bool cTextTable::checkExpectedFields(const RecordSet& set)
{
    const auto wholeNumber = [](FieldType t) { return t == FieldType::Integer || t == FieldType::BigInt; };
    for (const FieldInfo& expected : expectedFields_) {
        const int index = set.FieldIndex(expected.name);
        if (index < 0) {
            return fail(formatFile_.string() + " declares no field " + expected.name + ", which the table needs.");
        }
        const FieldType type = set.Field(index).type;
        if (type != expected.type && !(wholeNumber(type) && wholeNumber(expected.type))) {
            return fail(formatFile_.string() + " gives the field " + expected.name + " the type code " +
                        std::to_string(static_cast<int>(type)) + " where the table needs " +
                        std::to_string(static_cast<int>(expected.type)) + ".");
        }
    }
    return true;
}

bool cTextTable::prepareDataFile(DataFileMissing missing)
{
    const std::filesystem::path bk = withSuffix(dataFile_, "bk");
    std::string why;
    if (files_.exists(dataFile_)) {
        if (files_.exists(bk)) {
            // A save renamed its new file into place but stopped before deleting the old copy: the data file is
            // the newer one. Should the delete fail, the next save removes the copy before it starts.
            files_.setReadOnly(bk, false, why);
            files_.remove(bk, why);
        }
        return true;
    }
    if (files_.exists(bk)) {
        // A save stopped between its two renames: the "bk" file is the complete old table.
        if (!files_.rename(bk, dataFile_, why)) {
            return fail("The table " + dataFile_.string() + " is missing and its copy from an interrupted save " +
                        "could not be restored. " + why);
        }
        return true;
    }
    if (missing == DataFileMissing::LeaveMissing) {
        return true;
    }
    const FileOps::Handle handle = files_.openForWrite(dataFile_, why);
    if (handle == FileOps::InvalidHandle || !files_.close(handle, why)) {
        return fail(why);
    }
    return true;
}

bool cTextTable::loadRecords(RecordSet& target)
{
    std::string why;
    auto bytes = files_.readAll(dataFile_, why);
    if (!bytes) {
        return fail(why);
    }
    // The bytes stay Windows-1252 until a piece is stored: separators and line ends are ASCII either way, and
    // converting piece by piece spares a second copy of the whole file.
    const std::string& text = *bytes;
    const int modified = declaredFieldCount_;
    const int isNew = declaredFieldCount_ + 1;
    const int rowNumber = declaredFieldCount_ + 2;
    const auto declared = static_cast<std::size_t>(declaredFieldCount_);
    // The record set would take an empty piece as a null value, but every record the program keeps has its
    // numbers, amounts and dates: a line without one is damaged and stops the load like any other bad line.
    std::vector<bool> needsValue(declared);
    for (std::size_t i = 0; i < declared; ++i) {
        needsValue[i] = target.Field(static_cast<int>(i)).type != FieldType::Text;
    }
    target.Reserve(static_cast<long long>(std::count(text.begin(), text.end(), '\n')) + 1);
    LineReader lines(text);
    std::string_view line;
    std::vector<std::string_view> pieces;
    while (lines.next(line)) {
        splitPieces(line, pieces);
        const auto where = [&] { return dataFile_.string() + ", line " + std::to_string(lines.number()) + ": "; };
        if (pieces.size() < declared) {
            return fail(where() + "the line has " + std::to_string(pieces.size()) + " fields where the table has " +
                        std::to_string(declared) + ".");
        }
        // Lines end at a line feed, so a carriage return can sit inside a piece; the saver refuses to write one
        // (it would read back as a line end in other programs and at the end of the file), so a table holding one
        // could never be saved again. Such a line is damaged like any other.
        const bool carriageReturn = line.find('\r') != std::string_view::npos;
        for (std::size_t i = 0; i < declared; ++i) {
            if (needsValue[i] && trimBlanks(pieces[i], Blanks::SpacesAndTabs).empty()) {
                return fail(where() + "the field \"" + target.Field(static_cast<int>(i)).name + "\" is empty.");
            }
            if (carriageReturn && pieces[i].find('\r') != std::string_view::npos) {
                return fail(where() + "the field \"" + target.Field(static_cast<int>(i)).name +
                            "\" holds a carriage return, which a table file cannot hold.");
            }
        }
        target.AddNew();
        try {
            for (std::size_t i = 0; i < declared; ++i) {
                if (isAscii(pieces[i])) {
                    target.SetText(static_cast<int>(i), pieces[i]);
                } else {
                    target.SetText(static_cast<int>(i), cp1252ToUtf8(pieces[i]));
                }
            }
            target.Set(modified, Value(false));
            target.Set(isNew, Value(false));
            target.Set(rowNumber, Value(static_cast<std::int64_t>(lines.number())));
        } catch (const RecordSetError& e) {
            target.Delete(); // only whole lines belong to the table
            return fail(where() + e.what());
        }
    }
    loadedCompletely_ = true;
    return true;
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
