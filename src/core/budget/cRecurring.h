// SPDX-License-Identifier: MIT
#pragma once

#include "budget/TableRecord.h"
#include "common/Date.h"
#include "common/Money.h"
#include "common/Schedule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

class AppContext;

/// One recurring expense or income as the recurring table keeps it.
struct RecurringItem
{
    std::int32_t id = 0;
    bool expense = true;
    std::int32_t catId = 0; ///< the expense's category; 0 for income
    std::string description;
    Money amount;
    Schedule schedule;
    /// The latest occurrence posted (or passed over as already recorded); nothing before the first posting.
    /// Only occurrences after it are ever due, so an edited schedule never brings back what was posted.
    std::optional<Date> lastPosted;
};

/// The recurring table ("recurring.txt"): the expenses and income that come back on a schedule, each with the last
/// date posted. It is written through the change path like the four tables, so posting the due items (expenses,
/// income and the items' last dates) is one step, and its Undo makes the items due again.
///
/// Fields: ID, RecKind ("Expense" or "Income"), CatID, RecDesc, RecAmt, Every, Unit ("Days", "Weeks", "Months",
/// "Years"), RecDay (the day of the month, 0 for the first date's), FirstDate, LastDate (12/31/2700 for none),
/// Times (0 for no count) and LastPosted (12/31/1989, before every date the program keeps, for none).
class cRecurring final : public TableRecord
{
public:
    explicit cRecurring(AppContext& app);

    /// The current record.
    RecurringItem Item() const;
    /// Writes every field of the current record but its ID and LastPosted, checked as an expense or an income is:
    /// a description of 1 to 50 characters the table file can hold, an expense's category, dates the program
    /// keeps and a schedule that can fall. A refusal leaves ErrDesc and keeps the following Save from writing. The
    /// schedule of an item already posted is kept as scheduleAfterPostings makes it.
    void setItem(const RecurringItem& item);
    void setLastPosted(Date date);
    const std::string& ErrDesc() const { return error_; }

    bool Load(std::int32_t id);
    void AddNew();
    /// Writes the table through the change path unless a refusal is pending; a refusal or failed write puts the
    /// table back as its file holds it.
    bool Save();
    bool Delete(std::int32_t id);

    /// Every item, by ID.
    std::vector<RecurringItem> Items();
};

/// What the table writes for "no last date" and "nothing posted yet".
Date recurringNoEnd();
Date recurringNeverPosted();

} // namespace pursekin
