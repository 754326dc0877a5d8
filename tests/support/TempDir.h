// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pursekin::test {

/// A fresh, empty folder for one test, removed with everything in it (read-only files included) at the end.
/// Relative names passed to the helpers are taken inside the folder.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    /// Writes the bytes exactly as given (no line-end or encoding conversion), creating folders as needed and
    /// replacing a read-only file.
    void writeBytes(const std::filesystem::path& name, std::string_view bytes) const;
    /// The file's bytes; fails the test (and returns empty) when it cannot be read.
    std::string readBytes(const std::filesystem::path& name) const;
    bool exists(const std::filesystem::path& name) const;
    bool isReadOnly(const std::filesystem::path& name) const;

    /// Copies the four format files installed with the program (category, budget, expense, income) into
    /// "DataFiles" inside this folder, which then serves as the program's folder. Returns the DataFiles folder.
    std::filesystem::path installFormatFiles() const;

private:
    std::filesystem::path path_;
};

} // namespace pursekin::test
