// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pursekin {

/// Why a backup was made. A backup made by hand is the user's: rotation never deletes it.
enum class BackupReason
{
    Daily,         ///< before the first change of a calendar day
    Import,        ///< before a statement import
    BeforeRestore, ///< before another backup was put in place
    Upgrade,       ///< before the data folder was upgraded
    Manual         ///< File > Back Up Now, or --backup
};

/// The word for the reason in file names and manifests ("daily", "before-restore").
std::string_view reasonKey(BackupReason reason);
std::optional<BackupReason> reasonFromKey(std::string_view key);
/// The reason as the user reads it ("before restore", "by hand").
std::string_view reasonText(BackupReason reason);

/// What a backup's file name says: "pursekin-2004-03-15-102201-daily.tar.gz", with "-2", "-3" … before the
/// extension when one second holds more than one backup. Rotation works from these names alone, so it needs no
/// archive opened and follows the injected clock in tests.
struct BackupName
{
    Date date;
    int seconds = 0; ///< since midnight
    BackupReason reason = BackupReason::Daily;
    int sequence = 1;

    std::string fileName() const;
    /// "2004-03-15 10:22:01".
    std::string timeText() const;
    /// Older first; the reason does not order.
    std::strong_ordering operator<=>(const BackupName& o) const
    {
        if (auto c = date <=> o.date; c != 0) {
            return c;
        }
        if (auto c = seconds <=> o.seconds; c != 0) {
            return c;
        }
        return sequence <=> o.sequence;
    }
    bool operator==(const BackupName& o) const { return (*this <=> o) == 0; }
};

/// The name a backup file carries, or nothing for any other file (a temporary one, a file the user put there).
std::optional<BackupName> parseBackupFileName(std::string_view fileName);

/// "2004-03-15" (ISO, unlike the program's own month-first dates, so that names sort by time).
std::string isoDate(Date date);
std::optional<Date> parseIsoDate(std::string_view text);

} // namespace pursekin
