// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pursekin {

/// Files are Windows-1252; text in memory is UTF-8. The five bytes that Windows-1252 leaves undefined
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control characters of the same number, as Windows does, so any
/// file reads back byte for byte.
std::string cp1252ToUtf8(std::string_view bytes);

/// Converts UTF-8 to Windows-1252. Returns nothing when the text holds a character that Windows-1252 cannot hold
/// (or invalid UTF-8); `unencodable` then lists those characters, each once, in order of first appearance.
std::optional<std::string> utf8ToCp1252(std::string_view utf8, std::string* unencodable = nullptr);

/// Why a text value cannot be kept in a table file, or nothing when it can: it must not hold the field separator
/// (character 1), a carriage return or a line feed, and every character must exist in Windows-1252.
std::optional<std::string> storableTextProblem(std::string_view utf8);

/// Number of characters (code points) of a UTF-8 text; what length limits of descriptions count.
std::size_t utf8Length(std::string_view utf8);

} // namespace pursekin
