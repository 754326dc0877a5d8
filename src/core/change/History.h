// SPDX-License-Identifier: MIT
#pragma once

#include "change/ChangeSet.h"
#include "storage/FileOps.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pursekin {

/// The steps that Undo and Redo walk, kept in a file of their own in the data folder so that they outlive the
/// program. The file is a log that only grows (until it is trimmed): one line per event, UTF-8, tab-separated
/// fields with \t, \n, \r and \\ escaped, each line ending in its own CRC-32 so that a line torn by a crash is told
/// from a whole one:
///
///     S <step> <time> <label> <changes…> <crc>   a step done (drops every step undone before it)
///     U <step> <time> <crc>                      that step undone
///     R <step> <time> <crc>                      that step done again
///
/// The undone steps are always the newest ones: Undo takes the newest step not undone, Redo the oldest undone one.
class History
{
public:
    struct Entry
    {
        std::uint64_t id = 0;
        std::int64_t time = 0;
        std::string label;
        bool undone = false;
        std::string line; ///< the S line, decoded into a Step only when the step is undone or redone
    };

    /// Keeps at least this many steps, and every step younger than MinimumAgeSeconds, when trimming.
    static constexpr std::size_t MinimumSteps = 1000;
    static constexpr std::int64_t MinimumAgeSeconds = 366LL * 86400;

    History(FileOps& files, std::filesystem::path file);

    /// Reads the file. A torn last line is passed over; a file that cannot be made sense of is moved aside (to a
    /// name with ".damaged" added) and a new history begins: the text returned then says so (empty when all went
    /// well). Steps beyond the ones kept are trimmed, rewriting the file safely.
    std::string load(std::int64_t now);

    const std::vector<Entry>& entries() const { return entries_; }
    /// The step Undo would take back, or Redo would do again; nothing when there is none.
    const Entry* nextUndo() const;
    const Entry* nextRedo() const;
    const Entry* find(std::uint64_t id) const;
    std::uint64_t nextId() const { return nextId_; }

    static std::string stepLine(const Step& step);
    static std::string markLine(char kind, std::uint64_t stepId, std::int64_t time);
    static std::optional<Step> decode(const Entry& entry);

    /// Adds a line to the file and syncs it; false with `error` when it could not be made durable.
    bool append(const std::string& line, std::string& error);
    /// Takes an event into the steps held in memory (the same rules as reading the file).
    void take(const std::string& line);
    /// True when the file already holds this exact line (a change finished after a crash may have reached the
    /// history before it).
    bool fileHolds(const std::string& line);

    const std::filesystem::path& file() const { return file_; }

private:
    bool takeLine(std::string_view line);
    std::string compacted() const;

    FileOps& files_;
    std::filesystem::path file_;
    std::vector<Entry> entries_;
    /// How many of the newest entries are undone: the undone steps are always the newest, so Undo, Redo and a new
    /// step find their place at once instead of walking the history (a long one made start-up quadratic).
    std::size_t undone_ = 0;
    std::uint64_t nextId_ = 1;
};

/// CRC-32 (the common polynomial), as eight hex digits.
std::string crcText(std::string_view bytes);

} // namespace pursekin
