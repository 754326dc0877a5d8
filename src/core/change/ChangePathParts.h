// SPDX-License-Identifier: MIT
#pragma once

// What the change path's parts share: the commit record's first line and the words of its messages. Internal to
// change/.

#include "storage/TextTableNames.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace pursekin::changepath {

inline constexpr std::string_view CommitHeader = "PURSEKIN CHANGE";

inline std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix)
{
    return texttable::withSuffix(path, suffix);
}

/// “text”, as step names quote what the user typed.
std::string curlyQuoted(std::string_view text);
/// What a finished or taken-back change was, from its history line, for telling the user once.
std::string labelOfLine(const std::string& line);

} // namespace pursekin::changepath
