// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pursekin {

namespace cp1252 {

// Code points of bytes 0x80..0x9F; the five undefined bytes keep their C1 control character.
inline constexpr std::array<char32_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace cp1252

/// The character that a Windows-1252 byte stands for, as cp1252ToUtf8 reads it; every one lies in the Basic
/// Multilingual Plane. Inline, since whole files go through it a byte at a time.
constexpr char32_t cp1252CodePoint(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? cp1252::High[byte - 0x80] : char32_t(byte);
}

/// Files are Windows-1252; text in memory is UTF-8. The five bytes that Windows-1252 leaves undefined
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control characters of the same number, as Windows does, so any
/// file reads back byte for byte.
std::string cp1252ToUtf8(std::string_view bytes);

/// Whether `utf8` is what cp1252ToUtf8 makes of `bytes`, found without making it: how a load tells that a line is
/// what saving its record would write.
constexpr bool sameAsCp1252(std::string_view utf8, std::string_view bytes)
{
    std::size_t at = 0;
    for (const char b : bytes) {
        const char32_t cp = cp1252CodePoint(static_cast<unsigned char>(b));
        char encoded[3];
        std::size_t length = 1;
        if (cp < 0x80) {
            encoded[0] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            encoded[0] = static_cast<char>(0xC0 | (cp >> 6));
            encoded[1] = static_cast<char>(0x80 | (cp & 0x3F));
            length = 2;
        } else {
            encoded[0] = static_cast<char>(0xE0 | (cp >> 12));
            encoded[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            encoded[2] = static_cast<char>(0x80 | (cp & 0x3F));
            length = 3;
        }
        if (utf8.size() - at < length || utf8.substr(at, length) != std::string_view(encoded, length)) {
            return false;
        }
        at += length;
    }
    return at == utf8.size();
}

/// Converts UTF-8 to Windows-1252. Returns nothing when the text holds a character that Windows-1252 cannot hold
/// (or invalid UTF-8); `unencodable` then lists those characters, each once, in order of first appearance.
std::optional<std::string> utf8ToCp1252(std::string_view utf8, std::string* unencodable = nullptr);

/// Why a text value cannot be kept in a table file, or nothing when it can: it must not hold the field separator
/// (character 1), a carriage return or a line feed, and every character must exist in Windows-1252.
std::optional<std::string> storableTextProblem(std::string_view utf8);

/// Number of characters (code points) of a UTF-8 text; what length limits of descriptions count.
std::size_t utf8Length(std::string_view utf8);

/// The text in capital letters, as a message names a category: every letter that Windows-1252 holds, "ß" as "SS";
/// anything else as it is.
std::string upperCaseText(std::string_view utf8);

} // namespace pursekin
