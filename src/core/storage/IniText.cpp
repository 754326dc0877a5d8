// SPDX-License-Identifier: MIT
#include "storage/IniText.h"

#include "common/Cp1252.h"
#include "common/Text.h"

#include <algorithm>

namespace pursekin::ini {

namespace {

// What the profile functions hand back at most: a 255-character buffer with its terminating NUL.
constexpr std::size_t MaxValueLength = 254;

/// The lines of the file without their line ends, in Windows-1252 as on disk. CR LF, a bare LF and a bare CR each
/// end a line, as they do for the profile functions.
std::vector<std::string_view> splitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        lines.push_back(bytes.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes.remove_prefix(end + (crLf ? 2 : 1));
    }
    return lines;
}

/// The value without the quotes around it: the profile functions drop a pair of matching double (or single)
/// quotes that wrap the whole value, so FONT_NAME="DejaVu Sans" names the font DejaVu Sans.
std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

/// The section name when the line is a section header ("[Variables]"), else nothing.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trimBlanks(line, Blanks::SpacesAndTabs);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return trimBlanks(line.substr(1, close - 1), Blanks::SpacesAndTabs);
}

/// The key name when the line is a KEY=value line, else nothing.
std::optional<std::string_view> keyName(std::string_view line)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return trimBlanks(line.substr(0, eq), Blanks::SpacesAndTabs);
}

/// Where a section and a key sit among the lines of a file.
struct Location
{
    std::optional<std::size_t> section; ///< the header line
    std::size_t sectionEnd = 0;         ///< one past the last line that belongs to the section
    std::optional<std::size_t> key;     ///< the key's line
};

Location locate(const std::vector<std::string_view>& lines, std::string_view section, std::string_view key)
{
    Location where;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!where.section) {
            if (name && equalNoCase(*name, section)) {
                where.section = i;
                where.sectionEnd = i + 1;
            }
            continue;
        }
        if (name) {
            break; // the next section begins
        }
        if (!trimBlanks(lines[i], Blanks::SpacesAndTabs).empty()) {
            where.sectionEnd = i + 1; // blank lines before the next section stay after an added key
        }
        const auto k = keyName(lines[i]);
        if (!where.key && k && equalNoCase(*k, key)) {
            where.key = i;
        }
    }
    return where;
}

} // namespace

namespace {

std::string trimmedValue(std::string_view line)
{
    std::string_view raw = unquote(trimBlanks(line.substr(line.find('=') + 1), Blanks::SpacesAndTabs));
    raw = raw.substr(0, std::min(raw.size(), MaxValueLength));
    raw = raw.substr(0, raw.find('\0'));
    return cp1252ToUtf8(trimBlanks(raw, Blanks::SpacesAndTabs));
}

} // namespace

std::string value(std::string_view bytes, std::string_view section, std::string_view key)
{
    const auto sectionBytes = utf8ToCp1252(section);
    const auto keyBytes = utf8ToCp1252(key);
    if (!sectionBytes || !keyBytes) {
        return {};
    }
    const auto lines = splitLines(bytes);
    const Location where = locate(lines, *sectionBytes, *keyBytes);
    return where.key ? trimmedValue(lines[*where.key]) : std::string();
}

std::optional<std::string> withValue(std::string_view existing, std::string_view section, std::string_view key,
                                     std::string_view value)
{
    const auto sectionBytes = utf8ToCp1252(section);
    const auto keyBytes = utf8ToCp1252(key);
    const auto encoded = utf8ToCp1252(value);
    // A line break would split the line and turn the rest of the value into a line of its own.
    if (!sectionBytes || !keyBytes || !encoded || encoded->find_first_of("\r\n") != std::string::npos ||
        keyBytes->find_first_of("\r\n=") != std::string::npos ||
        sectionBytes->find_first_of("\r\n]") != std::string::npos) {
        return std::nullopt;
    }
    const auto lines = splitLines(existing);
    const Location where = locate(lines, *sectionBytes, *keyBytes);
    const std::string keyLine = *keyBytes + "=" + *encoded;

    std::string out;
    out.reserve(existing.size() + keyLine.size() + sectionBytes->size() + 8);
    const auto put = [&out](std::string_view line) {
        out += line;
        out += "\r\n";
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (where.key && i == *where.key) {
            put(keyLine);
            continue;
        }
        put(lines[i]);
        if (where.section && !where.key && i + 1 == where.sectionEnd) {
            put(keyLine);
        }
    }
    if (!where.section) {
        put("[" + *sectionBytes + "]");
        put(keyLine);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> section(std::string_view bytes, std::string_view section)
{
    std::vector<std::pair<std::string, std::string>> keys;
    const auto sectionBytes = utf8ToCp1252(section);
    if (!sectionBytes) {
        return keys;
    }
    bool inside = false;
    for (const std::string_view line : splitLines(bytes)) {
        if (const auto name = sectionName(line)) {
            inside = equalNoCase(*name, *sectionBytes);
            continue;
        }
        const auto key = keyName(line);
        if (inside && key) {
            keys.emplace_back(cp1252ToUtf8(*key), trimmedValue(line));
        }
    }
    return keys;
}

} // namespace pursekin::ini
