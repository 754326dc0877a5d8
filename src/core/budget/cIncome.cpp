// SPDX-License-Identifier: MIT
#include "cIncome.h"

#include "budget/AppContext.h"
#include "common/Cp1252.h"

namespace pursekin {

cIncome::cIncome(AppContext& app) : app_(app), table_(app.files)
{
    table_.setDataFile(app.path("\\DataFiles\\income.txt"));
    table_.setFormatFile(app.path("\\DataFiles\\income_format.txt"));
    table_.setExpectedFields({{"ID", FieldType::Integer},
                              {"IncDate", FieldType::Date},
                              {"IncDesc", FieldType::Text, 50},
                              {"IncAmt", FieldType::Currency}});
    table_.LoadData();
}

bool cIncome::Reopen()
{
    errDesc_.clear();
    refused_ = false;
    return table_.Refresh();
}

std::int32_t cIncome::ID() const
{
    return static_cast<std::int32_t>(table_.rs->GetInt("ID"));
}
Date cIncome::IncDate() const
{
    return table_.rs->GetDate("IncDate");
}
std::string cIncome::IncDesc() const
{
    return table_.rs->GetText("IncDesc");
}
Money cIncome::IncAmt() const
{
    return table_.rs->GetMoney("IncAmt");
}

void cIncome::markModified()
{
    table_.rs->Set("Modified", Value(true));
}

void cIncome::setIncDate(Date date)
{
    table_.rs->Set("IncDate", Value(date));
    markModified();
}

void cIncome::setIncAmt(Money amount)
{
    table_.rs->Set("IncAmt", Value(amount));
    markModified();
}

void cIncome::setIncDesc(std::string_view description)
{
    const std::size_t n = utf8Length(description);
    if (n == 0 || n > 50) {
        errDesc_ = "Description must be more then 0 characters and less then 50 characters.";
        refused_ = true;
        return;
    }
    if (auto problem = storableTextProblem(description)) {
        errDesc_ = *problem;
        refused_ = true;
        return;
    }
    table_.rs->Set("IncDesc", Value(description));
    markModified();
}

bool cIncome::Load(std::int32_t id)
{
    refused_ = false;
    if (!table_.Find(id)) {
        return false;
    }
    errDesc_.clear();
    return true;
}

void cIncome::AddNew()
{
    refused_ = false;
    errDesc_.clear();
    if (!table_.AddNew()) {
        errDesc_ = table_.errorText();
        refused_ = true;
    }
}

bool cIncome::Save()
{
    // A refused new income is neither shown nor written later.
    return saveChange(table_, refused_, errDesc_);
}

bool cIncome::Delete(std::int32_t id)
{
    return deleteRecord(table_, id, errDesc_);
}

RecordSet::Ptr cIncome::GetMonthIncome(std::int16_t m, std::int16_t y)
{
    RecordSet& rs = *table_.rs;
    auto result = RecordSet::create();
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const FieldInfo& f = rs.Field(i);
        result->AppendField(f.name, f.type, f.definedSize);
    }
    result->Open();
    rs.SetFilter(periodCriteria("IncDate", m, y));
    const int fields = rs.FieldCount();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        result->AddNew();
        for (int i = 0; i < fields; ++i) {
            result->Set(i, rs.Get(i));
        }
    }
    if (result->RecordCount() > 0) {
        result->MoveFirst();
    }
    rs.ClearFilter();
    return result;
}

MoneyTotal cIncome::GetMonthTotalIncome(std::int16_t m, std::int16_t y)
{
    RecordSet& rs = *table_.rs;
    rs.ClearFilter();
    if (rs.RecordCount() == 0) {
        return {};
    }
    rs.SetFilter(periodCriteria("IncDate", m, y));
    MoneyTotal sum;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        sum += IncAmt();
    }
    rs.ClearFilter();
    return sum;
}

MonthTotals cIncome::GetMonthTotals()
{
    return monthTotalsOf(*table_.rs, "IncDate", "IncAmt");
}

RecordSet::Ptr cIncome::GetRecentActivity(std::int16_t days)
{
    return recentActivityOf(*table_.rs, "IncDate", "IncAmt", "IncDesc", app_.today().addDays(-days));
}

} // namespace pursekin
