// SPDX-License-Identifier: MIT
#include "cBudget.h"

#include "change/ChangePath.h"

#include "budget/AppContext.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "common/Calendar.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pursekin {

namespace {

// Builds the filter text for one budget month; both numbers go in as plain digits, so month 3
// reads "Month = 3 and Year = " followed by the year.
std::string monthYearCriteria(int month, int year)
{
    return "Month = " + std::to_string(month) + " and Year = " + std::to_string(year);
}

// Narrows the month filter to one category: month, year and category together identify a line, and
// Save, AddMonthLines and Does_Month_Year_CatID_Exist all count matches on this key.
std::string lineCriteria(int month, int year, std::int32_t catId)
{
    return monthYearCriteria(month, year) + " and CatID = " + std::to_string(catId);
}

} // namespace

// Binds the record to the budget table file and its format file with five fields: ID, Month, Year
// and CatID as integers and Amount as currency. Each getter below reads the table's current record
// by field name.
cBudget::cBudget(AppContext& app)
    : TableRecord(app, TableKind::Budget, "\\DataFiles\\budget.txt", "\\DataFiles\\budget_format.txt",
                  {{"ID", FieldType::Integer},
                   {"Month", FieldType::Integer},
                   {"Year", FieldType::Integer},
                   {"CatID", FieldType::Integer},
                   {"Amount", FieldType::Currency}})
{
}

std::int32_t cBudget::ID() const
{
    return static_cast<std::int32_t>(table_.rs().GetInt("ID"));
}
std::int16_t cBudget::Mnth() const
{
    return static_cast<std::int16_t>(table_.rs().GetInt("Month"));
}
std::int16_t cBudget::Yr() const
{
    return static_cast<std::int16_t>(table_.rs().GetInt("Year"));
}
std::int32_t cBudget::CatID() const
{
    return static_cast<std::int32_t>(table_.rs().GetInt("CatID"));
}
Money cBudget::Amount() const
{
    return table_.rs().GetMoney("Amount");
}

void cBudget::setMnth(std::int16_t month)
{
    // Only months 1 to 12 reach the field; any other value goes to refuse with the message, and
    // the field is not written.
    if (month > 0 && month <= 12) {
        setField("Month", Value(static_cast<int>(month)));
    } else {
        refuse("Month must be between 1 and 12.");
    }
}

void cBudget::setYr(std::int16_t year)
{
    // A year must be above 1990 and at most 2700 to be written; any other value goes to refuse and
    // the field is not written.
    if (year > 1990 && year <= 2700) {
        setField("Year", Value(static_cast<int>(year)));
    } else {
        refuse("Year must be between 1990 and 2700.");
    }
}

void cBudget::setCatID(std::int32_t catId)
{
    setField("CatID", Value(static_cast<int>(catId)));
}

void cBudget::setCatDesc(std::string_view description)
{
    // categoryFor gives 0 when no category results, and then the line keeps the category it had.
    if (const std::int16_t catId = categoryFor(description)) {
        setCatID(catId);
    }
}

void cBudget::setAmount(Money amount)
{
    setField("Amount", Value(amount));
}

std::string cBudget::CatDesc() const
{
    return descriptionOf(CatID());
}

std::string cBudget::descriptionOf(std::int32_t catId) const
{
    // Loading through the shared category table moves that table's current record. With no shared
    // table, or no such number, the line reads as an unknown category.
    if (!app_.gCategory || !app_.gCategory->Load(catId)) {
        return unknownCategoryText(catId);
    }
    return app_.gCategory->CatDesc();
}

CategoryDescriptions cBudget::categoryDescriptions() const
{
    // With no shared category table the map is empty, so describeCategory names every line as
    // unknown.
    return app_.gCategory ? app_.gCategory->DescriptionsById() : CategoryDescriptions{};
}

bool cBudget::Load(std::int32_t id)
{
    // Clears an earlier error so that ErrDesc speaks only of this lookup.
    error_.clear();
    return findRecord(id);
}

bool cBudget::AddNew()
{
    return appendRecord();
}

bool cBudget::Delete(std::int32_t id)
{
    return deleteById(id);
}

