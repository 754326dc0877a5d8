// SPDX-License-Identifier: MIT
#include "budget/cRecurring.h"

#include "budget/AppContext.h"
#include "budget/cCategory.h"
#include "common/Calendar.h"

#include <algorithm>

namespace pursekin {

// LastDate holds this value for an item with no end. It is the end PeriodEndDate gives for the
// all-time code -1, so itemOf reads any stored date at or past it as no end.
Date recurringNoEnd()
{
    return PeriodEndDate(-1, 0);
}

Date recurringNeverPosted()
{
    // LastPosted holds this value for an item never posted. It is one day before the all-time
    // start, so it is earlier than any date the period code covers.
    return PeriodStartDate(-1, 0).addDays(-1);
}

cRecurring::cRecurring(AppContext& app)
    : TableRecord(app, TableKind::Recurring, "\\DataFiles\\recurring.txt", "\\DataFiles\\recurring_format.txt",
                  {{"ID", FieldType::Integer},
                   {"RecKind", FieldType::Text, 7},
                   {"CatID", FieldType::Integer},
                   {"RecDesc", FieldType::Text, ShippedDescriptionSize},
                   {"RecAmt", FieldType::Currency},
                   {"Every", FieldType::Integer},
                   {"Unit", FieldType::Text, 6},
                   {"RecDay", FieldType::Integer},
                   {"FirstDate", FieldType::Date},
                   {"LastDate", FieldType::Date},
                   {"Times", FieldType::Integer},
                   {"LastPosted", FieldType::Date}})
{
}

namespace {

// Reads the cursor's current row. Any RecKind other than exactly "Income" reads as an expense.
RecurringItem itemOf(const RecordView& rs)
{
    RecurringItem item;
    item.id = static_cast<std::int32_t>(rs.GetInt("ID"));
    item.expense = rs.GetText("RecKind") != "Income";
    item.catId = static_cast<std::int32_t>(rs.GetInt("CatID"));
    item.description = rs.GetText("RecDesc");
    item.amount = rs.GetMoney("RecAmt");
    item.schedule.every = static_cast<int>(rs.GetInt("Every"));
    // A unit the program does not know (a hand-edited file) reads as one no schedule falls on.
    const std::optional<RepeatUnit> unit = unitNamed(rs.GetText("Unit"));
    item.schedule.unit = unit.value_or(RepeatUnit::Months);
    if (!unit) {
        item.schedule.every = 0;
    }
    item.schedule.day = static_cast<int>(rs.GetInt("RecDay"));
    item.schedule.first = rs.GetDate("FirstDate");
    const Date last = rs.GetDate("LastDate");
    // A LastDate at or beyond recurringNoEnd leaves schedule.last empty. setItem writes the same
    // value back for an empty last.
    if (last < recurringNoEnd()) {
        item.schedule.last = last;
    }
    item.schedule.times = static_cast<int>(rs.GetInt("Times"));
    const Date posted = rs.GetDate("LastPosted");
    // A LastPosted at or before recurringNeverPosted leaves lastPosted empty, so the item reads as
    // never posted.
    if (posted > recurringNeverPosted()) {
        item.lastPosted = posted;
    }
    return item;
}

} // namespace

RecurringItem cRecurring::Item() const
{
    return itemOf(table_.rs());
}

void cRecurring::setItem(const RecurringItem& item)
{
    // The description limit is the RecDesc width from the format, not a fixed count.
    if (Checked checked = checkRecurringItem(item.expense, item.catId, item.description, item.schedule,
                                             textFieldSize(table_, "RecDesc"));
        !checked) {
        // Returning before any setField means a refused item changes no field of the record.
        refuse(checked.message());
        return;
    }
    // An item already posted keeps what was paid: a schedule that falls elsewhere starts after the paid period.
    const RecurringItem now = Item();
    const Schedule s =
        now.lastPosted ? scheduleAfterPostings(now.schedule, item.schedule, *now.lastPosted) : item.schedule;
    setField("RecDesc", Value(item.description));
    setField("RecKind", Value(item.expense ? "Expense" : "Income"));
    // An income stores CatID 0 whatever item.catId holds.
    setField("CatID", Value(static_cast<std::int64_t>(item.expense ? item.catId : 0)));
    setField("RecAmt", Value(item.amount));
    setField("Every", Value(static_cast<std::int64_t>(s.every)));
    setField("Unit", Value(unitName(s.unit)));
    setField("RecDay", Value(static_cast<std::int64_t>(s.day)));
    setField("FirstDate", Value(s.first));
    setField("LastDate", Value(s.last.value_or(recurringNoEnd())));
    // ID and LastPosted are never written here; setLastPosted alone moves LastPosted.
    setField("Times", Value(static_cast<std::int64_t>(s.times)));
}

void cRecurring::setLastPosted(Date date)
{
    // Not checked. The caller gives the date of the latest occurrence posted.
    setField("LastPosted", Value(date));
}

bool cRecurring::Load(std::int32_t id)
{
    if (findRecord(id)) {
        return true;
    }
    // Load is the only method here that supplies its own message.
    error_ = "Could not find the requested recurring item.";
    return false;
}

void cRecurring::AddNew()
{
    if (appendRecord()) {
        // A new record starts as never posted, so Item() gives an empty lastPosted until
        // setLastPosted runs.
        setField("LastPosted", Value(recurringNeverPosted()));
    }
}

bool cRecurring::Save()
{
    return saveRecord();
}

bool cRecurring::Delete(std::int32_t id)
{
    return deleteById(id);
}

std::vector<RecurringItem> cRecurring::Items()
{
    std::vector<RecurringItem> items;
    RecordView& rs = table_.rs();
    // The filter is cleared so every record is read. The cursor is left on the first record when
    // there is one, then the items are sorted by id, since table order need not follow ids.
    rs.ClearFilter();
    items.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        items.push_back(itemOf(rs));
    }
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return items;
}

} // namespace pursekin
