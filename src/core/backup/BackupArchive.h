// SPDX-License-Identifier: MIT
#pragma once

#include "backup/BackupName.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

/// One file inside a backup, named by its path under the data folder ("DataFiles/expense.txt").
struct ArchiveFile
{
    std::string name;
    std::string bytes;
};

/// What a backup says about itself, kept as "manifest.txt", the archive's first member: enough to list a backup
/// and to check every file in it without trusting the archive's own framing.
struct Manifest
{
    struct File
    {
        std::string name;
        std::uint64_t size = 0;
        std::string sha256;
        bool operator==(const File&) const = default;
    };
    struct Table
    {
        std::string name; ///< the data file
        long long records = 0;
    };
    std::string version;
    BackupName when;
    std::vector<File> files;
    std::vector<Table> tables;
    std::optional<Date> lastExpense;

    long long records(std::string_view dataFile) const;
    std::string text() const;
    static std::optional<Manifest> parse(std::string_view text, std::string& error);
};

inline constexpr std::string_view ManifestName = "manifest.txt";

/// A gzip-compressed tar archive (readable with `tar xzf`) of the manifest followed by `files`, built in memory.
bool packArchive(const Manifest& manifest, const std::vector<ArchiveFile>& files, std::string& out, std::string& error);

/// The most a backup may hold, its files together: some hundred times a large household's budget, and little
/// enough that reading any archive, however it was made, keeps within the memory a desktop has to spare.
inline constexpr std::uint64_t BackupSizeLimit = std::uint64_t{256} << 20;

/// An archive read back: its manifest and every other member.
struct UnpackedArchive
{
    Manifest manifest;
    std::vector<ArchiveFile> files;
};

/// Reads an archive and checks it while reading: the manifest comes first and states at most `limit` bytes of
/// files in all; then each member must be a plain file the manifest lists, found once, with the stated size and
/// checksum; and the compressed stream must be whole. Each member is read no further than its stated size, so
/// an archive that unpacks to far more than it says costs no more memory or time than one that does not.
/// Nothing, with the reason in `error`, when the archive is damaged or differs from its manifest.
std::optional<UnpackedArchive> unpackArchive(std::string_view bytes, std::string& error,
                                             std::uint64_t limit = BackupSizeLimit);

} // namespace pursekin
