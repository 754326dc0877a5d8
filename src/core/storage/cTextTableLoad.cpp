// SPDX-License-Identifier: MIT
// Reading a text table: its format file, then its data file, line by line.
#include "cTextTable.h"
#include "storage/TextTableNames.h"

#include "common/Cp1252.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace pursekin {

using namespace texttable;

namespace {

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

} // namespace

bool cTextTable::loadFormat(RecordSet::Ptr& target)
{
    std::string why;
    // Stamped before reading: a change while reading shows as a stamp that no longer holds.
    format_.stamp = files_.stamp(formatFile_);
    auto bytes = files_.readAll(formatFile_, why);
    if (!bytes) {
        return fail(why);
    }
    format_.bytes = *bytes;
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
    const std::optional<FileStamp> stamp = files_.stamp(dataFile_);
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
    const auto lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    target.Reserve(static_cast<long long>(lineCount));
    lines_.assign(lineCount, LineRef{});
    std::vector<int> stored(declared);
    for (std::size_t i = 0; i < declared; ++i) {
        stored[i] = static_cast<int>(i);
    }
    const std::size_t separators = declared == 0 ? 0 : declared - 1;
    std::string formatted;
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
            // The line is kept for the next save only when it is what saving its record writes, its CR LF
            // included; any other (another number form, a bare LF) is formatted again then. A line with letters
            // beyond ASCII (café, Müller) is compared in the file's encoding, as the save would write it: kept
            // too, or every such record would be formatted again at the first save after each start.
            formatted.clear();
            target.AppendRecordText(stored, FieldSep, formatted);
            const auto start = static_cast<std::size_t>(line.data() - text.data());
            const std::size_t end = start + line.size();
            const std::uint32_t key = target.CurrentRowKey();
            const auto savedAsRead = [&] {
                if (formatted == line) {
                    return isPlainRecord(formatted, separators);
                }
                return !isAscii(line) && sameAsCp1252(formatted, line);
            };
            if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' && key < lines_.size() &&
                savedAsRead()) {
                lines_[key] = LineRef{start, static_cast<std::uint32_t>(line.size() + 2)};
            }
        } catch (const RecordSetError& e) {
            target.Delete(); // only whole lines belong to the table
            return fail(where() + e.what());
        }
    }
    loadedCompletely_ = true;
    data_.stamp = stamp;
    keepLoadedLines(target, std::move(*bytes));
    return true;
}

void cTextTable::keepLoadedLines(RecordSet& target, std::string bytes)
{
    data_.bytes = std::move(bytes);
    linesFor_ = target.Identity();
    target.TrackChanges(declaredFieldCount_);
}

} // namespace pursekin
