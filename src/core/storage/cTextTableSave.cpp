// SPDX-License-Identifier: MIT
// Saving a text table: the file's bytes, made from the lines kept since the last load or save and the records
// changed since, then written through "_TEMP" and "bk".
#include "cTextTable.h"
#include "storage/TextTableNames.h"

#include "common/Cp1252.h"
#include "common/Text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pursekin {

using namespace texttable;

// Every record formatted at a save, and every line read at a load, is checked, so the bytes are looked at eight
// at a time.
bool texttable::isPlainRecord(std::string_view line, std::size_t separators)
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

std::vector<int> texttable::storedFields(const RecordView& set)
{
    std::vector<int> stored;
    for (int i = 0; i < set.FieldCount(); ++i) {
        if (!isHiddenField(set.Field(i).name)) {
            stored.push_back(i);
        }
    }
    return stored;
}

bool cTextTable::appendRecord(const std::vector<int>& stored, std::size_t separators, int id, std::string& out)
{
    const std::size_t start = out.size();
    records_->AppendRecordText(stored, FieldSep, out);
    // Nearly every record is plain ASCII with only its own separators; the others are written piece by piece.
    if (isPlainRecord(std::string_view(out).substr(start), separators)) {
        out += "\r\n";
        return true;
    }
    out.resize(start);
    bool first = true;
    for (const int i : stored) {
        if (!first) {
            out += FieldSep;
        }
        first = false;
        const std::size_t pieceStart = out.size();
        records_->AppendText(i, out);
        const std::string_view piece = std::string_view(out).substr(pieceStart);
        if (isPlainRecord(piece, 0)) {
            continue;
        }
        // The format has no quoting: a separator or line break would split the record, and a character
        // outside Windows-1252 would be lost, so such a value must never reach the file.
        const std::string text(piece);
        out.resize(pieceStart);
        if (const auto problem = storableTextProblem(text)) {
            return fail("Could not save " + dataFile_.string() + ": the " + records_->Field(i).name +
                        " of the record with ID " + records_->Get(id).toText() + " cannot be stored. " + *problem);
        }
        out += *utf8ToCp1252(text);
    }
    out += "\r\n";
    return true;
}

// The records in ID order, each either copied from the kept bytes (unmarked, with a known line) or formatted.
// Unmarked records whose lines follow one another in the kept bytes form one piece, so an edit of one record in a
// table saved before is a few large pieces and a formatted line or two.
//
// When the kept lines are in the file's order, which they are once the table has been saved, the new content is
// made in the kept bytes' own buffer: each piece moves to where it now lies (those moving towards the start first,
// front to back, then those moving towards the end, back to front, so that none overwrites one not yet moved) and
// the formatted lines go in between. That buffer's pages are in memory since the load, while a buffer of the
// table's size made for the first save would fault every page in, which made the first saves after a load cost
// several times the later ones. The load gives that buffer room to grow (see readAll). Otherwise the pieces are
// copied into `out`.
//
// Each record's entry in lines_ is read, then set to where its line lies in the new content: whatever fails from
// here on puts the table back as its file holds it (revert), which reads the file and makes lines_ anew.
bool cTextTable::buildFileContent(std::string& out)
{
    const std::vector<int> stored = storedFields(*records_);
    const int id = records_->FieldIndex("ID");
    const std::size_t separators = stored.empty() ? 0 : stored.size() - 1;
    const std::span<const std::uint32_t> keys = records_->VisibleRowKeys();
    const bool kept = linesFor_ == records_->Identity();
    std::uint32_t keyLimit = 0;
    for (const std::uint32_t key : keys) {
        keyLimit = std::max(keyLimit, key + 1);
    }
    if (!kept) {
        lines_.clear();
    }
    if (lines_.size() < keyLimit) {
        lines_.resize(keyLimit);
    }

    struct Piece
    {
        std::size_t from; ///< in the kept bytes, or in `formatted`
        std::size_t length;
        bool formatted;
    };
    std::vector<Piece> pieces;
    std::string formatted;
    bool inFileOrder = true;
    std::size_t lastEnd = 0;
    const auto add = [&pieces](std::size_t from, std::size_t length, bool isFormatted) {
        if (!pieces.empty() && pieces.back().formatted == isFormatted &&
            pieces.back().from + pieces.back().length == from) {
            pieces.back().length += length;
        } else {
            pieces.push_back({from, length, isFormatted});
        }
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::uint32_t key = keys[i];
        if (kept && !records_->IsMarked(key) && lines_[key].length != 0) {
            const LineRef line = lines_[key];
            inFileOrder = inFileOrder && line.start >= lastEnd;
            lastEnd = line.start + line.length;
            add(line.start, line.length, false);
            continue;
        }
        records_->MoveFirst();
        records_->Move(static_cast<long long>(i));
        const std::size_t start = formatted.size();
        if (!appendRecord(stored, separators, id, formatted)) {
            return false;
        }
        lines_[key] = LineRef{start, static_cast<std::uint32_t>(formatted.size() - start)};
        add(start, formatted.size() - start, true);
    }
    // Past the last record, where a walk over every record leaves it.
    records_->MoveLast();
    records_->MoveNext();

    std::vector<std::size_t> to(pieces.size());
    std::size_t total = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        to[p] = total;
        total += pieces[p].length;
    }
    if (kept && inFileOrder && total <= data_.bytes.capacity()) {
        out = std::move(data_.bytes);
        data_.bytes = std::string();
        out.resize(std::max(out.size(), total));
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            if (!pieces[p].formatted && to[p] < pieces[p].from) {
                std::memmove(out.data() + to[p], out.data() + pieces[p].from, pieces[p].length);
            }
        }
        for (std::size_t p = pieces.size(); p-- > 0;) {
            if (!pieces[p].formatted && to[p] > pieces[p].from) {
                std::memmove(out.data() + to[p], out.data() + pieces[p].from, pieces[p].length);
            }
        }
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            if (pieces[p].formatted) {
                std::memcpy(out.data() + to[p], formatted.data() + pieces[p].from, pieces[p].length);
            }
        }
        out.resize(total);
    } else {
        out.clear();
        // Room to grow, as the load gives: pages reserved but never written cost nothing.
        out.reserve(total + total / 32 + 4096);
        for (const Piece& piece : pieces) {
            out.append(piece.formatted ? formatted : data_.bytes, piece.from, piece.length);
        }
    }

    // Each line's place in the new content: the records' lengths, in order, walk the pieces.
    std::size_t p = 0;
    std::size_t used = 0;
    for (const std::uint32_t key : keys) {
        if (used == pieces[p].length) {
            ++p;
            used = 0;
        }
        lines_[key].start = to[p] + used;
        used += lines_[key].length;
    }
    return true;
}

