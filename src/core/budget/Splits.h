// SPDX-License-Identifier: MIT
#pragma once

#include "budget/EntryRules.h"
#include "common/Date.h"
#include "common/Money.h"
#include "common/Result.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pursekin {

class AppContext;

// A split payment: one payment (a supermarket receipt of 84.37) shared among categories (Food 61.20, Household
// 18.17, Gifts 5.00). Each part is an ordinary expense (or income) in its category, so every total counts it as any
// other; the split table ties the parts to the whole, so that they are saved, deleted, undone and redone together.

struct SplitPart
{
    std::int32_t catId = 0; ///< an expense's category; 0 for income
    Money amount;
    std::string note; ///< the part's own description; the whole's when empty
};

struct SplitEntry
{
    bool expense = true;
    Date date;
    std::string description; ///< the whole payment's, as the bank shows it
    Money whole;
    std::vector<SplitPart> parts;
    /// The expense or income record the split takes the place of; when it is a part of a split already, that whole
    /// split is replaced.
    std::optional<std::int32_t> replacing;
    /// Categories without a line in the date's month that the user agreed to add to that month's budget, as a single
    /// expense there may be saved (the month must have a budget of its own).
    std::set<std::int32_t> linesToAdd;
};

/// A split as the split table ties it, with its parts' records.
struct SplitInfo
{
    std::int32_t splitId = 0;
    bool expense = true;
    Money whole;
    std::string description;
    std::vector<std::int32_t> recordIds;
};

/// What is left of the whole once the parts are taken from it (exact; negative when the parts are more).
MoneyTotal splitRemainder(Money whole, const std::vector<SplitPart>& parts);

/// The rules a split is saved under, in the order the user is told: at least two parts, the parts adding up to the
/// whole exactly, the whole's description, then each part checked as an expense (or income) is.
Checked checkSplit(AppContext& app, const SplitEntry& entry);
/// The parts' categories with no line in the budget of the date's month (ascending, each once): what the user is
/// asked about before saving, as for a single expense.
std::vector<std::int32_t> unbudgetedSplitCategories(AppContext& app, const SplitEntry& entry);

/// Saves the split as one step: the parts as expenses (or income), the rows tying them, the budget lines agreed
/// to and the removal of what it replaces. Undo takes back all of it. Refused with the first rule broken, and
/// nothing changed. Gives the split's number.
Result<std::int32_t> saveSplit(AppContext& app, const SplitEntry& entry);
/// Deletes every part of the split and its rows, as one step.
Done deleteSplit(AppContext& app, std::int32_t splitId);
/// The split an expense (or income) record is a part of; nothing for a record of no split.
std::optional<SplitInfo> splitOf(AppContext& app, bool expense, std::int32_t recordId);
/// "Part of “Supermarket” 84.37": how a part is marked where it is listed.
std::string splitMark(const SplitInfo& split);

} // namespace pursekin