bool cBudget::Save()
{
    RecordView& rs = table_.rs();
    // The duplicate check runs only when no field was refused and a record is current; otherwise
    // saveRecord deals with the refusal or the missing record.
    if (!refused_ && !rs.Eof()) {
        // The line being saved is already in the table, so the filter finds it once. A count above
        // 1 means another line has the same month, year and category; for example, a second line
        // for category 7 in month 3 gives 2 matches and is refused.
        rs.SetFilter(lineCriteria(Mnth(), Yr(), CatID()));
        const long long matches = rs.RecordCount();
        // The filter is cleared before either outcome, so later walks and saveRecord see the whole
        // table.
        rs.ClearFilter();
        if (matches > 1) {
            error_ = "Category already exists for this month/year";
            dropChange();
            return false;
        }
    }
    return saveRecord();
}

bool cBudget::AddMonthLines(std::int16_t month, std::int16_t year, const std::vector<NewLine>& lines)
{
    error_.clear();
    // Resets refused_ so that a refusal left by an earlier call cannot fail this one.
    refused_ = false;
    // The categories and the lines arrive as one step, or not at all.
    ChangePath::Scope change(*app_.changes);
    std::vector<std::int16_t> catIds;
    // The first pass resolves every category and rejects duplicates before anything is appended,
    // so a bad line anywhere stops the call before any budget line is added. Categories created so
    // far sit in the uncommitted scope.
    for (const NewLine& line : lines) {
        cCategory& categories = *app_.gCategory;
        std::int16_t catId = categories.FindCatID(line.category);
        // A description not yet in the category table is added. A 0 from FindCatID and then from
        // AddCategory means no category could be had, and the category table's error becomes
        // ErrDesc.
        if (catId == 0 && (catId = categories.AddCategory(line.category)) == 0) {
            error_ = categories.ErrDesc();
            return false;
        }
        // Refuses a category the month already holds in the table, and one named twice in the
        // request, such as two descriptions that both resolve to category 4.
        if (Does_Month_Year_CatID_Exist(month, year, catId) ||
            std::find(catIds.begin(), catIds.end(), catId) != catIds.end()) {
            error_ = "Category already exists for this month/year";
            return false;
        }
        catIds.push_back(catId);
    }
    // The second pass appends one record per line in request order, pairing catIds[i] with
    // lines[i]. A failed append returns at once with the scope uncommitted.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!appendRecord()) {
            return false;
        }
        setCatID(catIds[i]);
        setAmount(lines[i].amount);
        setMnth(month);
        setYr(year);
    }
    // A month or year refused by its setter ends the call without a commit, which takes back the
    // appended lines and any categories this call added.
    if (refused_) {
        refused_ = false;
        return false;
    }
    // The step is named "Create Budget for " followed by the month's name and the year.
    return keepRefusal(change.commit("Create Budget for " + MonthName(month) + " " + std::to_string(year)), error_);
}

bool cBudget::Does_Month_Year_CatID_Exist(std::int16_t month, std::int16_t year, std::int32_t catId)
{
    // Counts through a filter rather than a walk, then clears the filter so the caller sees the
    // whole table again.
    RecordView& rs = table_.rs();
    rs.SetFilter(lineCriteria(month, year, catId));
    const bool exists = rs.RecordCount() > 0;
    rs.ClearFilter();
    return exists;
}

bool cBudget::AddEmptyLine(std::int16_t month, std::int16_t year, std::int32_t catId)
{
    error_.clear();
    // A line that already exists counts as success and is left untouched, its amount included.
    if (Does_Month_Year_CatID_Exist(month, year, catId)) {
        return true;
    }
    // The new record gets month, year, category and a zero amount; Save then repeats the duplicate
    // check and writes.
    AddNew();
    setMnth(month);
    setYr(year);
    setCatID(catId);
    setAmount(Money{});
    return Save();
}

bool cBudget::CopyMonth(std::int16_t fromMonth, std::int16_t fromYear, std::int16_t m, std::int16_t y)
{
    // The source month is read into a separate record set, so walking it does not move the table's
    // cursor while new lines are appended. With create false, an empty source month is never
    // itself filled from the month before it.
    RecordSet::Ptr previous = GetMonthBudget(fromMonth, fromYear, false);
    // The table is left unfiltered, so appends and Save's duplicate counts see every line.
    table_.rs().ClearFilter();
    // The month arrives whole or not at all, as one step.
    error_.clear();
    ChangePath::Scope change(*app_.changes);
    std::set<std::int64_t> copied;
    for (previous->MoveFirst(); !previous->Eof(); previous->MoveNext()) {
        // A hand-edited month may hold a category twice; the month keeps one line per category, as saving each
        // line on its own would (the second is refused as already there).
        if (!copied.insert(previous->GetInt("CatID")).second) {
            // For example, a source month with category 4 twice gives the target month one
            // category 4 line, carrying the first line's amount.
            continue;
        }
        AddNew();
        setAmount(previous->GetMoney("Amount"));
        setCatID(static_cast<std::int32_t>(previous->GetInt("CatID")));
        setMnth(m);
        setYr(y);
    }
    // A refused line leaves the scope uncommitted, which takes the whole copy back.
    const bool refused = std::exchange(refused_, false);
    // std::exchange reads the refusal and resets the flag together, so the next call starts
    // unrefused.
    if (refused) {
        return false;
    }
    return keepRefusal(change.commit("Copy Budget to " + MonthName(m) + " " + std::to_string(y)), error_);
}

