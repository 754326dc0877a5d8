// SPDX-License-Identifier: MIT
#pragma once

#include "budget/TableRecord.h"
#include "budget/TransactionQueries.h"
#include "common/Date.h"
#include "common/Money.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pursekin {

class AppContext;

/// The expense table: one record per expense (day, category, description, amount) and the period questions over
/// it. Period codes: 1..12 a month, 0 the whole year, -1 all time.
class cExpense final : public TableRecord
{
public:
    explicit cExpense(AppContext& app);

    std::int32_t ID() const;
    Date TrxDate() const;
    void setTrxDate(Date date);
    std::int16_t CatID() const;
    void setCatID(std::int16_t catId);
    /// The expense's category by its description, added to the category table when new; refused
    /// (ErrorDescription) when the new category could not be saved, so no expense names a category that is not in
    /// the file.
    void setCatDesc(std::string_view description);
    std::string TrxDesc() const;
    /// Refuses empty text and text the table file cannot hold; the record is then unchanged.
    void setTrxDesc(std::string_view description);
    Money TrxAmt() const;
    void setTrxAmt(Money amount);
    std::string CatDesc() const;
    const std::string& ErrorDescription() const { return error_; }

    bool Load(std::int32_t id);
    void AddNew();
    /// Writes the whole table unless a refusal is pending. Any refusal or failed write puts the table back as its
    /// file holds it, and ErrorDescription says why.
    bool Save();
    bool Delete(std::int32_t id);

    /// The period's expenses with their category descriptions (the table's fields, then CatDesc), in table order.
    RecordSet::Ptr GetMonthExpense(std::int16_t m, std::int16_t y);
    /// Totals are exact however many amounts they add (see MoneyTotal); they may lie beyond the money range.
    MoneyTotal GetCategoryMonthExpense(std::int16_t m, std::int16_t y, std::int32_t catId);
    MoneyTotal GetMonthTotalExpense(std::int16_t m, std::int16_t y);
    bool Expense_Exists(Money amount, Date date, std::string_view description, std::int32_t catId);
    /// TrxDate, TrxAmt, TrxDesc of every expense dated from `days` days before today on, future ones included.
    RecordSet::Ptr GetRecentActivity(std::int16_t days);

    /// What GetCategoryMonthExpense gives for every category of the period, from one pass over the table.
    std::unordered_map<std::int32_t, MoneyTotal> categoryTotals(std::int16_t m, std::int16_t y);
    /// What GetMonthTotalExpense gives for every month, keyed by (year, month), from one pass over the table.
    MonthTotals monthTotals();
};

} // namespace pursekin
