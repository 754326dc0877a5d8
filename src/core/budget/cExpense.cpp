// SPDX-License-Identifier: MIT
#include "cExpense.h"

#include "budget/AppContext.h"
#include "budget/cCategory.h"
#include "budget/cSplit.h"

namespace pursekin {

// Binds the record to the expense table file and its format file with five fields, the description
// sized to ShippedDescriptionSize.
cExpense::cExpense(AppContext& app)
    : TableRecord(app, TableKind::Expense, "\\DataFiles\\expense.txt", "\\DataFiles\\expense_format.txt",
                  {{"ID", FieldType::Integer},
                   {"TrxDate", FieldType::Date},
                   {"CatID", FieldType::Integer},
                   {"TrxDesc", FieldType::Text, ShippedDescriptionSize},
                   {"TrxAmt", FieldType::Currency}})
{
}

std::int32_t cExpense::ID() const
{
    return static_cast<std::int32_t>(table_.rs().GetInt("ID"));
}
Date cExpense::TrxDate() const
{
    return table_.rs().GetDate("TrxDate");
}
std::int16_t cExpense::CatID() const
{
    return static_cast<std::int16_t>(table_.rs().GetInt("CatID"));
}
std::string cExpense::TrxDesc() const
{
    return table_.rs().GetText("TrxDesc");
}
Money cExpense::TrxAmt() const
{
    return table_.rs().GetMoney("TrxAmt");
}

void cExpense::setTrxDate(Date date)
{
    setField("TrxDate", Value(date));
}

void cExpense::setCatID(std::int16_t catId)
{
    setField("CatID", Value(static_cast<int>(catId)));
}

void cExpense::setTrxAmt(Money amount)
{
    setField("TrxAmt", Value(amount));
}

void cExpense::setTrxDesc(std::string_view description)
{
    setCheckedText("TrxDesc", description, ExpenseRecordWording);
}

void cExpense::setCatDesc(std::string_view description)
{
    // categoryFor gives 0 when no category results, and then the expense keeps its current CatID.
    if (const std::int16_t catId = categoryFor(description)) {
        setCatID(catId);
    }
}

std::string cExpense::CatDesc() const
{
    const std::int16_t catId = CatID();
    // Loading through the shared category table moves that table's current record; a number the
    // table lacks reads as an unknown category.
    if (!app_.gCategory->Load(catId)) {
        return unknownCategoryText(catId);
    }
    return app_.gCategory->CatDesc();
}

bool cExpense::Load(std::int32_t id)
{
    if (findRecord(id)) {
        return true;
    }
    // Only a miss writes ErrDesc; a successful load leaves any earlier message in place.
    error_ = "Could not find the requested expense ID.";
    return false;
}

void cExpense::AddNew()
{
    // The result of appendRecord is dropped, so a caller cannot tell from AddNew whether the
    // append succeeded.
    appendRecord();
}

bool cExpense::Save()
{
    // A refused new expense is neither shown nor written later.
    return saveRecord();
}

bool cExpense::Delete(std::int32_t id)
{
    if (!deleteById(id)) {
        return false;
    }
    // A part of a split leaves its split with it: a row naming a deleted record would name the next record given
    // its number.
    if (app_.gSplit && !app_.gSplit->ForgetRecord(true, id)) {
        error_ = app_.gSplit->ErrDesc();
        return false;
    }
    return true;
}

RecordSet::Ptr cExpense::GetMonthExpense(std::int16_t m, std::int16_t y)
{
    RecordView& rs = table_.rs();
    // The field index is looked up once, outside the callback that runs for each row.
    const int catId = rs.FieldIndex("CatID");
    // A month repeats few categories many times: one walk of the category table names them all.
    const auto descriptions = app_.gCategory->DescriptionsById();
    // periodRecords receives the extra CatDesc column and a callback that fills it from the
    // table's current row.
    return periodRecords(
        rs, "TrxDate", m, y, {{"CatDesc", FieldType::Text, 50}}, [&](RecordSet& result, RecordView& table) {
            const Value category = table.Get(catId);
            const auto* number = std::get_if<std::int64_t>(&category.variant());
            // A record without a category reads as category 0, as CatID() reads it.
            result.Set("CatDesc",
                       Value(describeCategory(descriptions, number ? static_cast<std::int32_t>(*number) : 0)));
        });
}

MoneyTotal cExpense::GetCategoryMonthExpense(std::int16_t m, std::int16_t y, std::int32_t catId)
{
    // The period criteria gain a category clause, for example " and CatID = 7", and only the
    // matching TrxAmt values are summed.
    return sumWhere(table_.rs(), periodCriteria("TrxDate", m, y) + " and CatID = " + std::to_string(catId), "TrxAmt");
}

MoneyTotal cExpense::GetMonthTotalExpense(std::int16_t m, std::int16_t y)
{
    return sumWhere(table_.rs(), periodCriteria("TrxDate", m, y), "TrxAmt");
}

std::unordered_map<std::int32_t, MoneyTotal> cExpense::categoryTotals(std::int16_t m, std::int16_t y)
{
    std::unordered_map<std::int32_t, MoneyTotal> totals;
    RecordView& rs = table_.rs();
    // The table is filtered to the period, and the filter is cleared again before the totals are
    // returned.
    rs.SetFilter(periodCriteria("TrxDate", m, y));
    // Fields by position and values without conversion: a year of a large table is tens of thousands of rows.
    const int catId = rs.FieldIndex("CatID");
    const int amount = rs.FieldIndex("TrxAmt");
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Value category = rs.Get(catId);
        const Value sum = rs.Get(amount);
        const auto* number = std::get_if<std::int64_t>(&category.variant());
        const auto* money = std::get_if<Money>(&sum.variant());
        // A row whose category is not an integer counts under 0, and an amount that is not money
        // adds nothing. Rows of 10 and 15 in category 3 give totals[3] = 25.
        totals[number ? static_cast<std::int32_t>(*number) : 0] += money ? *money : Money();
    }
    rs.ClearFilter();
    return totals;
}

MonthTotals cExpense::monthTotals()
{
    return monthTotalsOf(table_.rs(), "TrxDate", "TrxAmt");
}

bool cExpense::Expense_Exists(Money amount, Date date, std::string_view description, std::int32_t catId)
{
    RecordView& rs = table_.rs();
    // All four values must match: the amount goes in as unquoted text, while the date and
    // description go in quoted.
    rs.SetFilter("TrxAmt = " + amount.toText() + " and TrxDate = " + quoteCriteriaValue(date.toText()) +
                 " and TrxDesc = " + quoteCriteriaValue(description) + " and CatID = " + std::to_string(catId));
    const bool exists = rs.RecordCount() > 0;
    rs.ClearFilter();
    return exists;
}

RecordSet::Ptr cExpense::GetRecentActivity(std::int16_t days)
{
    // The cutoff passed on is today moved back by days; for 30, that is the date 30 days ago.
    return recentActivityOf(table_.rs(), "TrxDate", "TrxAmt", "TrxDesc", app_.today().addDays(-days));
}

} // namespace pursekin