std::optional<std::pair<std::int16_t, std::int16_t>> cBudget::LatestBudgetedMonthBefore(std::int16_t m, std::int16_t y)
{
    // Months are ranked as year*12 + (month-1). For month 1 of year 5 the key is 60; lines in
    // month 12 of year 4 (key 59) and month 6 of year 4 (key 53) both qualify, and 59 wins.
    const std::int64_t before = std::int64_t{y} * 12 + (m - 1);
    std::optional<std::int64_t> latest;
    RecordView& rs = table_.rs();
    rs.ClearFilter();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const std::int64_t month = rs.GetInt("Month");
        const std::int64_t key = rs.GetInt("Year") * 12 + (month - 1);
        // Lines whose month is outside 1 to 12 are skipped, since their key would fall into a
        // neighbouring year.
        if (month >= 1 && month <= 12 && key < before && (!latest || key > *latest)) {
            latest = key;
        }
    }
    if (!latest) {
        return std::nullopt;
    }
    // Undoes the key: for 59, 59 % 12 + 1 = 12 and 59 / 12 = 4, giving month 12 of year 4.
    return std::pair{static_cast<std::int16_t>(*latest % 12 + 1), static_cast<std::int16_t>(*latest / 12)};
}

Value totalValue(MoneyTotal total)
{
    // toMoney yields nothing only when the total has left Money's range, and only that case
    // becomes a null Value.
    const std::optional<Money> money = total.toMoney();
    return money ? Value(*money) : Value();
}

MoneyTotal totalField(const RecordView& rs, std::string_view field)
{
    // Undoes totalValue: a null field reads as a total beyond the range, and any other field reads
    // as its money.
    return rs.IsNull(field) ? MoneyTotal::outOfRange() : MoneyTotal(rs.GetMoney(field));
}

RecordSet::Ptr cBudget::newMonthBudgetRecordSet() const
{
    auto result = RecordSet::create();
    const RecordView& rs = table_.rs();
    // The table's fields come first and in the table's order, so field i of the result is field i
    // of the table and copyTableFields can copy by position. The three computed fields follow.
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const FieldInfo& f = rs.Field(i);
        result->AppendField(f.name, f.type, f.definedSize);
    }
    result->AppendField("CatDesc", FieldType::Text, 50);
    result->AppendField("SpentAmt", FieldType::Currency);
    result->AppendField("Remaining", FieldType::Currency);
    result->Open();
    return result;
}

void cBudget::copyTableFields(RecordSet& to) const
{
    const RecordView& rs = table_.rs();
    for (int i = 0; i < rs.FieldCount(); ++i) {
        to.Set(i, rs.Get(i));
    }
}

