// SPDX-License-Identifier: MIT
#include "change/History.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace pursekin {

namespace {

// Builds the lookup table for the reflected, byte-at-a-time CRC-32 that crcText uses: entry i is
// what byte i leaves after eight shift-and-xor rounds.
std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        table[i] = c;
    }
    return table;
}

// Escapes only the backslash and the three characters that would split a field or a line. An
// escaped field therefore never holds a raw tab or line end, and splitLine may cut at every tab.
void escapeInto(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// Reverses escapeInto. A trailing lone backslash, or any escape other than the four it writes,
// makes the field unreadable, and the caller then rejects the whole line.
std::optional<std::string> unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Builds one log line: escaped fields joined by tabs, then finish() adds a tab, the CRC of
// everything before it and the line end; finish moves the text out, so it is called once.
class LineWriter
{
public:
    void field(std::string_view text)
    {
        if (!first_) {
            line_ += '\t';
        }
        first_ = false;
        escapeInto(line_, text);
    }
    void number(std::int64_t n) { field(std::to_string(n)); }
    std::string finish()
    {
        // The CRC covers the escaped fields and their separating tabs but not its own tab, which
        // is exactly the text splitLine checks before the last tab.
        line_ += '\t' + crcText(line_) + '\n';
        return std::move(line_);
    }

private:
    std::string line_;
    bool first_ = true;
};

/// The fields of a whole line (its CRC checked and dropped), or nothing for a torn or altered line.
std::optional<std::vector<std::string>> splitLine(std::string_view line)
{
    const std::size_t lastTab = line.rfind('\t');
    // Escaped fields hold no raw tab, so the last tab always comes before the CRC. A line with no
    // tab, or with a CRC that does not match, such as one cut short by a crash, yields nothing.
    if (lastTab == std::string_view::npos || line.substr(lastTab + 1) != crcText(line.substr(0, lastTab))) {
        return std::nullopt;
    }
    std::vector<std::string> fields;
    std::string_view rest = line.substr(0, lastTab);
    // Splits at every tab, and the text after the final tab is the last field; a line with n tabs
    // before the CRC gives n+1 fields.
    while (true) {
        const std::size_t tab = rest.find('\t');
        auto field = unescape(rest.substr(0, tab));
        if (!field) {
            return std::nullopt;
        }
        fields.push_back(std::move(*field));
        if (tab == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(tab + 1);
    }
    return fields;
}

// Parses the whole text as an Int. Empty text, trailing characters, a minus sign for an unsigned
// type, or an out-of-range value all give nothing.
template <class Int> std::optional<Int> number(std::string_view text)
{
    Int value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Writes a count followed by name/text pairs. A count of -1 stands for no values at all, and
// readValues reads it back as an empty optional, distinct from a count of 0.
void writeValues(LineWriter& out, const std::optional<RecordValues>& values)
{
    if (!values) {
        out.number(-1);
        return;
    }
    out.number(static_cast<std::int64_t>(values->size()));
    for (const auto& [name, text] : *values) {
        out.field(name);
        out.field(text);
    }
}

// Reads what writeValues wrote, starting at `at` and moving `at` past it. On failure `at` may
// already have moved, and the caller drops the whole step.
bool readValues(const std::vector<std::string>& fields, std::size_t& at, std::optional<RecordValues>& values)
{
    if (at >= fields.size()) {
        return false;
    }
    const auto count = number<std::int64_t>(fields[at++]);
    // The count is held to -1..1000; the per-pair check below still stops at the end of the
    // fields.
    if (!count || *count < -1 || *count > 1000) {
        return false;
    }
    if (*count == -1) {
        values.reset();
        return true;
    }
    RecordValues read;
    for (std::int64_t i = 0; i < *count; ++i) {
        // Each pair needs two fields from `at`: e.g. with 7 fields and at = 6, 6 + 1 >= 7 stops
        // before reading past the end.
        if (at + 1 >= fields.size()) {
            return false;
        }
        read.emplace_back(fields[at], fields[at + 1]);
        at += 2;
    }
    values = std::move(read);
    return true;
}

} // namespace

std::string crcText(std::string_view bytes)
{
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    // Starts from all ones and inverts the result, as CRC-32 does. The hex is filled from the last
    // digit back, so the most significant nibble comes first, in lower case.
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFU] ^ (crc >> 8);
    }
    crc ^= 0xFFFFFFFFU;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = Hex[crc & 0xFU];
        crc >>= 4;
    }
    return text;
}

History::History(FileOps& files, std::filesystem::path file) : files_(files), file_(std::move(file)) {}

