// SPDX-License-Identifier: MIT
#include "backup/BackupArchive.h"

#include "backup/Sha256.h"
#include "common/ScopeExit.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>

namespace pursekin {

namespace {

constexpr std::string_view Heading = "Pursekin backup 1";

// Splits a line at runs of spaces and drops empty words; only ' ' separates, so a tab stays inside
// a word. For example, "  file  12 ab" gives "file", "12", "ab". The views point into `line`, so
// they live only as long as the text behind it.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        line.remove_prefix(start);
        // When no space is left, `end` is npos, so substr takes the rest and remove_prefix empties
        // the line, which ends the loop.
        const std::size_t end = line.find(' ');
        out.push_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return out;
}

// Succeeds only when the whole text is one base-10 number that fits Number. An empty text, a
// leading '+', trailing characters ("12x") or an out-of-range value all give nothing.
template <class Number> std::optional<Number> number(std::string_view text)
{
    Number value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Write callback for libarchive: it appends each block to the std::string passed as client data
// and reports the whole length as written.
la_ssize_t appendToString(struct archive*, void* target, const void* buffer, size_t length)
{
    static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

// Gives "what: reason" when libarchive has an error text for `a`, else just `what`.
std::string archiveError(struct archive* a, const char* what)
{
    const char* reason = archive_error_string(a);
    return std::string(what) + (reason ? std::string(": ") + reason : std::string());
}

} // namespace

// The first table whose name matches exactly wins. A file not listed gives 0, the same as a listed
// file with no records.
long long Manifest::records(std::string_view dataFile) const
{
    for (const Table& t : tables) {
        if (t.name == dataFile) {
            return t.records;
        }
    }
    return 0;
}

// Writes the line format that parse reads back, with each name last so it may hold spaces. For
// example, a 120-byte file gives "file 120 <64-character checksum> DataFiles/expense.txt".
std::string Manifest::text() const
{
    std::string out = std::string(Heading) + "\n";
    out += "version " + version + "\n";
    out += "created " + when.timeText() + "\n";
    out += "reason " + std::string(reasonKey(when.reason)) + "\n";
    for (const File& f : files) {
        out += "file " + std::to_string(f.size) + " " + f.sha256 + " " + f.name + "\n";
    }
    for (const Table& t : tables) {
        out += "records " + std::to_string(t.records) + " " + t.name + "\n";
    }
    if (lastExpense) {
        out += "last-expense " + isoDate(*lastExpense) + "\n";
    }
    return out;
}

std::optional<Manifest> Manifest::parse(std::string_view text, std::string& error)
{
    Manifest m;
    bool headed = false;
    bool created = false;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without '\n' is still read, and a trailing '\n' ends the loop without
        // counting an empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        const auto w = words(line);
        const auto bad = [&]() -> std::optional<Manifest> {
            error = "The backup's manifest is damaged at line " + std::to_string(lineNumber) + ".";
            return std::nullopt;
        };
        if (lineNumber == 1) {
            // Compares the raw line, not its words, so leading or extra spaces around the heading
            // are refused.
            if (line != Heading) {
                error = "The backup's manifest is not one this version of Pursekin reads.";
                return std::nullopt;
            }
            headed = true;
            continue;
        }
        if (w.empty()) {
            continue;
        }
        // The name comes last, after its fixed fields, so that it may hold spaces.
        const auto nameAfter = [&](std::size_t fields) {
            // Skips the first `fields` words by finding each in what remains, then drops the
            // spaces before the name; spaces inside and after the name are kept. For example,
            // "file 3 <checksum>  my notes.txt" with fields 3 gives "my notes.txt".
            std::string_view rest = line;
            for (std::size_t i = 0; i < fields; ++i) {
                rest.remove_prefix(rest.find(w[i]) + w[i].size());
            }
            return std::string(rest.substr(
                rest.find_first_not_of(' ') == std::string_view::npos ? rest.size() : rest.find_first_not_of(' ')));
        };
        // Exactly one word, so a version holding a space fails the parse.
        if (w[0] == "version" && w.size() == 2) {
            m.version = std::string(w[1]);
        } else if (w[0] == "created" && w.size() == 3) {
            const auto date = parseIsoDate(w[1]);
            const std::string_view t = w[2];
            // The time must be eight characters shaped hh:mm:ss, with the colons at positions 2
            // and 5.
            if (!date || t.size() != 8 || t[2] != ':' || t[5] != ':') {
                return bad();
            }
            const auto h = number<int>(t.substr(0, 2));
            const auto mi = number<int>(t.substr(3, 2));
            const auto s = number<int>(t.substr(6, 2));
            if (!h || !mi || !s) {
                return bad();
            }
            m.when.date = *date;
            // For example, 10:22:01 gives 10*3600 + 22*60 + 1 = 37321 seconds since midnight.
            m.when.seconds = *h * 3600 + *mi * 60 + *s;
            created = true;
        } else if (w[0] == "reason" && w.size() == 2) {
            // Only the keys reasonFromKey knows are accepted. Without a reason line, when.reason
            // keeps its default.
            const auto reason = reasonFromKey(w[1]);
            if (!reason) {
                return bad();
            }
            m.when.reason = *reason;
        } else if (w[0] == "file" && w.size() >= 4) {
            const auto size = number<std::uint64_t>(w[1]);
            // The checksum field must be exactly 64 characters long; `w.size() >= 4` guarantees a
            // non-empty name after it.
            if (!size || w[2].size() != 64) {
                return bad();
            }
            m.files.push_back({nameAfter(3), *size, std::string(w[2])});
        } else if (w[0] == "records" && w.size() >= 3) {
            const auto count = number<long long>(w[1]);
            if (!count) {
                return bad();
            }
            m.tables.push_back({nameAfter(2), *count});
        } else if (w[0] == "last-expense" && w.size() == 2) {
            m.lastExpense = parseIsoDate(w[1]);
            if (!m.lastExpense) {
                return bad();
            }
        } else {
            // An unknown keyword, or a known one with the wrong number of fields, refuses the
            // whole manifest.
            return bad();
        }
    }
    // A usable manifest needs the heading, a created line and at least one file line.
    if (!headed || !created || m.files.empty()) {
        error = "The backup's manifest is incomplete.";
        return std::nullopt;
    }
    return m;
}

bool packArchive(const Manifest& manifest, const std::vector<ArchiveFile>& files, std::string& out, std::string& error)
{
    // `out` is cleared, then grows as libarchive writes. After a failure it may hold part of an
    // archive, and `error` says why.
    out.clear();
    struct archive* a = archive_write_new();
    if (!a) {
        error = "The backup archive could not be started.";
        return false;
    }
    // Frees the writer on every return path, including after a successful close.
    const ScopeExit freeArchive([a] { archive_write_free(a); });
    // The date the backup was made, rather than now, so that the same state packs to the same bytes.
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(manifest.when.date.sysDays().time_since_epoch()).count() +
        manifest.when.seconds;
    // No padding after the compressed stream: its trailer must be the file's last bytes (see decompress).
    if (archive_write_add_filter_gzip(a) != ARCHIVE_OK || archive_write_set_format_pax_restricted(a) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(a, 1) != ARCHIVE_OK ||
        archive_write_open2(a, &out, nullptr, appendToString, nullptr, nullptr) != ARCHIVE_OK) {
        // The same message covers all four setup calls; libarchive's own error text tells them
        // apart.
        error = archiveError(a, "The backup archive could not be started");
        return false;
    }
    // Writes one regular-file member: first the header with its declared size, then the data. The
    // loop is there because archive_write_data may take fewer bytes than offered, and a result of
    // zero or less counts as failure so the loop cannot spin.
    const auto add = [&](const std::string& name, std::string_view bytes) {
        struct archive_entry* entry = archive_entry_new();
        const ScopeExit freeEntry([entry] { archive_entry_free(entry); });
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0600); // a copy unpacked with tar stays the user's alone
        // Every member gets the same mtime, `stamp`. For 1970-01-02 at 10:22:01 that is 86400 +
        // 37321 = 123721.
        archive_entry_set_mtime(entry, static_cast<time_t>(stamp), 0);
        if (archive_write_header(a, entry) != ARCHIVE_OK) {
            error = archiveError(a, ("Could not add " + name + " to the backup").c_str());
            return false;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const la_ssize_t n = archive_write_data(a, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                error = archiveError(a, ("Could not add " + name + " to the backup").c_str());
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    // The manifest goes first because unpackArchive demands it as the first member and uses its
    // sizes to bound everything after it.
    if (!add(std::string(ManifestName), manifest.text())) {
        return false;
    }
    // unpackArchive refuses members the manifest does not list, missing ones, and wrong sizes or
    // checksums. `files` must therefore match manifest.files in names, sizes and contents, though
    // not in order.
    for (const ArchiveFile& f : files) {
        if (!add(f.name, f.bytes)) {
            return false;
        }
    }
    // Closing flushes the compressor and writes the tar end and the gzip trailer; only after this
    // succeeds does `out` hold a whole archive.
    if (archive_write_close(a) != ARCHIVE_OK) {
        error = archiveError(a, "The backup archive could not be finished");
        return false;
    }
    return true;
}

namespace {

/// The checksum a gzip stream ends with, taken piece by piece.
class Crc32
{
public:
    // Pieces may be split anywhere: adding "ab" and then "c" gives the same value as adding "abc".
    void add(std::string_view bytes)
    {
        // The table is a function-local static, so it is built once, on the first call.
        static const std::array<std::uint32_t, 256> table = [] {
            std::array<std::uint32_t, 256> t{};
            for (std::uint32_t n = 0; n < t.size(); ++n) {
                std::uint32_t c = n;
                for (int bit = 0; bit < 8; ++bit) {
                    // One bit step: shift right, and XOR the constant only when the low bit was 1.
                    // `0u - (c & 1u)` is all ones or zero, which picks that without a branch.
                    c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
                }
                t[n] = c;
            }
            return t;
        }();
        for (unsigned char byte : bytes) {
            // Folds in one byte through the table: the low byte of state XOR input selects the
            // entry, which is XORed with the state shifted right by 8.
            state_ = table[(state_ ^ byte) & 0xffu] ^ (state_ >> 8);
        }
    }
    // The state starts at all ones and is inverted on output, so value() with nothing added is 0.
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xffffffffu;
};

// Reads the first four bytes, least significant first; `bytes` must hold at least four. For
// example, "\x01\x00\x00\x00" gives 1.
std::uint32_t littleEndian32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    }
    return value;
}

// The size of each buffer passed between the inflater, the tar reader and readMember.
constexpr std::size_t PieceSize = 65536;
/// A manifest is a few lines a file; a megabyte is far more than any needs.
constexpr std::uint64_t ManifestLimit = std::uint64_t{1} << 20;
/// What tar puts around a member at most, as Pursekin and the common tools write it: a header, an extended header
/// for a long name, and the padding to whole blocks.
constexpr std::uint64_t FramingPerMember = 4096;
/// The end of a tar archive (two empty blocks, then the padding up to the tool's record size), and the pieces the
/// tar reader asks for ahead of what it reads.
constexpr std::uint64_t FramingAtEnd = 64 * 1024 + 2 * PieceSize;

// Whole megabytes read as "N MB", anything else in bytes: 256 << 20 gives "256 MB", and 1000 gives
// "1000 bytes".
std::string sizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t MB = std::uint64_t{1} << 20;
    return bytes >= MB && bytes % MB == 0 ? std::to_string(bytes / MB) + " MB" : std::to_string(bytes) + " bytes";
}

/// The decompressed stream, handed to the tar reader piece by piece. It keeps the length and checksum that the
/// gzip trailer must match, and stops at `bound`: what an archive unpacks to is never read further than its
/// manifest allows, whatever the compressed stream goes on to hold.
class Inflater
{
public:
    // `piece_` is allocated once and reused, so a pointer from next() stays valid only until the
    // following call.
    explicit Inflater(std::string_view compressed) : compressed_(compressed), piece_(PieceSize, '\0') {}
    ~Inflater()
    {
        if (gzip_) {
            archive_read_free(gzip_);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // The raw format turns the decompressed stream into one entry, and reading its header starts
    // decompression. The filter check refuses input that is not gzip, such as a plain tar. On
    // failure `gzip_` stays set, and the destructor frees it.
    bool open(std::string& error)
    {
        gzip_ = archive_read_new();
        if (!gzip_) {
            error = "The backup could not be opened.";
            return false;
        }
        archive_read_support_filter_gzip(gzip_);
        archive_read_support_format_raw(gzip_);
        struct archive_entry* entry = nullptr;
        if (archive_read_open_memory(gzip_, compressed_.data(), compressed_.size()) != ARCHIVE_OK ||
            archive_read_next_header(gzip_, &entry) != ARCHIVE_OK ||
            archive_filter_code(gzip_, 0) != ARCHIVE_FILTER_GZIP) {
            error = archiveError(gzip_, "The backup is not a compressed archive");
            return false;
        }
        return true;
    }

    /// The next piece and its size; 0 at the stream's end, -1 when it cannot be read or would pass the bound.
    la_ssize_t next(const void** piece)
    {
        const la_ssize_t n = archive_read_data(gzip_, piece_.data(), piece_.size());
        if (n < 0) {
            failure_ = archiveError(gzip_, "The backup cannot be read");
            return -1;
        }
        // The bound is checked before the piece is counted or handed on, so nothing past the bound
        // reaches the tar reader. failure_ is kept because the tar reader sees only -1.
        if (length_ + static_cast<std::uint64_t>(n) > bound_) {
            failure_ = "The backup unpacks to more than its manifest states.";
            return -1;
        }
        // The checksum and length cover exactly the bytes handed on, which are what finish
        // compares with the trailer.
        crc_.add(std::string_view(piece_.data(), static_cast<std::size_t>(n)));
        length_ += static_cast<std::uint64_t>(n);
        *piece = piece_.data();
        return n;
    }

    /// Reads the stream to its end, past the tar archive's end marker, and checks it against the gzip trailer: the
    /// decompressor stops quietly where a cut stream ends, and the trailer (the checksum and length of what the
    /// stream holds) tells a whole stream from a cut or altered one.
    bool finish(std::string& error)
    {
        const void* piece = nullptr;
        // Drains whatever follows the tar end marker; the bound still applies to it.
        for (la_ssize_t n = next(&piece); n != 0; n = next(&piece)) {
            if (n < 0) {
                error = failure_;
                return false;
            }
        }
        const std::size_t size = compressed_.size();
        // A gzip stream is at least a 10-byte header plus the 8-byte trailer. The trailer is the
        // checksum, then the length modulo 2^32, so a stream of 2^32 + 5 bytes compares as 5.
        // packArchive writes no padding, so the trailer is the file's last bytes.
        if (size < 18 || littleEndian32(compressed_.substr(size - 8)) != crc_.value() ||
            littleEndian32(compressed_.substr(size - 4)) != static_cast<std::uint32_t>(length_)) {
            error = "The backup is cut short or damaged: its compressed data does not match its checksum.";
            return false;
        }
        return true;
    }

    void setBound(std::uint64_t bound) { bound_ = bound; }
    std::uint64_t length() const { return length_; }
    const std::string& failure() const { return failure_; }

private:
    std::string_view compressed_;
    struct archive* gzip_ = nullptr;
    std::string piece_;
    Crc32 crc_;
    std::uint64_t length_ = 0;
    // The first bound allows only a manifest up to ManifestLimit, one member's framing and the end
    // allowance; readManifest widens it once the stated sizes are known.
    std::uint64_t bound_ = ManifestLimit + FramingPerMember + FramingAtEnd;
    std::string failure_;
};

// Read callback for the tar reader, with the Inflater as client data. A -1 from next() makes the
// tar read fail, and readFailure then reports the inflater's reason.
la_ssize_t pullPiece(struct archive*, void* inflater, const void** piece)
{
    return static_cast<Inflater*>(inflater)->next(piece);
}

/// Why the tar reader stopped: the inflater's own reason when it refused to go on.
std::string readFailure(struct archive* tar, const Inflater& inflater)
{
    // Prefers the inflater's reason, because the tar reader's own error text does not say why the
    // pieces stopped.
    return inflater.failure().empty() ? archiveError(tar, "The backup cannot be read") : inflater.failure();
}

/// Reads the tar reader's current member into `out`, with `hash` when given, and stops with `tooLarge` as soon
/// as it holds more than `most` bytes.
bool readMember(struct archive* tar, const Inflater& inflater, std::uint64_t most, const std::string& tooLarge,
                std::string& out, Sha256* hash, std::string& error)
{
    std::string piece(PieceSize, '\0');
    for (;;) {
        const la_ssize_t n = archive_read_data(tar, piece.data(), piece.size());
        if (n < 0) {
            error = readFailure(tar, inflater);
            return false;
        }
        if (n == 0) {
            return true;
        }
        const std::string_view read(piece.data(), static_cast<std::size_t>(n));
        // Checked before appending, so `out` never holds more than `most` bytes. For example, with
        // most 100, 80 bytes held and a 30-byte piece, the read fails.
        if (out.size() + read.size() > most) {
            error = tooLarge;
            return false;
        }
        out += read;
        if (hash) {
            hash->add(read);
        }
    }
}

/// The archive's first member, the manifest, whose sizes then bound the rest of the stream.
std::optional<Manifest> readManifest(struct archive* tar, Inflater& inflater, std::uint64_t limit, std::string& error)
{
    struct archive_entry* entry = nullptr;
    const int r = archive_read_next_header(tar, &entry);
    if (r != ARCHIVE_OK && r != ARCHIVE_EOF) {
        error = readFailure(tar, inflater);
        return std::nullopt;
    }
    // The manifest must be the very first member; an empty archive, or any other first name, is
    // refused.
    if (r == ARCHIVE_EOF || !archive_entry_pathname(entry) ||
        std::string_view(archive_entry_pathname(entry)) != ManifestName) {
        error = "The backup has no manifest.";
        return std::nullopt;
    }
    std::string text;
    if (!readMember(tar, inflater, ManifestLimit, "The backup's manifest is damaged: it is far too long.", text,
                    nullptr, error)) {
        return std::nullopt;
    }
    auto manifest = Manifest::parse(text, error);
    if (!manifest) {
        return std::nullopt;
    }
    std::uint64_t stated = 0;
    for (std::size_t i = 0; i < manifest->files.size(); ++i) {
        const Manifest::File& f = manifest->files[i];
        // Names are compared with every earlier file, so a name listed twice is refused here.
        // readListedMember relies on this for a single index per name.
        for (std::size_t j = 0; j < i; ++j) {
            if (manifest->files[j].name == f.name) {
                error = "The backup's manifest lists " + f.name + " twice.";
                return std::nullopt;
            }
        }
        // Written as a subtraction because stated never exceeds limit, so the sum cannot overflow.
        // For example, with a 256 MB limit, 200 MB stated and a 60 MB file, 60 > 56, so the
        // manifest is refused.
        if (f.size > limit - stated) {
            error = "The backup's manifest states more than the " + sizeText(limit) +
                    " a backup may hold, so Pursekin does not read it.";
            return std::nullopt;
        }
        stated += f.size;
    }
    // The new bound adds what is already inflated, the stated sizes, framing per member and the
    // end allowance. For example, two 1000-byte files after 3072 bytes give 3072 + 2000 + 8192 +
    // 196608.
    inflater.setBound(inflater.length() + stated + FramingPerMember * manifest->files.size() + FramingAtEnd);
    return manifest;
}

/// Reads one member after the manifest, checked against what the manifest states of it before and while it is
/// read; `seen` marks the members already read.
std::optional<ArchiveFile> readListedMember(struct archive* tar, struct archive_entry* entry, const Inflater& inflater,
                                            const Manifest& manifest, std::vector<bool>& seen, std::string& error)
{
    ArchiveFile file;
    // A member without a path gets the empty name. No listed file has that name, since a file line
    // needs a fourth word.
    file.name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    const auto listed = std::find_if(manifest.files.begin(), manifest.files.end(),
                                     [&file](const Manifest::File& f) { return f.name == file.name; });
    if (listed == manifest.files.end()) {
        error = "The backup holds " + file.name + ", which its manifest does not list.";
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(listed - manifest.files.begin());
    // readManifest refused duplicate names, so `index` is the one slot for this name.
    if (seen[index]) {
        error = "The backup holds " + file.name + " twice.";
        return std::nullopt;
    }
    seen[index] = true;
    if (archive_entry_filetype(entry) != AE_IFREG) {
        error = file.name + " in the backup is not a plain file.";
        return std::nullopt;
    }
    const std::string tooLarge = file.name + " in the backup is larger than its manifest states.";
    // The header's stated size is checked before reading, so a member that declares too much is
    // refused without being inflated. readMember still stops at listed->size if the header says
    // less than the member holds.
    if (archive_entry_size_is_set(entry) && static_cast<std::uint64_t>(archive_entry_size(entry)) > listed->size) {
        error = tooLarge;
        return std::nullopt;
    }
    Sha256 hash;
    if (!readMember(tar, inflater, listed->size, tooLarge, file.bytes, &hash, error)) {
        return std::nullopt;
    }
    // A member shorter than listed fails on its size; one of the right size fails on its checksum.
    if (file.bytes.size() != listed->size || hash.hex() != listed->sha256) {
        error = "The checksum of " + file.name + " in the backup is wrong: the file is damaged.";
        return std::nullopt;
    }
    return file;
}

} // namespace

// Order matters: open the inflater, let the tar reader pull from it, read the manifest (which
// widens the bound), read each member, check that every listed file appeared, then check the gzip
// trailer.
std::optional<UnpackedArchive> unpackArchive(std::string_view bytes, std::string& error, std::uint64_t limit)
{
    Inflater inflater(bytes);
    if (!inflater.open(error)) {
        return std::nullopt;
    }
    struct archive* tar = archive_read_new();
    if (!tar) {
        error = "The backup could not be opened.";
        return std::nullopt;
    }
    // `tar` is declared after `inflater`, so this frees the tar reader before the inflater it
    // pulls from is destroyed.
    const ScopeExit freeTar([tar] { archive_read_free(tar); });
    archive_read_support_format_tar(tar);
    if (archive_read_open(tar, &inflater, nullptr, pullPiece, nullptr) != ARCHIVE_OK) {
        error = readFailure(tar, inflater);
        return std::nullopt;
    }
    auto manifest = readManifest(tar, inflater, limit, error);
    if (!manifest) {
        return std::nullopt;
    }
    UnpackedArchive out{std::move(*manifest), {}};
    std::vector<bool> seen(out.manifest.files.size(), false);
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int r = archive_read_next_header(tar, &entry);
        if (r == ARCHIVE_EOF) {
            break;
        }
        if (r != ARCHIVE_OK) {
            error = readFailure(tar, inflater);
            return std::nullopt;
        }
        auto file = readListedMember(tar, entry, inflater, out.manifest, seen, error);
        if (!file) {
            return std::nullopt;
        }
        out.files.push_back(std::move(*file));
    }
    // Each listed file must appear once, in any order.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (!seen[i]) {
            error = "The backup lacks " + out.manifest.files[i].name + ", which its manifest lists.";
            return std::nullopt;
        }
    }
    // Run only after the tar end, so a cut stream whose tar part looked whole is still refused by
    // its trailer.
    if (!inflater.finish(error)) {
        return std::nullopt;
    }
    return out;
}

} // namespace pursekin