bool cTextTable::prepareSave()
{
    errorText_.clear();
    if (prepared_) {
        abandonPrepared();
    }
    if (!loadedCompletely_) {
        return failAndRevert("The table " + dataFile_.string() +
                             " did not load completely, so it is not saved: that would replace records on disk that "
                             "are not in memory.");
    }
    // A buffer whose pages are already in memory, where a new one of the table's size would fault every page in
    // again: the kept bytes' own (see buildFileContent), or else the one the save before last wrote.
    std::string content = std::move(spare_);
    try {
        records_->ClearFilter();
        records_->SetSort("ID");
        if (!buildFileContent(content)) {
            return failAndRevert(errorText_);
        }
    } catch (const RecordSetError& e) {
        return failAndRevert("Could not save " + dataFile_.string() + ": " + e.what());
    }
    if (!writeTempFile(content)) {
        return false;
    }
    prepared_ = std::move(content);
    return true;
}

bool cTextTable::placePrepared(std::string& error)
{
    if (!prepared_) {
        return true;
    }
    std::string why;
    if (!renameIntoPlace(why)) {
        error = "Could not save " + dataFile_.string() + ". " + why;
        return false;
    }
    keepWritten(std::move(*prepared_));
    prepared_.reset();
    return true;
}

void cTextTable::abandonPrepared()
{
    if (prepared_) {
        std::string ignored;
        files_.remove(withSuffix(dataFile_, "_TEMP"), ignored);
        prepared_.reset();
    }
    const std::string failure = errorText_;
    revert();
    errorText_ = failure;
}

void cTextTable::keepWritten(std::string content)
{
    // The file holds `content` now: it and each record's line in it serve the next save and the next Refresh.
    spare_ = std::move(data_.bytes);
    data_.bytes = std::move(content);
    data_.stamp = files_.stamp(dataFile_);
    linesFor_ = records_->Identity();
    records_->TrackChanges(declaredFieldCount_);
    savedInIdOrder_ = true;
}

bool cTextTable::Save()
{
    if (!prepareSave()) {
        return false;
    }
    std::string why;
    if (!renameIntoPlace(why)) {
        std::string ignored;
        files_.remove(withSuffix(dataFile_, "_TEMP"), ignored);
        prepared_.reset();
        return failAndRevert("Could not save " + dataFile_.string() + ". " + why);
    }
    keepWritten(std::move(*prepared_));
    prepared_.reset();
    return true;
}

bool cTextTable::writeTempFile(std::string_view content)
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
    if (files_.exists(bk)) {
        if (!files_.exists(dataFile_)) {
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
    return true;
}

// Leaves either the old table in place (false, the "_TEMP" file still there) or the new one (true).
bool cTextTable::renameIntoPlace(std::string& why)
{
    const std::filesystem::path temp = withSuffix(dataFile_, "_TEMP");
    const std::filesystem::path bk = withSuffix(dataFile_, "bk");
    std::string ignored;
    const bool dataExists = files_.exists(dataFile_);
    if (dataExists && !files_.rename(dataFile_, bk, why)) {
        return false;
    }
    if (!files_.rename(temp, dataFile_, why)) {
        if (dataExists && !files_.rename(bk, dataFile_, ignored)) {
            why += " The old table is kept in " + bk.string() + " and is restored at the next load.";
        }
        return false;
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

} // namespace pursekin
