// SPDX-License-Identifier: MIT
#pragma once

#include "budget/TableRecord.h"
#include "budget/TransactionQueries.h"
#include "common/Date.h"
#include "common/Money.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pursekin {

class AppContext;

/// The income table: one record per amount received (day, description, amount), and its period questions.
class cIncome final : public TableRecord
{
public:
    explicit cIncome(AppContext& app);

    std::int32_t ID() const;
    Date IncDate() const;
    void setIncDate(Date date);
    std::string IncDesc() const;
    /// Refuses empty text, more than 50 characters and text the table file cannot hold.
    void setIncDesc(std::string_view description);
    Money IncAmt() const;
    void setIncAmt(Money amount);
    const std::string& ErrDesc() const { return error_; }

    bool Load(std::int32_t id);
    void AddNew();
    /// Writes the whole table unless a refusal is pending; a refused new record is taken out of the table.
    bool Save();
    bool Delete(std::int32_t id);

    RecordSet::Ptr GetMonthIncome(std::int16_t m, std::int16_t y);
    /// Exact however many amounts it adds; it may lie beyond the money range (see MoneyTotal).
    MoneyTotal GetMonthTotalIncome(std::int16_t m, std::int16_t y);
    RecordSet::Ptr GetRecentActivity(std::int16_t days);
    /// What GetMonthTotalIncome gives for every month, keyed by (year, month), from one pass over the table.
    MonthTotals monthTotals();
};

} // namespace pursekin
