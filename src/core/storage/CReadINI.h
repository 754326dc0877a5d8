// SPDX-License-Identifier: MIT
#pragma once

#include "common/Prompt.h"
#include "storage/FileOps.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pursekin {

/// Reads and writes one key of a sectioned KEY=value settings file with the semantics of the Windows profile
/// functions: section and key names match without regard to case, values are trimmed and cut to 254 characters,
/// a write creates the file, section and key as needed and keeps every other line as it was.
/// The file is Windows-1252 with CR LF line ends; values in memory are UTF-8.
class CReadINI
{
public:
    CReadINI(FileOps& files, PromptService& prompt);

    std::filesystem::path ININame;
    std::string Section;
    std::string Key;

    /// The trimmed value, or an empty text after the "Initialization File Error" box when the file, section or key
    /// is missing or the value is empty.
    std::string ReadINISettings();
    /// Writes the value (numbers in decimal). A refused write passes unnoticed, as with the profile functions.
    void SetINISettings(std::string_view value);
    void SetINISettings(long long value);
    /// Every KEY=value line of `Section`, in file order, values trimmed as ReadINISettings trims them. Shows
    /// nothing: a section that is missing, or a file that is, reads as no keys.
    std::vector<std::pair<std::string, std::string>> ReadINISection();

private:
    FileOps& files_;
    PromptService& prompt_;
};

} // namespace pursekin
