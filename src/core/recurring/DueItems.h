// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"
#include "common/Money.h"
#include "common/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pursekin {

class AppContext;

/// How far ahead the due list shows what is coming, unticked.
inline constexpr int UpcomingDays = 14;
/// A recorded expense or income this many days either side of an occurrence, with the same amount (and, for an
/// expense, category), is taken for that occurrence already recorded: the rent imported from the bank.
inline constexpr int RecordedWithinDays = 3;

/// One occurrence of a recurring item that has not been posted.
struct DueRow
{
    std::int32_t itemId = 0;
    Date date;
    bool expense = true;
    std::int32_t catId = 0;
    std::string description;
    Money amount;
    /// After today: shown as coming, not ticked.
    bool upcoming = false;
    /// The expense or income that probably is this occurrence already; such a row is not ticked.
    std::optional<std::int32_t> recordedAs;
    /// An expense whose category has no line in the month of its date: it cannot be posted until the line is added.
    bool unbudgeted = false;
    bool ticked = false;
    /// Posted by the item already (its own entry on this very date) while an earlier occurrence is still due: done
    /// with, and never listed.
    bool postedByItem = false;

    bool probablyRecorded() const { return recordedAs.has_value(); }
};

/// Every occurrence not yet posted or skipped, from each item's first unposted one (all those missed while Pursekin was
/// not run) up to today, then the next UpcomingDays days, by date and item. Due rows are ticked unless probably
/// recorded or unbudgeted; upcoming rows are not.
std::vector<DueRow> dueItems(AppContext& app, Date today);
/// How many rows are due up to today (not upcoming); the start-up list is shown only when there are any.
std::size_t dueCount(const std::vector<DueRow>& rows);

struct PostOutcome
{
    bool done = false;
    std::size_t expensesAdded = 0;
    std::size_t incomeAdded = 0;
    /// Rows due up to today that were neither posted nor probably recorded: they stay due.
    std::size_t leftDue = 0;
    std::string message; ///< why nothing was posted; empty when done
};

/// Posts the ticked rows as expenses and income, and moves each item's last posted date over its occurrences that
/// are done with, oldest first: posted, or probably recorded. An occurrence left unticked (by the user, or by
/// Pursekin for a month without its budget line) stops it there and stays due, however many later ones were
/// posted; only skipping passes over it. One change: all or nothing, one step in the history, whose Undo makes the
/// items due again. Ticked rows that cannot be posted (unbudgeted) are refused before anything is written.
PostOutcome postDueItems(AppContext& app, const std::vector<DueRow>& rows);

/// Passes over the row's occurrence and every earlier one of its item still due, without posting them, as one step
/// ("Skip Due “Phone” to 02/12/2004"), which Undo takes back.
Done skipDueItems(AppContext& app, const DueRow& row);
/// How many occurrences skipping the row passes over: it and its item's earlier ones still due.
std::size_t skippedWith(const std::vector<DueRow>& rows, const DueRow& row);

/// Adds an empty line for the category to the budget of the day's month: the flag's one-click answer. A month
/// without any budget first receives a copy of the latest budgeted month before it, as the month's screen would
/// give it, so that one line never stands in for the month's whole budget; one step.
Done addToMonthBudget(AppContext& app, Date day, std::int32_t catId);

/// What recurring items still bring in a month: every occurrence in it not yet posted and not probably recorded.
struct MoneyAhead
{
    MoneyTotal expenses;
    MoneyTotal income;
};
MoneyAhead moneyAhead(AppContext& app, int month, int year);

/// Whether the due list opens at start-up (section "Recurring" of the settings file, key "SHOW_DUE_AT_START"; on
/// unless it reads 0).
bool showDueAtStart(AppContext& app);
/// Switches the start-up list on or off as a step of its own; refused when the settings could not be written.
Done setShowDueAtStart(AppContext& app, bool show);

} // namespace pursekin
