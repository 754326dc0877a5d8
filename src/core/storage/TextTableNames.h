// SPDX-License-Identifier: MIT
#pragma once

// What the text table's loading and saving share: the hidden fields' names and the file names beside a data file.
// Internal to storage/.

#include "common/Text.h"
#include "storage/RecordSet.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin::texttable {

inline constexpr std::string_view HiddenModified = "Modified";
inline constexpr std::string_view HiddenNew = "New";
inline constexpr std::string_view HiddenRowNumber = "RowNumber";

inline bool isHiddenField(std::string_view name)
{
    return equalNoCase(name, HiddenModified) || equalNoCase(name, HiddenNew) || equalNoCase(name, HiddenRowNumber);
}

inline std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix)
{
    return std::filesystem::path(path.native() + std::string(suffix));
}

inline bool isAscii(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

/// A record's text that goes into a data file as it was built: ASCII, no line break, and exactly `separators`
/// field separators.
bool isPlainRecord(std::string_view line, std::size_t separators);

/// The record set's fields that the data file holds: all but the hidden ones.
std::vector<int> storedFields(const RecordView& set);

} // namespace pursekin::texttable
