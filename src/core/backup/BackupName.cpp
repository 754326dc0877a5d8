// SPDX-License-Identifier: MIT
#include "backup/BackupName.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace pursekin {

namespace {

// reasonKey and reasonFromKey both scan this table, so any key here is written and read back as
// the same reason.
constexpr std::array<std::pair<BackupReason, std::string_view>, 5> Keys = {
    {{BackupReason::Daily, "daily"},
     {BackupReason::Import, "import"},
     {BackupReason::BeforeRestore, "before-restore"},
     {BackupReason::Upgrade, "upgrade"},
     {BackupReason::Manual, "manual"}}};

constexpr std::string_view Prefix = "pursekin-";
constexpr std::string_view Extension = ".tar.gz";

// Exactly `count` ASCII digits with no sign: "07" gives 7, while "7" with count 2 gives nothing.
std::optional<int> digits(std::string_view text, std::size_t count)
{
    if (text.size() != count) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string_view reasonKey(BackupReason reason)
{
    for (const auto& [r, key] : Keys) {
        if (r == reason) {
            return key;
        }
    }
    // A value not in Keys is written as "daily".
    return "daily";
}

std::optional<BackupReason> reasonFromKey(std::string_view key)
{
    for (const auto& [r, k] : Keys) {
        if (k == key) {
            return r;
        }
    }
    return std::nullopt;
}

std::string_view reasonText(BackupReason reason)
{
    switch (reason) {
    case BackupReason::Daily:
        return "daily";
    case BackupReason::Import:
        return "before import";
    case BackupReason::BeforeRestore:
        return "before restore";
    case BackupReason::Upgrade:
        return "before upgrade";
    case BackupReason::Manual:
        return "by hand";
    }
    // Reached only for a value no case names; such a value reads as "daily".
    return "daily";
}

std::string isoDate(Date date)
{
    char text[48];
    // The year is padded to four digits and the month and day to two, as in 2004-03-05.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", date.year(), date.month(), date.day());
    return text;
}

std::optional<Date> parseIsoDate(std::string_view text)
{
    // The shape is checked first, then the calendar: "2023-02-30" has the right shape, but
    // ymd.ok() is false, so it gives nothing.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto y = digits(text.substr(0, 4), 4);
    const auto m = digits(text.substr(5, 2), 2);
    const auto d = digits(text.substr(8, 2), 2);
    if (!y || !m || !d) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                                          std::chrono::day{static_cast<unsigned>(*d)}};
    if (!ymd.ok()) {
        return std::nullopt;
    }
    return Date(std::chrono::sys_days{ymd});
}

std::string BackupName::fileName() const
{
    char time[32];
    // For example, 37321 seconds gives "102201". `% 100` keeps the hours to two digits even when
    // seconds runs past a day.
    std::snprintf(time, sizeof time, "%02d%02d%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
    std::string name = std::string(Prefix) + isoDate(date) + "-" + time + "-" + std::string(reasonKey(reason));
    // Sequence 1 is left out, so the first backup of a second has no suffix.
    if (sequence > 1) {
        name += "-" + std::to_string(sequence);
    }
    return name + std::string(Extension);
}

std::string BackupName::timeText() const
{
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
    return isoDate(date) + " " + time;
}

std::optional<BackupName> parseBackupFileName(std::string_view name)
{
    if (!name.starts_with(Prefix) || !name.ends_with(Extension)) {
        return std::nullopt;
    }
    name.remove_prefix(Prefix.size());
    name.remove_suffix(Extension.size());
    // 2004-03-15-102201-<reason>[-N]
    if (name.size() < 19 || name[10] != '-' || name[17] != '-') {
        return std::nullopt;
    }
    BackupName out;
    const auto date = parseIsoDate(name.substr(0, 10));
    const auto hh = digits(name.substr(11, 2), 2);
    const auto mm = digits(name.substr(13, 2), 2);
    const auto ss = digits(name.substr(15, 2), 2);
    if (!date || !hh || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 59) {
        return std::nullopt;
    }
    out.date = *date;
    out.seconds = *hh * 3600 + *mm * 60 + *ss;
    std::string_view rest = name.substr(18);
    // The text after the last dash counts as a sequence only when it is a number above 1;
    // otherwise it stays part of the reason. "before-restore" keeps its dash, because "restore" is
    // not a number. "daily-1" keeps "daily-1", which is not a key, so that name gives nothing.
    if (const std::size_t dash = rest.rfind('-'); dash != std::string_view::npos) {
        int sequence = 0;
        const std::string_view tail = rest.substr(dash + 1);
        const auto [ptr, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), sequence);
        if (ec == std::errc() && ptr == tail.data() + tail.size() && sequence > 1) {
            out.sequence = sequence;
            rest = rest.substr(0, dash);
        }
    }
    const auto reason = reasonFromKey(rest);
    if (!reason) {
        return std::nullopt;
    }
    out.reason = *reason;
    return out;
}

} // namespace pursekin
