// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The settings file's text, read and edited with the semantics of the Windows profile functions: section and key
// names match without regard to case, values are trimmed, unquoted and cut to 254 characters, and a write creates
// the section and key as needed and keeps every other line as it was. The bytes are Windows-1252 with CR LF line
// ends; names and values in memory are UTF-8. Pure functions: the settings owner (storage/Settings.h) keeps the
// bytes and is the only one that reads or writes the file.
namespace pursekin::ini {

/// The trimmed value of `key` in `section`; empty when the section, the key or the value is missing.
std::string value(std::string_view bytes, std::string_view section, std::string_view key);

/// The text with `key` in `section` set to `value` (the section and key added as needed), or nothing when a name
/// or the value cannot be kept in the file (a character outside Windows-1252, a line break).
std::optional<std::string> withValue(std::string_view bytes, std::string_view section, std::string_view key,
                                     std::string_view value);

/// Every KEY=value line of `section`, in file order, values trimmed as value() trims them; a missing section reads
/// as no keys.
std::vector<std::pair<std::string, std::string>> section(std::string_view bytes, std::string_view section);

} // namespace pursekin::ini
