// SPDX-License-Identifier: MIT
#include "backup/BackupArchive.h"

#include "common/ScopeExit.h"

#include <archive.h>
#include <archive_entry.h>

#include <charconv>
#include <chrono>

namespace pursekin {

namespace {

constexpr std::string_view Heading = "Pursekin backup 1";

std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        line.remove_prefix(start);
        const std::size_t end = line.find(' ');
        out.push_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return out;
}

template <class Number> std::optional<Number> number(std::string_view text)
{
    Number value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

la_ssize_t appendToString(struct archive*, void* target, const void* buffer, size_t length)
{
    static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

std::string archiveError(struct archive* a, const char* what)
{
    const char* reason = archive_error_string(a);
    return std::string(what) + (reason ? std::string(": ") + reason : std::string());
}

/// Appends the data of the archive's current entry to `out`; false with `error` when it cannot be read.
bool readEntryData(struct archive* a, std::string& out, std::string& error)
{
    char buffer[65536];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n < 0) {
            error = archiveError(a, "The backup cannot be read");
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

long long Manifest::records(std::string_view dataFile) const
{
    for (const Table& t : tables) {
        if (t.name == dataFile) {
            return t.records;
        }
    }
    return 0;
}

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
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        const auto w = words(line);
        const auto bad = [&]() -> std::optional<Manifest> {
            error = "The backup's manifest is damaged at line " + std::to_string(lineNumber) + ".";
            return std::nullopt;
        };
        if (lineNumber == 1) {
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
            std::string_view rest = line;
            for (std::size_t i = 0; i < fields; ++i) {
                rest.remove_prefix(rest.find(w[i]) + w[i].size());
            }
            return std::string(rest.substr(
                rest.find_first_not_of(' ') == std::string_view::npos ? rest.size() : rest.find_first_not_of(' ')));
        };
        if (w[0] == "version" && w.size() == 2) {
            m.version = std::string(w[1]);
        } else if (w[0] == "created" && w.size() == 3) {
            const auto date = parseIsoDate(w[1]);
            const std::string_view t = w[2];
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
            m.when.seconds = *h * 3600 + *mi * 60 + *s;
            created = true;
        } else if (w[0] == "reason" && w.size() == 2) {
            const auto reason = reasonFromKey(w[1]);
            if (!reason) {
                return bad();
            }
            m.when.reason = *reason;
        } else if (w[0] == "file" && w.size() >= 4) {
            const auto size = number<std::uint64_t>(w[1]);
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
            return bad();
        }
    }
    if (!headed || !created || m.files.empty()) {
        error = "The backup's manifest is incomplete.";
        return std::nullopt;
    }
    return m;
}

bool packArchive(const Manifest& manifest, const std::vector<ArchiveFile>& files, std::string& out, std::string& error)
{
    out.clear();
    struct archive* a = archive_write_new();
    if (!a) {
        error = "The backup archive could not be started.";
        return false;
    }
    const ScopeExit freeArchive([a] { archive_write_free(a); });
    // The date the backup was made, rather than now, so that the same state packs to the same bytes.
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(manifest.when.date.sysDays().time_since_epoch()).count() +
        manifest.when.seconds;
    // No padding after the compressed stream: its trailer must be the file's last bytes (see decompress).
    if (archive_write_add_filter_gzip(a) != ARCHIVE_OK || archive_write_set_format_pax_restricted(a) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(a, 1) != ARCHIVE_OK ||
        archive_write_open2(a, &out, nullptr, appendToString, nullptr, nullptr) != ARCHIVE_OK) {
        error = archiveError(a, "The backup archive could not be started");
        return false;
    }
    const auto add = [&](const std::string& name, std::string_view bytes) {
        struct archive_entry* entry = archive_entry_new();
        const ScopeExit freeEntry([entry] { archive_entry_free(entry); });
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0600); // a copy unpacked with tar stays the user's alone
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
    if (!add(std::string(ManifestName), manifest.text())) {
        return false;
    }
    for (const ArchiveFile& f : files) {
        if (!add(f.name, f.bytes)) {
            return false;
        }
    }
    if (archive_write_close(a) != ARCHIVE_OK) {
        error = archiveError(a, "The backup archive could not be finished");
        return false;
    }
    return true;
}

namespace {

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::uint32_t littleEndian32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    }
    return value;
}

/// The whole decompressed stream. Reading the tar members alone would stop at the archive's end marker and never
/// look at the rest of the compressed stream, so a damaged or cut tail would pass unseen.
std::optional<std::string> decompress(std::string_view bytes, std::string& error)
{
    struct archive* a = archive_read_new();
    if (!a) {
        error = "The backup could not be opened.";
        return std::nullopt;
    }
    const ScopeExit freeArchive([a] { archive_read_free(a); });
    archive_read_support_filter_gzip(a);
    archive_read_support_format_raw(a);
    struct archive_entry* entry = nullptr;
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK ||
        archive_read_next_header(a, &entry) != ARCHIVE_OK || archive_filter_code(a, 0) != ARCHIVE_FILTER_GZIP) {
        error = archiveError(a, "The backup is not a compressed archive");
        return std::nullopt;
    }
    std::string out;
    if (!readEntryData(a, out, error)) {
        return std::nullopt;
    }
    // The decompressor stops quietly where a cut stream ends: the stream's own trailer (the checksum and length
    // of what it holds) tells a whole stream from a cut or altered one.
    if (bytes.size() < 18 || littleEndian32(bytes.substr(bytes.size() - 8)) != crc32(out) ||
        littleEndian32(bytes.substr(bytes.size() - 4)) != static_cast<std::uint32_t>(out.size())) {
        error = "The backup is cut short or damaged: its compressed data does not match its checksum.";
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<std::vector<ArchiveFile>> unpackArchive(std::string_view bytes, std::string& error)
{
    const std::optional<std::string> tar = decompress(bytes, error);
    if (!tar) {
        return std::nullopt;
    }
    struct archive* a = archive_read_new();
    if (!a) {
        error = "The backup could not be opened.";
        return std::nullopt;
    }
    const ScopeExit freeArchive([a] { archive_read_free(a); });
    archive_read_support_format_tar(a);
    if (archive_read_open_memory(a, tar->data(), tar->size()) != ARCHIVE_OK) {
        error = archiveError(a, "The backup cannot be read");
        return std::nullopt;
    }
    std::vector<ArchiveFile> files;
    struct archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) {
            break;
        }
        if (r != ARCHIVE_OK) {
            error = archiveError(a, "The backup cannot be read");
            return std::nullopt;
        }
        ArchiveFile file;
        file.name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        if (!readEntryData(a, file.bytes, error)) {
            return std::nullopt;
        }
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace pursekin
