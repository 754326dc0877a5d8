// SPDX-License-Identifier: MIT
#pragma once

#include "budget/TableRecord.h"
#include "budget/cCategory.h"
#include "common/Money.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pursekin {

class AppContext;

/// The budget table: one line per category per month with the amount budgeted, and the questions the screens and
/// reports ask of it (a month's or a year's budget with what was spent, unused categories, the budgeted periods,
/// the monthly status). A month without lines is created on request by copying the month before it.
class cBudget final : public TableRecord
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
    /// The line's category by its description, added to the category table when new; refused (ErrDesc) when the
    /// new category could not be saved, so the line never names a category that is not in the file.
    void setCatDesc(std::string_view description);
    Money Amount() const;
    void setAmount(Money amount);
    std::string CatDesc() const;
    const std::string& ErrDesc() const { return error_; }

    bool Load(std::int32_t id);
    bool AddNew();
    /// Refuses a second line for the same month, year and category ("Category already exists for this
    /// month/year"). Any refusal or failed write puts the table back as its file holds it, and ErrDesc says why.
    bool Save();
    bool Delete(std::int32_t id);

    struct NewLine
    {
        std::string category; ///< a description, added to the category table when new
        Money amount;
    };
    /// Budgets a month in one step (the set-up screen's list): every line lands, in one write, or none does and
    /// ErrDesc says why. Refuses a category the month already has.
    bool AddMonthLines(std::int16_t month, std::int16_t year, const std::vector<NewLine>& lines);

    /// The month-budget record set: the table's fields, then CatDesc, SpentAmt and Remaining, ordered by CatDesc.
    /// Amount, SpentAmt and Remaining are total fields (see totalValue).
    /// Month 0 sums the whole year per category; -1 gives an empty set. With `create`, an empty month receives a
    /// copy of the previous month's lines (one month back only).
    RecordSet::Ptr GetMonthBudget(std::int16_t m, std::int16_t y, bool create);
    bool Does_Month_Year_CatID_Exist(std::int16_t month, std::int16_t year, std::int32_t catId);
    /// Gives the category a line with nothing budgeted in the month, so that expenses can be charged to it there
    /// (true at once when it has one); a refusal or failed write leaves the table as its file holds it.
    bool AddEmptyLine(std::int16_t month, std::int16_t year, std::int32_t catId);
    /// Gives the month (which has no lines) a copy of another month's lines, one per category, as one step named
    /// "Copy Budget to <month> <year>"; false with ErrDesc when nothing was copied.
    bool CopyMonth(std::int16_t fromMonth, std::int16_t fromYear, std::int16_t m, std::int16_t y);
    /// The latest month before m/y that has budget lines, as (month, year).
    std::optional<std::pair<std::int16_t, std::int16_t>> LatestBudgetedMonthBefore(std::int16_t m, std::int16_t y);
    /// The categories without a line in the month (every category for month 0).
    RecordSet::Ptr GetUnusedCategories(std::int16_t m, std::int16_t y);
    /// One row per budgeted year; the current year always first.
    RecordSet::Ptr GetAllYearRecordSet();
    /// One row (Year, Month) per budgeted month; the current month always first.
    RecordSet::Ptr GetAllMonthYearRecordSet();
    /// Every budgeted (year, month) and today's, once each, in date order: what every screen's month selector lists.
    /// Kept until the table's contents or today's month change, so that opening a screen does not walk the table.
    const std::vector<std::pair<std::int64_t, std::int64_t>>& BudgetedMonths();
    /// Month, Year, Budgeted, Spent, Earned for every budgeted month up to today's month (later months only with
    /// spending or income), newest first. Budgeted, Spent and Earned are total fields (see totalValue).
    RecordSet::Ptr GetMonthlyStatus();

private:
    std::string descriptionOf(std::int32_t catId) const;
    CategoryDescriptions categoryDescriptions() const;
    RecordSet::Ptr newMonthBudgetRecordSet() const;
    void copyTableFields(RecordSet& to) const;

    struct MonthsKept
    {
        RecordSet::Contents contents;
        std::pair<std::int64_t, std::int64_t> today;
        std::vector<std::pair<std::int64_t, std::int64_t>> months;
    };
    std::optional<MonthsKept> months_;
};

/// What a total field of the month-budget and monthly status record sets holds: the money when the total is
/// within the range, otherwise null. Those fields are never null for any other reason.
Value totalValue(MoneyTotal total);
/// Reads such a field back; null reads as a total beyond the range.
MoneyTotal totalField(const RecordView& rs, std::string_view field);

} // namespace pursekin