const History::Entry* History::nextUndo() const
{
    // The undone steps are the newest undone_ entries, so Undo takes the one just before them:
    // e.g. 5 entries with 2 undone gives index 2 for Undo and index 3 for Redo.
    return undone_ < entries_.size() ? &entries_[entries_.size() - undone_ - 1] : nullptr;
}

const History::Entry* History::nextRedo() const
{
    return undone_ > 0 ? &entries_[entries_.size() - undone_] : nullptr;
}

const History::Entry* History::find(std::uint64_t id) const
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

// Field order is S, id, time, label, change count, then for each change its table name, record id,
// before values and after values; decode reads the same order.
std::string History::stepLine(const Step& step)
{
    LineWriter out;
    out.field("S");
    out.number(static_cast<std::int64_t>(step.id));
    out.number(step.time);
    out.field(step.label);
    out.number(static_cast<std::int64_t>(step.changes.size()));
    for (const RecordChange& change : step.changes) {
        out.field(tableName(change.table));
        out.number(change.id);
        writeValues(out, change.before);
        writeValues(out, change.after);
    }
    return out.finish();
}

// U and R lines carry only the kind, the step id and a time.
std::string History::markLine(char kind, std::uint64_t stepId, std::int64_t time)
{
    LineWriter out;
    out.field(std::string(1, kind));
    out.number(static_cast<std::int64_t>(stepId));
    out.number(time);
    return out.finish();
}

// Id and time come from the entry, which takeLine already parsed from fields 1 and 2; only the
// label and the changes are read here. Any malformed piece makes the whole step unreadable.
std::optional<Step> History::decode(const Entry& entry)
{
    std::string_view line = entry.line;
    // Entries keep their line with the newline that takeLine added, and splitLine must not see it
    // as part of the CRC field.
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    const auto fields = splitLine(line);
    if (!fields || fields->size() < 5 || (*fields)[0] != "S") {
        return std::nullopt;
    }
    Step step;
    step.id = entry.id;
    step.time = entry.time;
    step.label = (*fields)[3];
    const auto count = number<std::size_t>((*fields)[4]);
    if (!count) {
        return std::nullopt;
    }
    std::size_t at = 5;
    for (std::size_t i = 0; i < *count; ++i) {
        if (at + 1 >= fields->size()) {
            return std::nullopt;
        }
        RecordChange change;
        const auto table = tableNamed((*fields)[at]);
        const auto id = number<std::int32_t>((*fields)[at + 1]);
        if (!table || !id) {
            return std::nullopt;
        }
        change.table = *table;
        change.id = *id;
        at += 2;
        if (!readValues(*fields, at, change.before) || !readValues(*fields, at, change.after)) {
            return std::nullopt;
        }
        step.changes.push_back(std::move(change));
    }
    // Fields left over after the stated number of changes mean the line is not what stepLine
    // writes.
    if (at != fields->size()) {
        return std::nullopt;
    }
    return step;
}

// Applies one event to the steps held in memory. It returns false for a torn, malformed or
// out-of-order line, and load relies on that to stop reading.
bool History::takeLine(std::string_view line)
{
    const auto fields = splitLine(line);
    if (!fields || fields->size() < 3 || (*fields)[0].size() != 1) {
        return false;
    }
    const auto id = number<std::uint64_t>((*fields)[1]);
    const auto time = number<std::int64_t>((*fields)[2]);
    if (!id || !time) {
        return false;
    }
    const char kind = (*fields)[0][0];
    if (kind == 'S') {
        // The repeat is accepted only when it is identical to the last step, and the entries stay
        // unchanged.
        if (!entries_.empty() && entries_.back().id == *id && entries_.back().line == std::string(line) + '\n') {
            return true; // written twice when a sync failed after the write
        }
        // Step ids must not go back, so a stale or reordered S line is refused.
        if (fields->size() < 5 || *id < nextId_) {
            return false;
        }
        // A new step discards every undone step, since the undone ones are the newest, and nothing
        // is left to redo.
        entries_.resize(entries_.size() - undone_);
        undone_ = 0;
        entries_.push_back(Entry{*id, *time, (*fields)[3], false, std::string(line) + '\n'});
        nextId_ = *id + 1;
        return true;
    }
    if (kind == 'U') {
        // A U line must name exactly the step Undo would take next, and an R line the step Redo
        // would take, so the log replays only in the order it was written.
        const Entry* next = nextUndo();
        if (!next || next->id != *id) {
            return false;
        }
        // nextUndo returns a const pointer into entries_, which this non-const member owns;
        // dropping const sets the flag in place.
        const_cast<Entry*>(next)->undone = true;
        ++undone_;
        return true;
    }
    if (kind == 'R') {
        const Entry* next = nextRedo();
        if (!next || next->id != *id) {
            return false;
        }
        const_cast<Entry*>(next)->undone = false;
        --undone_;
        return true;
    }
    return false;
}

