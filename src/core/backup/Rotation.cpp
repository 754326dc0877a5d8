// SPDX-License-Identifier: MIT
#include "backup/Rotation.h"

#include <algorithm>
#include <map>
#include <set>

namespace pursekin {

namespace {

// Days since 1970-01-01 of the Monday that starts the date's week (1970-01-01 was a Thursday).
std::int32_t weekStart(Date date)
{
    const std::int32_t sinceMonday = ((date.serial() + 3) % 7 + 7) % 7;
    return date.serial() - sinceMonday;
}

int monthNumber(Date date)
{
    return date.year() * 12 + static_cast<int>(date.month()) - 1;
}

} // namespace

std::vector<BackupName> backupsToDelete(const std::vector<BackupName>& backups, Date today,
                                        const std::optional<BackupName>& newestVerified, const RetentionPolicy& policy)
{
    std::vector<BackupName> sorted = backups;
    std::sort(sorted.begin(), sorted.end());
    // The newest of each week and month within reach; walking newest first, the first seen of each is kept.
    std::set<std::int32_t> weeksSeen;
    std::set<int> monthsSeen;
    const std::int32_t oldestWeek = weekStart(today) - 7 * (policy.weeks - 1);
    const int oldestMonth = monthNumber(today) - (policy.months - 1);
    std::vector<BackupName> doomed;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const BackupName& b = *it;
        if (b.reason == BackupReason::Manual || (newestVerified && b == *newestVerified) || b.date > today) {
            continue;
        }
        bool keep = b.date.serial() > today.serial() - policy.days;
        const std::int32_t week = weekStart(b.date);
        if (week >= oldestWeek && weeksSeen.insert(week).second) {
            keep = true;
        }
        const int month = monthNumber(b.date);
        if (month >= oldestMonth && monthsSeen.insert(month).second) {
            keep = true;
        }
        if (!keep) {
            doomed.push_back(b);
        }
    }
    std::reverse(doomed.begin(), doomed.end());
    return doomed;
}

} // namespace pursekin
