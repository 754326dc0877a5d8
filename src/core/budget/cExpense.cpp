// SPDX-License-Identifier: MIT
#include "cExpense.h"

#include "budget/AppContext.h"
#include "budget/Calendar.h"
#include "budget/cCategory.h"
#include "common/Cp1252.h"

namespace pursekin {

std::string periodCriteria(std::string_view dateField, int m, int y)
{
    const std::string field(dateField);
    return field + " >= " + PeriodStartDate(m, y).toText() + " and " + field + " <= " + PeriodEndDate(m, y).toText();
}

RecordSet::Ptr newRecentActivityRecordSet()
{
    auto result = RecordSet::create();
    result->AppendField("TrxDate", FieldType::Date);
    result->AppendField("TrxAmt", FieldType::Currency);
    result->AppendField("TrxDesc", FieldType::Text, 50);
    result->Open();
    return result;
}

RecordSet::Ptr recentActivityOf(RecordSet& table, std::string_view dateField, std::string_view amountField,
                                std::string_view descField, Date start)
{
    RecordSet::Ptr result = newRecentActivityRecordSet();
    table.SetFilter(std::string(dateField) + " >= " + quoteCriteriaValue(start.toText()));
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        result->AddNew();
        result->Set("TrxDate", table.Get(dateField));
        result->Set("TrxDesc", table.Get(descField));
        result->Set("TrxAmt", table.Get(amountField));
    }
    if (result->RecordCount() > 0) {
        result->MoveFirst();
    }
    table.ClearFilter();
    return result;
}

MonthTotals monthTotalsOf(RecordSet& table, std::string_view dateField, std::string_view amountField)
{
    MonthTotals totals;
    table.ClearFilter();
    // Fields by position and values without conversion: this walks every record of the table.
    const int dateIndex = table.FieldIndex(dateField);
    const int amountIndex = table.FieldIndex(amountField);
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        const Value date = table.Get(dateIndex);
        const Value amount = table.Get(amountIndex);
        const auto* day = std::get_if<Date>(&date.variant());
        const auto* sum = std::get_if<Money>(&amount.variant());
        if (day && sum) {
            totals[{day->year(), day->month()}] += *sum;
        }
    }
    if (table.RecordCount() > 0) {
        table.MoveFirst();
    }
    return totals;
}

cExpense::cExpense(AppContext& app) : app_(app), table_(app.files)
{
    table_.setDataFile(app.path("\\DataFiles\\expense.txt"));
    table_.setFormatFile(app.path("\\DataFiles\\expense_format.txt"));
    table_.setExpectedFields({{"ID", FieldType::Integer},
                              {"TrxDate", FieldType::Date},
                              {"CatID", FieldType::Integer},
                              {"TrxDesc", FieldType::Text, 50},
                              {"TrxAmt", FieldType::Currency}});
    table_.LoadData();
}

bool cExpense::Reopen()
{
    errorDescription_.clear();
    refused_ = false;
    return table_.Refresh();
}

std::int32_t cExpense::ID() const
{
    return static_cast<std::int32_t>(table_.rs->GetInt("ID"));
}
Date cExpense::TrxDate() const
{
    return table_.rs->GetDate("TrxDate");
}
std::int16_t cExpense::CatID() const
{
    return static_cast<std::int16_t>(table_.rs->GetInt("CatID"));
}
std::string cExpense::TrxDesc() const
{
    return table_.rs->GetText("TrxDesc");
}
Money cExpense::TrxAmt() const
{
    return table_.rs->GetMoney("TrxAmt");
}

void cExpense::markModified()
{
    table_.rs->Set("Modified", Value(true));
}

void cExpense::setTrxDate(Date date)
{
    table_.rs->Set("TrxDate", Value(date));
    markModified();
}

void cExpense::setCatID(std::int16_t catId)
{
    table_.rs->Set("CatID", Value(static_cast<int>(catId)));
    markModified();
}

void cExpense::setTrxAmt(Money amount)
{
    table_.rs->Set("TrxAmt", Value(amount));
    markModified();
}

void cExpense::setTrxDesc(std::string_view description)
{
    if (description.empty()) {
        errorDescription_ = "Please enter a description to continue.";
        refused_ = true;
        return;
    }
    if (auto problem = storableTextProblem(description)) {
        errorDescription_ = *problem;
        refused_ = true;
        return;
    }
    table_.rs->Set("TrxDesc", Value(description));
    markModified();
}

void cExpense::setCatDesc(std::string_view description)
{
    const std::int16_t catId = app_.gCategory->Get_CatID_From_CatDesc(description);
    if (catId == 0) {
        errorDescription_ = app_.gCategory->ErrDesc();
        refused_ = true;
        return;
    }
    setCatID(catId);
}

