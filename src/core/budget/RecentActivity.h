// SPDX-License-Identifier: MIT
#pragma once

#include "storage/RecordSet.h"

#include <cstdint>
#include <string>

namespace pursekin {

class AppContext;

/// The expenses and then the income of the last `days` days (and any later ones) in one record set.
RecordSet::Ptr GetRecentTransactions(AppContext& app, std::int16_t days);

/// The text of the main window's recent-activity box: for each transaction of the past week, newest first
/// (then by description and amount), its date, description and "$0.00" amount on three lines and an empty line,
/// all ending in CR LF; or "No transaction posted for the past week".
std::string RecentActivityText(AppContext& app);

} // namespace pursekin
