// SPDX-License-Identifier: MIT
#pragma once

#include "budget/cCategory.h"
#include "common/Money.h"
#include "storage/cTextTable.h"

#include <cstdint>
#include <set>
#include <string>

namespace pursekin {

class AppContext;

/// The budget table: one line per category per month with the amount budgeted, and the questions the screens and
/// reports ask of it (a month's or a year's budget with what was spent, unused categories, the budgeted periods,
/// the monthly status). A month without lines is created on request by copying the month before it.
class cBudget
{
public:
    explicit cBudget(AppContext& app);

    std::int32_t ID() const;
    std::int16_t Mnth() const;
    void setMnth(std::int16_t month);
    std::int16_t Yr() const;
    void setYr(std::int16_t year);
    std::int32_t CatID() const;
    void setCatID(std::int32_t catId);
    Money Amount() const;
    void setAmount(Money amount);
    std::string CatDesc() const;
    const std::string& ErrDesc() const { return errDesc_; }

    bool Load(std::int32_t id);
    bool AddNew();
    /// Refuses a second line for the same month, year and category ("Category already exists for this
    /// month/year"); a refused line that was never written is taken out of the table again.
    bool Save();
    bool Delete(std::int32_t id);

    /// The month-budget record set: the table's fields, then CatDesc, SpentAmt and Remaining, ordered by CatDesc.
    /// Amount, SpentAmt and Remaining are total fields (see totalValue).
    /// Month 0 sums the whole year per category; -1 gives an empty set. With `create`, an empty month receives a
    /// copy of the previous month's lines (one month back only).
    RecordSet::Ptr GetMonthBudget(std::int16_t m, std::int16_t y, bool create);
    bool Does_Month_Year_CatID_Exist(std::int16_t month, std::int16_t year, std::int32_t catId);
    /// The categories without a line in the month (every category for month 0).
    RecordSet::Ptr GetUnusedCategories(std::int16_t m, std::int16_t y);
    /// One row per budgeted year; the current year always first.
    RecordSet::Ptr GetAllYearRecordSet();
    /// One row (Year, Month) per budgeted month; the current month always first.
    RecordSet::Ptr GetAllMonthYearRecordSet();
    /// Month, Year, Budgeted, Spent, Earned for every budgeted month up to today's month (later months only with
    /// spending or income), newest first. Budgeted, Spent and Earned are total fields (see totalValue).
    RecordSet::Ptr GetMonthlyStatus();

    cTextTable& table() { return table_; }

private:
    std::string descriptionOf(std::int32_t catId) const;
    CategoryDescriptions categoryDescriptions() const;
    RecordSet::Ptr newMonthBudgetRecordSet() const;
    void copyTableFields(RecordSet& to) const;

    AppContext& app_;
    cTextTable table_;
    std::string errDesc_;
    std::set<std::int32_t> unsavedIds_; ///< lines appended since the last successful write
};

/// What a total field of the month-budget and monthly status record sets holds: the money when the total is
/// within the range, otherwise null. Those fields are never null for any other reason.
Value totalValue(MoneyTotal total);
/// Reads such a field back; null reads as a total beyond the range.
MoneyTotal totalField(const RecordSet& rs, std::string_view field);

} // namespace pursekin
