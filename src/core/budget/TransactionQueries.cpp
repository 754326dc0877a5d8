// SPDX-License-Identifier: MIT
#include "TransactionQueries.h"

#include "common/Calendar.h"

namespace pursekin {

std::string periodCriteria(std::string_view dateField, int m, int y)
{
    const std::string field(dateField);
    return field + " >= " + PeriodStartDate(m, y).toText() + " and " + field + " <= " + PeriodEndDate(m, y).toText();
}

RecordSet::Ptr periodRecords(RecordView& table, std::string_view dateField, int m, int y)
{
    return periodRecords(table, dateField, m, y, {}, [](RecordSet&, RecordView&) {});
}

MoneyTotal sumWhere(RecordView& table, const std::string& criteria, std::string_view amountField)
{
    // The filter is cleared first so the emptiness check counts the whole table, not what an
    // earlier filter showed. An empty table gives a zero total without ever setting the filter.
    table.ClearFilter();
    if (table.RecordCount() == 0) {
        return {};
    }
    table.SetFilter(criteria);
    MoneyTotal sum;
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        sum += table.GetMoney(amountField);
    }
    // Leaves the view unfiltered again for the next query on the same table.
    table.ClearFilter();
    return sum;
}

RecordSet::Ptr newRecentActivityRecordSet()
{
    auto result = RecordSet::create();
    result->AppendField("TrxDate", FieldType::Date);
    result->AppendField("TrxAmt", FieldType::Currency);
    result->AppendField("TrxDesc", FieldType::Text, 50);
    // Open comes after every AppendField, so all three fields are fixed before any record is
    // added.
    result->Open();
    return result;
}

RecordSet::Ptr recentActivityOf(RecordView& table, std::string_view dateField, std::string_view amountField,
                                std::string_view descField, Date start)
{
    RecordSet::Ptr result = newRecentActivityRecordSet();
    // The start date is quoted for the criteria, and the bound is inclusive. Records are copied in
    // the order the filtered table gives them.
    table.SetFilter(std::string(dateField) + " >= " + quoteCriteriaValue(start.toText()));
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        result->AddNew();
        result->Set("TrxDate", table.Get(dateField));
        result->Set("TrxDesc", table.Get(descField));
        result->Set("TrxAmt", table.Get(amountField));
    }
    // Positions the copy on its first record only when it has one, so an empty result is returned
    // as it is.
    if (result->RecordCount() > 0) {
        result->MoveFirst();
    }
    table.ClearFilter();
    return result;
}

MonthTotals monthTotalsOf(RecordView& table, std::string_view dateField, std::string_view amountField)
{
    MonthTotals totals;
    // A filter left by an earlier query is cleared so that every record of the table is visited.
    table.ClearFilter();
    // Fields by position and values without conversion: this walks every record of the table.
    const int dateIndex = table.FieldIndex(dateField);
    const int amountIndex = table.FieldIndex(amountField);
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        const Value date = table.Get(dateIndex);
        const Value amount = table.Get(amountIndex);
        const auto* day = std::get_if<Date>(&date.variant());
        const auto* sum = std::get_if<Money>(&amount.variant());
        // A record whose date is not a Date value or whose amount is not a Money value is skipped,
        // not counted as zero.
        if (day && sum) {
            // The key is (year, month) of the record's date. map's operator[] starts each month
            // seen for the first time at a default MoneyTotal before adding.
            totals[{day->year(), day->month()}] += *sum;
        }
    }
    // The cursor goes back to the first record when the table has any. An empty table is left
    // where the loop ended.
    if (table.RecordCount() > 0) {
        table.MoveFirst();
    }
    return totals;
}

} // namespace pursekin