RecordSet::Ptr cBudget::GetMonthBudget(std::int16_t m, std::int16_t y, bool create)
{
    RecordSet::Ptr result = newMonthBudgetRecordSet();
    RecordView& rs = table_.rs();
    if (m > 0) {
        rs.SetFilter(monthYearCriteria(m, y));
        if (rs.RecordCount() > 0) {
            // One pass over the month's expenses and one over the categories instead of one of each per line.
            const auto spent = app_.gExpense->categoryTotals(m, y);
            const auto descriptions = categoryDescriptions();
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                result->AddNew();
                copyTableFields(*result);
                const std::int32_t catId = CatID();
                const auto it = spent.find(catId);
                // A category with no expenses in the period gets an empty total, so SpentAmt reads
                // 0 and Remaining equals Amount.
                const MoneyTotal spentAmt = it == spent.end() ? MoneyTotal() : it->second;
                // A line without an amount reads as 0 here, so that a null amount only ever means a total beyond
                // the range.
                result->Set("Amount", Value(Amount()));
                result->Set("CatDesc", Value(describeCategory(descriptions, catId)));
                result->Set("SpentAmt", totalValue(spentAmt));
                // Remaining is budgeted minus spent, computed as MoneyTotal: Amount 200 with 250
                // spent gives -50, and a result beyond Money's range becomes null.
                result->Set("Remaining", totalValue(MoneyTotal(Amount()) - spentAmt));
            }
        } else if (create) {
            // The month before month 1 is month 12 of the previous year; any other month steps
            // back one within the same year.
            const std::int16_t prevMonth = m == 1 ? 12 : static_cast<std::int16_t>(m - 1);
            const std::int16_t prevYear = m == 1 ? static_cast<std::int16_t>(y - 1) : y;
            rs.ClearFilter();
            // CopyMonth's result is not checked. The rebuild with create false shows whatever the
            // month now holds, which is empty if the copy was taken back, and it never copies
            // again.
            CopyMonth(prevMonth, prevYear, m, y);
            result = GetMonthBudget(m, y, false);
        }
    } else if (m == WholeYear) {
        // The year branch filters on Year alone. Any other month of 0 or below skips both branches
        // and returns the empty set.
        rs.SetFilter("Year = " + std::to_string(y));
        // The year's lines in ascending CatID order, gathered aside so the table keeps its own order.
        struct Line
        {
            std::int32_t catId;
            long long position;
        };
        // Only positions are kept, so the year's filtered view can be revisited in category order
        // without reordering the table.
        std::vector<Line> lines;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            lines.push_back({CatID(), rs.AbsolutePosition()});
        }
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.catId < b.catId; });
        const auto spent = app_.gExpense->categoryTotals(WholeYear, y);
        const auto descriptions = categoryDescriptions();
        MoneyTotal amount;
        MoneyTotal spentAmt;
        for (const Line& line : lines) {
            // Rewinding and then moving by the stored position returns to that line within the
            // year filter, which is still in place.
            rs.MoveFirst();
            rs.Move(line.position);
            // Sorting has made each category's lines adjacent, so a line whose category matches
            // the last row added extends that row. For example, category 4 with lines of 100 and
            // 50 gives one row with Amount 150.
            if (result->RecordCount() > 0 && result->GetInt("CatID") == line.catId) {
                amount += Amount();
            } else {
                result->AddNew();
                copyTableFields(*result);
                const auto it = spent.find(line.catId);
                amount = Amount();
                spentAmt = it == spent.end() ? MoneyTotal() : it->second;
                result->Set("CatDesc", Value(describeCategory(descriptions, line.catId)));
                result->Set("SpentAmt", totalValue(spentAmt));
            }
            // Amount and Remaining are rewritten after every line, so each row ends with its
            // category's full sum less the year's spending.
            result->Set("Amount", totalValue(amount));
            result->Set("Remaining", totalValue(amount - spentAmt));
        }
    }
    // The filter is cleared whichever branch ran. Rows are sorted by description, and the cursor
    // moves to the first row only when there is one.
    rs.ClearFilter();
    result->SetSort("CatDesc");
    if (result->RecordCount() > 0) {
        result->MoveFirst();
    }
    return result;
}

RecordSet::Ptr cBudget::GetUnusedCategories(std::int16_t m, std::int16_t y)
{
    RecordView& rs = table_.rs();
    std::set<std::int32_t> used;
    // For month 0 or below, used stays empty and every category is returned.
    if (m > 0) {
        rs.SetFilter(monthYearCriteria(m, y));
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            used.insert(CatID());
        }
        rs.ClearFilter();
    }
    // Every category change goes through the program's category table, so it is the current list; a copy is
    // handed out because the caller re-sorts it.
    if (app_.gCategory) {
        return app_.gCategory->CategoriesExcept(used);
    }
    // Without a shared category table, a local one is opened for this call alone.
    cCategory categories(app_);
    return categories.CategoriesExcept(used);
}

RecordSet::Ptr cBudget::GetAllYearRecordSet()
{
    auto result = RecordSet::create();
    result->AppendField("Year", FieldType::Integer);
    result->Open();
    // The current year is added first even when no line has it. The seen set keeps each later year
    // to one row, and those rows follow in table order, unsorted.
    const int currentYear = app_.today().year();
    result->AddNew();
    result->Set("Year", Value(currentYear));
    std::set<std::int64_t> seen{currentYear};
    RecordView& rs = table_.rs();
    rs.ClearFilter();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const std::int64_t year = rs.GetInt("Year");
        if (seen.insert(year).second) {
            result->AddNew();
            result->Set("Year", Value(year));
        }
    }
    result->MoveFirst();
    return result;
}

