// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"
#include "common/Money.h"
#include "storage/RecordSet.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The questions expenses and income both answer, each over its own date, amount and description fields.
namespace pursekin {

/// Totals per (year, month) of a transaction table.
using MonthTotals = std::map<std::pair<std::int64_t, std::int64_t>, MoneyTotal>;

/// "<field> >= <first day> and <field> <= <last day>" for a period code (1..12 a month, 0 the whole year, -1 all
/// time) and year.
std::string periodCriteria(std::string_view dateField, int m, int y);

/// A copy of every record of the period, with the table's fields and then `extraFields`, in table order.
/// `fillExtra(result, table)` sets the extra fields of each copied record.
template <class FillExtra>
RecordSet::Ptr periodRecords(RecordView& table, std::string_view dateField, int m, int y,
                             const std::vector<FieldInfo>& extraFields, FillExtra&& fillExtra);
RecordSet::Ptr periodRecords(RecordView& table, std::string_view dateField, int m, int y);

/// The sum of the amount field over the records `criteria` selects.
MoneyTotal sumWhere(RecordView& table, const std::string& criteria, std::string_view amountField);

/// Sums of the amount field per (year, month) of the date field over the whole table.
MonthTotals monthTotalsOf(RecordView& table, std::string_view dateField, std::string_view amountField);

/// The recent-activity record set: TrxDate, TrxAmt, TrxDesc.
RecordSet::Ptr newRecentActivityRecordSet();

/// Copies the date, amount and description of every record the table's filter "date >= start" shows.
RecordSet::Ptr recentActivityOf(RecordView& table, std::string_view dateField, std::string_view amountField,
                                std::string_view descField, Date start);

template <class FillExtra>
RecordSet::Ptr periodRecords(RecordView& table, std::string_view dateField, int m, int y,
                             const std::vector<FieldInfo>& extraFields, FillExtra&& fillExtra)
{
    auto result = RecordSet::create();
    const int fields = table.FieldCount();
    for (int i = 0; i < fields; ++i) {
        const FieldInfo& f = table.Field(i);
        result->AppendField(f.name, f.type, f.definedSize);
    }
    for (const FieldInfo& f : extraFields) {
        result->AppendField(f.name, f.type, f.definedSize);
    }
    result->Open();
    table.SetFilter(periodCriteria(dateField, m, y));
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        result->AddNew();
        for (int i = 0; i < fields; ++i) {
            result->Set(i, table.Get(i));
        }
        fillExtra(*result, table);
    }
    if (result->RecordCount() > 0) {
        result->MoveFirst();
    }
    table.ClearFilter();
    return result;
}

} // namespace pursekin