std::string cExpense::CatDesc() const
{
    const std::int16_t catId = CatID();
    if (!app_.gCategory->Load(catId)) {
        return unknownCategoryText(catId);
    }
    return app_.gCategory->CatDesc();
}

bool cExpense::Load(std::int32_t id)
{
    refused_ = false;
    if (table_.Find(id)) {
        errorDescription_.clear();
        return true;
    }
    errorDescription_ = "Could not find the requested expense ID.";
    return false;
}

void cExpense::AddNew()
{
    refused_ = false;
    errorDescription_.clear();
    if (!table_.AddNew()) {
        errorDescription_ = table_.errorText();
        refused_ = true;
    }
}

bool cExpense::Save()
{
    // A refused new expense is neither shown nor written later.
    return saveChange(table_, refused_, errorDescription_);
}

bool cExpense::Delete(std::int32_t id)
{
    return deleteRecord(table_, id, errorDescription_);
}

RecordSet::Ptr cExpense::GetMonthExpense(std::int16_t m, std::int16_t y)
{
    RecordSet& rs = *table_.rs;
    auto result = RecordSet::create();
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const FieldInfo& f = rs.Field(i);
        result->AppendField(f.name, f.type, f.definedSize);
    }
    result->AppendField("CatDesc", FieldType::Text, 50);
    result->Open();
    rs.SetFilter(periodCriteria("TrxDate", m, y));
    const int fields = rs.FieldCount();
    const int catId = rs.FieldIndex("CatID");
    const int catDesc = result->FieldIndex("CatDesc");
    // A month repeats few categories many times: one walk of the category table names them all.
    const auto descriptions = app_.gCategory->DescriptionsById();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        result->AddNew();
        for (int i = 0; i < fields; ++i) {
            result->Set(i, rs.Get(i));
        }
        const Value category = rs.Get(catId);
        const auto* number = std::get_if<std::int64_t>(&category.variant());
        // A record without a category reads as category 0, as CatID() reads it.
        result->Set(catDesc, Value(describeCategory(descriptions, number ? static_cast<std::int32_t>(*number) : 0)));
    }
    if (result->RecordCount() > 0) {
        result->MoveFirst();
    }
    rs.ClearFilter();
    return result;
}

MoneyTotal cExpense::GetCategoryMonthExpense(std::int16_t m, std::int16_t y, std::int32_t catId)
{
    RecordSet& rs = *table_.rs;
    rs.ClearFilter();
    if (rs.RecordCount() == 0) {
        return {};
    }
    rs.SetFilter(periodCriteria("TrxDate", m, y) + " and CatID = " + std::to_string(catId));
    MoneyTotal sum;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        sum += TrxAmt();
    }
    rs.ClearFilter();
    return sum;
}

MoneyTotal cExpense::GetMonthTotalExpense(std::int16_t m, std::int16_t y)
{
    RecordSet& rs = *table_.rs;
    rs.SetFilter(periodCriteria("TrxDate", m, y));
    MoneyTotal sum;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        sum += TrxAmt();
    }
    rs.ClearFilter();
    return sum;
}

std::unordered_map<std::int32_t, MoneyTotal> cExpense::GetCategoryTotals(std::int16_t m, std::int16_t y)
{
    std::unordered_map<std::int32_t, MoneyTotal> totals;
    RecordSet& rs = *table_.rs;
    rs.SetFilter(periodCriteria("TrxDate", m, y));
    // Fields by position and values without conversion: a year of a large table is tens of thousands of rows.
    const int catId = rs.FieldIndex("CatID");
    const int amount = rs.FieldIndex("TrxAmt");
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Value category = rs.Get(catId);
        const Value sum = rs.Get(amount);
        const auto* number = std::get_if<std::int64_t>(&category.variant());
        const auto* money = std::get_if<Money>(&sum.variant());
        totals[number ? static_cast<std::int32_t>(*number) : 0] += money ? *money : Money();
    }
    rs.ClearFilter();
    return totals;
}

MonthTotals cExpense::GetMonthTotals()
{
    return monthTotalsOf(*table_.rs, "TrxDate", "TrxAmt");
}

bool cExpense::Expense_Exists(Money amount, Date date, std::string_view description, std::int32_t catId)
{
    RecordSet& rs = *table_.rs;
    rs.SetFilter("TrxAmt = " + amount.toText() + " and TrxDate = " + quoteCriteriaValue(date.toText()) +
                 " and TrxDesc = " + quoteCriteriaValue(description) + " and CatID = " + std::to_string(catId));
    const bool exists = rs.RecordCount() > 0;
    rs.ClearFilter();
    return exists;
}

RecordSet::Ptr cExpense::GetRecentActivity(std::int16_t days)
{
    return recentActivityOf(*table_.rs, "TrxDate", "TrxAmt", "TrxDesc", app_.today().addDays(-days));
}

} // namespace pursekin
