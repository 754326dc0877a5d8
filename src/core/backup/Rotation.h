// SPDX-License-Identifier: MIT
#pragma once

#include "backup/BackupName.h"

#include <optional>
#include <vector>

namespace pursekin {

/// How many backups are kept: every backup of the last `days` days, the newest of each week (Monday to Sunday)
/// for `weeks` weeks and the newest of each calendar month for `months` months, today's week and month included.
struct RetentionPolicy
{
    int days = 7;
    int weeks = 8;
    int months = 24;
};

/// The backups among `backups` that rotation deletes on `today`. Never deleted: a backup made by hand, the
/// newest verified backup (`newestVerified`, the one just made), and any backup dated after today, which a
/// clock set back cannot place (it stays until the clock catches up). Call it only after a backup was made and
/// verified: when the new backup failed, nothing is deleted.
std::vector<BackupName> backupsToDelete(const std::vector<BackupName>& backups, Date today,
                                        const std::optional<BackupName>& newestVerified,
                                        const RetentionPolicy& policy = {});

} // namespace pursekin