RecordSet::Ptr cBudget::GetAllMonthYearRecordSet()
{
    auto result = RecordSet::create();
    result->AppendField("Year", FieldType::Integer);
    result->AppendField("Month", FieldType::Integer);
    result->Open();
    const Date today = app_.today();
    result->AddNew();
    result->Set("Year", Value(today.year()));
    result->Set("Month", Value(static_cast<int>(today.month())));
    // As for years, today's month leads, and each other (year, month) appears once, in the order
    // the table first shows it.
    std::set<std::pair<std::int64_t, std::int64_t>> seen{{today.year(), today.month()}};
    RecordView& rs = table_.rs();
    rs.ClearFilter();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const std::int64_t year = rs.GetInt("Year");
        const std::int64_t month = rs.GetInt("Month");
        if (seen.insert({year, month}).second) {
            result->AddNew();
            result->Set("Year", Value(year));
            result->Set("Month", Value(month));
        }
    }
    result->MoveFirst();
    return result;
}

const std::vector<std::pair<std::int64_t, std::int64_t>>& cBudget::BudgetedMonths()
{
    RecordView& rs = table_.rs();
    const Date today = app_.today();
    const std::pair<std::int64_t, std::int64_t> thisMonth{today.year(), today.month()};
    // The cached list is reused while the table's contents stamp and today's (year, month) both
    // match. Any change to the table, or the start of a new month, rebuilds it.
    if (months_ && months_->contents == rs.ContentsStamp() && months_->today == thisMonth) {
        return months_->months;
    }
    // The std::set orders pairs by year and then month and drops repeats; today's month is always
    // included.
    std::set<std::pair<std::int64_t, std::int64_t>> seen{thisMonth};
    rs.ClearFilter();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        seen.insert({rs.GetInt("Year"), rs.GetInt("Month")});
    }
    // The returned reference points into months_, and it is only good until a later call rebuilds
    // the list.
    months_ = MonthsKept{rs.ContentsStamp(), thisMonth, {seen.begin(), seen.end()}};
    return months_->months;
}

RecordSet::Ptr cBudget::GetMonthlyStatus()
{
    auto result = RecordSet::create();
    result->AppendField("Month", FieldType::Integer);
    result->AppendField("Year", FieldType::Integer);
    result->AppendField("Budgeted", FieldType::Currency);
    result->AppendField("Spent", FieldType::Currency);
    result->AppendField("Earned", FieldType::Currency);
    result->Open();
    RecordView& rs = table_.rs();
    rs.ClearFilter();
    // An empty budget table gives a result with its fields defined and no rows, without asking
    // expenses or income for totals.
    if (rs.RecordCount() == 0) {
        return result;
    }
    // Budgeted per (year, month), walked in "Year, Month" order; the totals come from one pass over each table.
    std::map<std::pair<std::int64_t, std::int64_t>, MoneyTotal> budgeted;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // operator[] starts each period at an empty total, and every line's amount is then added
        // to it.
        budgeted[{rs.GetInt("Year"), rs.GetInt("Month")}] += Amount();
    }
    const auto spent = app_.gExpense->monthTotals();
    const auto earned = app_.gIncome->monthTotals();
    for (const auto& [period, amount] : budgeted) {
        result->AddNew();
        result->Set("Month", Value(period.second));
        result->Set("Year", Value(period.first));
        result->Set("Budgeted", totalValue(amount));
        const auto s = spent.find(period);
        // A month with no expenses reads 0 here, and the same holds for a month with no income
        // below.
        result->Set("Spent", totalValue(s == spent.end() ? MoneyTotal() : s->second));
        const auto e = earned.find(period);
        result->Set("Earned", totalValue(e == earned.end() ? MoneyTotal() : e->second));
    }
    const Date today = app_.today();
    const std::string y = std::to_string(today.year());
    const std::string mo = std::to_string(today.month());
    // Keeps every month up to today's. In month 5 of a year, that means all earlier years plus
    // months 1 to 5 of the current one; a later month shows only with spending or income above 0.
    result->SetFilter("Year < " + y + " or (Month <= " + mo + " and year = " + y + ") or Spent >0 or Earned > 0");
    result->SetSort("Year Desc, Month Desc");
    if (result->RecordCount() > 0) {
        result->MoveFirst();
    }
    return result;
}

} // namespace pursekin
