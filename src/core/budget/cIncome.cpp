// SPDX-License-Identifier: MIT
#include "cIncome.h"

#include "budget/AppContext.h"
#include "budget/cSplit.h"

namespace pursekin {

// Builds the income table over its data file and format file with four fields. Only IncDesc has a
// width, ShippedDescriptionSize, and that width is one of the limits setIncDesc checks against.
cIncome::cIncome(AppContext& app)
    : TableRecord(app, TableKind::Income, "\\DataFiles\\income.txt", "\\DataFiles\\income_format.txt",
                  {{"ID", FieldType::Integer},
                   {"IncDate", FieldType::Date},
                   {"IncDesc", FieldType::Text, ShippedDescriptionSize},
                   {"IncAmt", FieldType::Currency}})
{
}

std::int32_t cIncome::ID() const
{
    return static_cast<std::int32_t>(table_.rs().GetInt("ID"));
}
Date cIncome::IncDate() const
{
    return table_.rs().GetDate("IncDate");
}
std::string cIncome::IncDesc() const
{
    return table_.rs().GetText("IncDesc");
}
Money cIncome::IncAmt() const
{
    return table_.rs().GetMoney("IncAmt");
}

void cIncome::setIncDate(Date date)
{
    setField("IncDate", Value(date));
}

void cIncome::setIncAmt(Money amount)
{
    setField("IncAmt", Value(amount));
}

void cIncome::setIncDesc(std::string_view description)
{
    // setCheckedText does the checking, and IncomeRecordWording supplies its messages. A refusal
    // leaves the field as it was and is pending when Save is next called.
    setCheckedText("IncDesc", description, IncomeRecordWording);
}

bool cIncome::Load(std::int32_t id)
{
    return findRecord(id);
}

void cIncome::AddNew()
{
    appendRecord();
}

bool cIncome::Save()
{
    // A refused new income is neither shown nor written later.
    return saveRecord();
}

bool cIncome::Delete(std::int32_t id)
{
    // The income record goes first, so a failed deletion leaves any split rows untouched.
    if (!deleteById(id)) {
        return false;
    }
    // A part of a split leaves its split with it: a row naming a deleted record would name the next record given
    // its number.
    if (app_.gSplit && !app_.gSplit->ForgetRecord(false, id)) {
        // deleteById has already succeeded by this point, so a false result here reports only the
        // split failure, through ErrDesc.
        error_ = app_.gSplit->ErrDesc();
        return false;
    }
    return true;
}

RecordSet::Ptr cIncome::GetMonthIncome(std::int16_t m, std::int16_t y)
{
    return periodRecords(table_.rs(), "IncDate", m, y);
}

MoneyTotal cIncome::GetMonthTotalIncome(std::int16_t m, std::int16_t y)
{
    return sumWhere(table_.rs(), periodCriteria("IncDate", m, y), "IncAmt");
}

MonthTotals cIncome::monthTotals()
{
    return monthTotalsOf(table_.rs(), "IncDate", "IncAmt");
}

RecordSet::Ptr cIncome::GetRecentActivity(std::int16_t days)
{
    // The cutoff counts back from today: days = 7 passes today.addDays(-7).
    return recentActivityOf(table_.rs(), "IncDate", "IncAmt", "IncDesc", app_.today().addDays(-days));
}

} // namespace pursekin