// Lines in memory arrive with their newline, and takeLine checks the CRC on the text without it.
// An event that does not fit is dropped without a message.
void History::take(const std::string& line)
{
    std::string_view text = line;
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    takeLine(text);
}

// The steps are reset first, so a missing or unreadable file leaves an empty history; a missing
// file is a fresh start with no message.
std::string History::load(std::int64_t now)
{
    entries_.clear();
    undone_ = 0;
    nextId_ = 1;
    if (!files_.exists(file_)) {
        return {};
    }
    std::string error;
    const std::optional<std::string> bytes = files_.readAll(file_, error);
    if (!bytes) {
        return "The history of changes could not be read, so Undo starts afresh: " + error;
    }
    std::string_view rest = *bytes;
    bool damaged = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // Reading stops at the first line that does not take, and the steps read so far stay
        // unless the line is judged damaged below.
        if (!takeLine(line)) {
            // A crash while the last line was written leaves it without its line end; any other line that does not
            // read means the file was altered.
            damaged = end != std::string_view::npos;
            break;
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    // A damaged history is discarded entirely. The file is renamed, replacing any earlier
    // ".damaged" file, so the next append starts a new file.
    if (damaged) {
        entries_.clear();
        undone_ = 0;
        nextId_ = 1;
        std::string why;
        std::filesystem::path aside = file_;
        aside += ".damaged";
        files_.remove(aside, why);
        if (!files_.rename(file_, aside, why)) {
            return "The history of changes is damaged and could not be moved aside, so Undo cannot be used: " + why;
        }
        return "The history of changes (" + file_.string() + ") is damaged, so Undo starts afresh. The damaged file " +
               "is kept as " + aside.string() + ". No budget record was touched.";
    }
    // Trimming: the newest MinimumSteps steps and every step of the last MinimumAgeSeconds stay.
    std::size_t drop = 0;
    // Drops the oldest entries while more than MinimumSteps remain and the entry is older than
    // MinimumAgeSeconds; e.g. 1500 steps all older than that gives drop = 500. The loop stops at
    // the first entry young enough to keep.
    while (entries_.size() - drop > MinimumSteps && entries_[drop].time < now - MinimumAgeSeconds) {
        ++drop;
    }
    // A torn last line was never taken, so rewriting the file removes it; otherwise the next
    // append would join the torn text.
    const bool torn = !bytes->empty() && bytes->back() != '\n';
    if (drop > 0 || torn) {
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
        // Clamps undone_ to the entries left after trimming.
        undone_ = std::min(undone_, entries_.size());
        std::string why;
        // The rewritten file holds only the state now in memory, so the next load replays the same
        // entries.
        if (!writeFileAtomically(files_, file_, compacted(), why)) {
            return "The history of changes could not be tidied: " + why;
        }
    }
    return {};
}

// Rebuilds the file from memory: every kept S line, then a U mark for each trailing undone step,
// newest first, which is the order takeLine accepts. No R line is written, since only the net
// state is kept, and each mark carries the step's own time.
std::string History::compacted() const
{
    std::string out;
    for (const Entry& entry : entries_) {
        out += entry.line;
    }
    for (auto it = entries_.rbegin(); it != entries_.rend() && it->undone; ++it) {
        out += markLine('U', it->id, it->time);
    }
    return out;
}

// Opens, writes, syncs and closes, and returns true only when all four succeed.
bool History::append(const std::string& line, std::string& error)
{
    std::string why;
    const FileOps::Handle handle = files_.openForAppend(file_, why);
    if (handle == FileOps::InvalidHandle) {
        error = why;
        return false;
    }
    std::string ignored;
    if (!files_.write(handle, line, why) || !files_.sync(handle, why)) {
        // After a failed write or sync the handle is still closed, but the close error is ignored
        // so `error` reports the first failure.
        files_.close(handle, ignored);
        error = why;
        return false;
    }
    if (!files_.close(handle, why)) {
        error = why;
        return false;
    }
    return true;
}

bool History::fileHolds(const std::string& line)
{
    std::string error;
    // A missing file counts as empty, and a file that cannot be read also gives false.
    const std::optional<std::string> bytes = files_.exists(file_) ? files_.readAll(file_, error) : std::string();
    return bytes && bytes->find(line) != std::string::npos;
}

} // namespace pursekin
