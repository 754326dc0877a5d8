// SPDX-License-Identifier: MIT
#include "budget/YearFigures.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "change/ChangePath.h"
#include "common/Calendar.h"
#include "common/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <tuple>
#include <unordered_map>

namespace pursekin {

namespace {

// The whole text must be a decimal int. from_chars stops at the first non-digit, so the end check
// rejects "12a". Empty or out-of-range text fails with an error code.
std::optional<int> number(std::string_view text)
{
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return v;
}

/// The months a category's figures are gathered for: from `base` to December of the year.
struct Gathered
{
    // The month index (year * 12 + month - 1) of months[0]. months runs from it through December
    // of the year being shown.
    int base = 0;
    std::vector<CellFigures> months;
};

// Compares byte by byte, ignoring case, in both directions to detect names that are equal that
// way. Equal names fall back to catId, so their rows keep a fixed order.
bool lessByName(const CategoryYear& a, const CategoryYear& b)
{
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    const auto byLetter = [&](char x, char y) {
        return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
    };
    if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), byLetter)) {
        return true;
    }
    if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), byLetter)) {
        return false;
    }
    return a.catId < b.catId;
}

void addTo(CellFigures& sum, const CellFigures& cell)
{
    // A sum counts as budgeted when any added cell is. lineId is not touched, so sums keep 0.
    sum.budgeted = sum.budgeted || cell.budgeted;
    sum.budget += cell.budget;
    sum.spent += cell.spent;
    sum.carried += cell.carried;
}

} // namespace

// For 2004 and April the single switch's index is 2004 * 12 + 4 - 1 = 24051.
CarryOver::CarryOver(int year, int month, bool overspending)
    : switches{CarrySwitch{year * 12 + month - 1, true, overspending}}
{
}

const CarrySwitch* CarryOver::at(int index) const
{
    // Switches are kept in index order, so upper_bound finds the first switch after `index`, and
    // the one before it is in effect. With switches at 10 and 15: 12 gives the one at 10, 15 gives
    // the one at 15, and 9 gives null.
    const auto after = std::upper_bound(switches.begin(), switches.end(), index,
                                        [](int i, const CarrySwitch& s) { return i < s.index; });
    return after == switches.begin() ? nullptr : &*(after - 1);
}

bool CarryOver::carriesIn(int index) const
{
    const CarrySwitch* s = at(index);
    return s != nullptr && s->carries;
}

int CarryOver::carriesSince() const
{
    auto run = switches.end();
    // Walks back from the end over consecutive carrying switches. With carrying switches at 10 and
    // 12, the run begins at 10. When the latest switch is off, the run is empty and the result is
    // 0.
    while (run != switches.begin() && (run - 1)->carries) {
        --run;
    }
    return run == switches.end() ? 0 : run->index;
}

// Keeps only the switches before `index`, then adds the new one unless the switch in effect in the
// month before already says the same. Overspending only counts when carrying. With no earlier
// switch, switching off adds nothing, and an empty list becomes nullopt.
std::optional<CarryOver> CarryOver::switchedAt(int index, bool carries, bool overspending) const
{
    CarryOver next;
    for (const CarrySwitch& s : switches) {
        if (s.index < index) {
            next.switches.push_back(s);
        }
    }
    const CarrySwitch* before = next.at(index - 1);
    const bool same =
        before ? before->carries == carries && (!carries || before->overspending == overspending) : !carries;
    if (!same) {
        // A switch that does not carry is stored with overspending false, so equal settings
        // compare equal.
        next.switches.push_back({index, carries, carries && overspending});
    }
    if (next.switches.empty()) {
        return std::nullopt;
    }
    return next;
}

namespace {

std::string monthText(int index)
{
    // Reverses year * 12 + month - 1. Index 24051 gives 24051 / 12 = 2004 and 24051 % 12 + 1 = 4,
    // written "2004-04" with the zero pad.
    const int month = index % 12 + 1;
    return std::to_string(index / 12) + '-' + (month < 10 ? "0" : "") + std::to_string(month);
}

std::optional<CarrySwitch> switchFromText(std::string_view text)
{
    text = trimBlanks(text, Blanks::SpacesAndTabs);
    CarrySwitch s;
    // At most one suffix is taken off. Text with neither suffix keeps the CarrySwitch defaults:
    // carrying, no overspending. The size check requires something before the suffix.
    for (const auto& [suffix, carries, overspending] : {std::tuple{std::string_view(" overspending"), true, true},
                                                        std::tuple{std::string_view(" off"), false, false}}) {
        if (text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
            s.carries = carries;
            s.overspending = overspending;
            text.remove_suffix(suffix.size());
            break;
        }
    }
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto year = number(text.substr(0, dash));
    const auto month = number(text.substr(dash + 1));
    // Year must be 1..9999 and month 1..12. "2004-4" passes as month 4. "2004-04 on" fails because
    // number needs the whole text after the dash to be digits.
    if (!year || !month || *year < 1 || *year > 9999 || *month < 1 || *month > 12) {
        return std::nullopt;
    }
    s.index = *year * 12 + *month - 1;
    return s;
}

} // namespace

std::string carryOverText(const CarryOver& carry)
{
    std::string text;
    for (const CarrySwitch& s : carry.switches) {
        text += (text.empty() ? "" : ", ") + monthText(s.index) +
                (!s.carries       ? " off"
                 : s.overspending ? " overspending"
                                  : "");
    }
    // A setting with no switches is written as "off", the same text writeCarryOver stores for no
    // setting at all.
    return text.empty() ? std::string("off") : text;
}

std::optional<CarryOver> carryOverFromText(std::string_view text)
{
    CarryOver carry;
    while (true) {
        // Each piece up to the next comma is parsed as one switch. switchFromText trims the spaces
        // and tabs around it, so the blank after ", " is accepted.
        const std::size_t comma = text.find(',');
        const std::optional<CarrySwitch> s = switchFromText(text.substr(0, comma));
        // Switches out of order are no setting the program wrote.
        if (!s || (!carry.switches.empty() && s->index <= carry.switches.back().index)) {
            return std::nullopt;
        }
        carry.switches.push_back(*s);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    // Months before the first carrying switch carry nothing either way.
    while (!carry.switches.empty() && !carry.switches.front().carries) {
        carry.switches.erase(carry.switches.begin());
    }
    // The text "off" never gets here, since it has no dash and fails as a switch. This catches
    // settings whose every switch is off.
    if (carry.switches.empty()) {
        return std::nullopt;
    }
    return carry;
}

CarryOverSettings readCarryOver(AppContext& app)
{
    CarryOverSettings settings;
    // Keys that are not positive whole numbers and values that are not settings are skipped
    // without notice.
    for (const auto& [key, value] : app.settings->section(CarryOverSection)) {
        const auto catId = number(key);
        const auto carry = carryOverFromText(value);
        if (catId && *catId > 0 && carry) {
            settings[*catId] = *carry;
        }
    }
    return settings;
}

Done writeCarryOver(AppContext& app, std::int32_t catId, std::string_view category,
                    const std::optional<CarryOver>& carry)
{
    // The setting is written and committed inside one change scope, making one step. On a failed
    // write the function returns before commit.
    ChangePath::Scope step(*app.changes);
    if (Done set = app.changes->setSetting(CarryOverSection, std::to_string(catId),
                                           carry ? carryOverText(*carry) : std::string("off"));
        !set) {
        return set;
    }
    const std::string name = "\u201C" + std::string(category) + "\u201D";
    // The label follows the latest switch. No setting, or a latest switch that is off, reads as
    // stopping. Otherwise overspending picks the longer label.
    const std::string label = !carry || !carry->carriesNow() ? "Stop Carrying Over " + name
                              : carry->overspendingNow()     ? "Carry Over " + name + " with Overspending"
                                                             : "Carry Over " + name;
    return step.commit(label);
}

const CategoryYear* YearFigures::row(std::int32_t catId) const
{
    // Linear search of the sorted rows. Null when the category had no figures in the year.
    const auto it = std::find_if(rows.begin(), rows.end(), [catId](const CategoryYear& r) { return r.catId == catId; });
    return it == rows.end() ? nullptr : &*it;
}

YearFigures yearFigures(AppContext& app, int year)
{
    // Reads the settings file on every call.
    return yearFigures(app, year, readCarryOver(app));
}

namespace {

/// The months of each category that a year's figures need: the year itself, and for a carrying category every
/// month back to the one it was switched on in. Each table fills them in one pass.
class MonthCells
{
public:
    // first_ and last_ are the indexes of January and December of the year. For 2004 they are
    // 24048 and 24059.
    MonthCells(int year, const CarryOverSettings& carry) : first_(year * 12), last_(first_ + 11), carry_(carry)
    {
        earliest_ = first_;
        // earliest_ is the lowest firstIndex of any setting, so both gatherers read back far
        // enough for every carrying category.
        for (const auto& [catId, c] : carry_) {
            earliest_ = std::min(earliest_, c.firstIndex());
        }
    }

    int first() const { return first_; }
    int last() const { return last_; }
    int earliest() const { return earliest_; }
    std::unordered_map<std::int32_t, Gathered>& gathered() { return gathered_; }

    /// The cell of the category's month (year * 12 + month - 1), or null when the category does not need it.
    CellFigures* cell(std::int32_t catId, int index)
    {
        auto it = gathered_.find(catId);
        if (it == gathered_.end()) {
            const auto setting = carry_.find(catId);
            // A category's cells are made when its first in-range record arrives. base is January
            // unless its carry-over starts earlier. A first switch at 2003-10 (24045) for year
            // 2004 gives 24059 - 24045 + 1 = 15 cells.
            const int base = setting == carry_.end() ? first_ : std::min(first_, setting->second.firstIndex());
            // A record before base creates no cells, so a category without earlier carry-over
            // ignores months before the year.
            if (index < base) {
                return nullptr;
            }
            it = gathered_.emplace(catId, Gathered{base, std::vector<CellFigures>(last_ - base + 1)}).first;
        }
        Gathered& g = it->second;
        // No index above last_ reaches here, because both gatherers skip records after December
        // first.
        return index < g.base ? nullptr : &g.months[static_cast<std::size_t>(index - g.base)];
    }

private:
    int first_;
    int last_;
    int earliest_;
    const CarryOverSettings& carry_;
    std::unordered_map<std::int32_t, Gathered> gathered_;
};

void gatherBudget(MonthCells& cells, RecordView& rs)
{
    rs.ClearFilter();
    const int idField = rs.FieldIndex("ID");
    const int monthField = rs.FieldIndex("Month");
    const int yearField = rs.FieldIndex("Year");
    const int catField = rs.FieldIndex("CatID");
    const int amountField = rs.FieldIndex("Amount");
    // A table lacking any of these fields adds nothing, so every cell stays empty.
    if (idField < 0 || monthField < 0 || yearField < 0 || catField < 0 || amountField < 0) {
        return;
    }
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Value m = rs.Get(monthField);
        const Value y = rs.Get(yearField);
        const auto* month = std::get_if<std::int64_t>(&m.variant());
        const auto* yr = std::get_if<std::int64_t>(&y.variant());
        // Month and year must be integer values with month 1..12. Other records are skipped.
        if (!month || !yr || *month < 1 || *month > 12) {
            continue;
        }
        const int index = static_cast<int>(*yr * 12 + *month - 1);
        if (index < cells.earliest() || index > cells.last()) {
            continue;
        }
        const Value cat = rs.Get(catField);
        const auto* catId = std::get_if<std::int64_t>(&cat.variant());
        if (!catId) {
            continue;
        }
        if (CellFigures* cell = cells.cell(static_cast<std::int32_t>(*catId), index)) {
            const Value amount = rs.Get(amountField);
            if (const auto* money = std::get_if<Money>(&amount.variant())) {
                cell->budget += *money;
            }
            // The first line found for a cell sets lineId. A second line in the same month adds
            // its amount but keeps the first id.
            if (!cell->budgeted) {
                const Value id = rs.Get(idField);
                const auto* lineId = std::get_if<std::int64_t>(&id.variant());
                cell->lineId = lineId ? static_cast<std::int32_t>(*lineId) : 0;
            }
            cell->budgeted = true;
        }
    }
}

/// A date becomes its month by a search among the first days of the months wanted, which costs less than taking
/// every date apart.
void gatherExpenses(MonthCells& cells, RecordView& rs)
{
    // One month start from earliest through the month after December. The last entry is the
    // exclusive end of the range read.
    std::vector<std::int32_t> monthStarts;
    for (int index = cells.earliest(); index <= cells.last() + 1; ++index) {
        monthStarts.push_back(Date::fromYmd(index / 12, static_cast<unsigned>(index % 12 + 1), 1).serial());
    }
    rs.ClearFilter();
    const int dateField = rs.FieldIndex("TrxDate");
    const int catField = rs.FieldIndex("CatID");
    const int amountField = rs.FieldIndex("TrxAmt");
    if (dateField < 0 || catField < 0 || amountField < 0) {
        return;
    }
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Value d = rs.Get(dateField);
        const auto* date = std::get_if<Date>(&d.variant());
        // Dates before the first start or on or after the exclusive end are skipped. This also
        // guarantees the search below lands inside the list.
        if (!date || date->serial() < monthStarts.front() || date->serial() >= monthStarts.back()) {
            continue;
        }
        const Value cat = rs.Get(catField);
        const auto* catId = std::get_if<std::int64_t>(&cat.variant());
        if (!catId) {
            continue;
        }
        // upper_bound finds the first start after the date, and the one before it is the date's
        // month. With earliest January 2004, 15 February passes the January and February starts:
        // after - begin is 2, so index is earliest + 1.
        const auto after = std::upper_bound(monthStarts.begin(), monthStarts.end(), date->serial());
        const int index = cells.earliest() + static_cast<int>(after - monthStarts.begin()) - 1;
        if (CellFigures* cell = cells.cell(static_cast<std::int32_t>(*catId), index)) {
            const Value amount = rs.Get(amountField);
            if (const auto* money = std::get_if<Money>(&amount.variant())) {
                cell->spent += *money;
            }
        }
    }
}

/// What each month of a carrying category carries in, from its first switch to the year's end.
void chainCarryOver(Gathered& g, const CarryOver& setting, int last)
{
    MoneyTotal carryIn;
    for (int index = g.base; index <= last; ++index) {
        CellFigures& cell = g.months[static_cast<std::size_t>(index - g.base)];
        const CarrySwitch* now = setting.at(index);
        // The chain is cut by a month without a budget line, one before the first switch, or one
        // under a switch that is off. The next carrying month then starts from zero.
        if (!cell.budgeted || now == nullptr || !now->carries) {
            carryIn = MoneyTotal(); // a month without a budget line, or that does not carry, ends the chain
            continue;
        }
        cell.carried = carryIn;
        const MoneyTotal left = cell.remaining();
        // Leftover is available minus spent. Budget 100, carried 20 and spent 130 leave -10. Only
        // an overspending switch passes that on; otherwise the next month receives zero.
        carryIn = (!left.isNegative() || now->overspending) ? left : MoneyTotal();
    }
}

} // namespace

// Cells are filled from budget lines, then expenses, then chained for carrying categories. Only
// after that are they copied into rows.
YearFigures yearFigures(AppContext& app, int year, const CarryOverSettings& carry)
{
    YearFigures figures;
    figures.year = year;
    MonthCells cells(year, carry);
    gatherBudget(cells, app.gBudget->table().rs());
    gatherExpenses(cells, app.gExpense->table().rs());

    const CategoryDescriptions names = app.gCategory->DescriptionsById();
    for (auto& [catId, g] : cells.gathered()) {
        CategoryYear row;
        row.catId = catId;
        // The chain runs over every gathered month, including those before the year. January's
        // carried figure therefore reflects the earlier months.
        if (const auto setting = carry.find(catId); setting != carry.end()) {
            row.carry = setting->second;
            chainCarryOver(g, setting->second, cells.last());
        }
        bool inYear = false;
        for (int m = 0; m < 12; ++m) {
            // first - base picks January out of a vector that may start earlier for a carrying
            // category.
            const CellFigures& cell = g.months[static_cast<std::size_t>(cells.first() + m - g.base)];
            row.months[static_cast<std::size_t>(m)] = cell;
            inYear = inYear || cell.budgeted || !cell.spent.isZero();
            addTo(row.year, cell);
        }
        // Leaves out a category with neither a budget line nor nonzero spending in any month of
        // the year, even when it has cells from earlier months.
        if (!inYear) {
            continue;
        }
        // addTo summed every month's carried into the year. The year's figure is reset to what
        // came into January alone.
        row.year.carried = row.months[0].carried;
        row.name = describeCategory(names, catId);
        figures.rows.push_back(std::move(row));
    }
    // Rows are sorted before totals are summed. Totals cover only the rows that were kept.
    std::sort(figures.rows.begin(), figures.rows.end(), lessByName);
    for (const CategoryYear& row : figures.rows) {
        for (std::size_t m = 0; m < 12; ++m) {
            addTo(figures.totals[m], row.months[m]);
        }
        addTo(figures.total, row.year);
    }
    return figures;
}

namespace {

/// The line of the category in the month, or 0.
std::int32_t lineOf(AppContext& app, std::int32_t catId, int year, int month)
{
    RecordView& rs = app.gBudget->table().rs();
    // Selects the category's lines for the month. The ID is read from the record the filtered view
    // is on, and the filter is cleared before returning.
    rs.SetFilter("Month = " + std::to_string(month) + " and Year = " + std::to_string(year) +
                 " and CatID = " + std::to_string(catId));
    const std::int32_t id = rs.RecordCount() > 0 ? static_cast<std::int32_t>(rs.GetInt("ID")) : 0;
    rs.ClearFilter();
    return id;
}

} // namespace

bool setMonthBudget(AppContext& app, std::int32_t catId, int year, int month, Money amount, std::string& error)
{
    cBudget& budget = *app.gBudget;
    // An existing line is loaded and changed. Otherwise a new record gets the month, year and
    // category before its amount is set.
    const std::int32_t id = lineOf(app, catId, year, month);
    if (id != 0) {
        if (!budget.Load(id)) {
            error = budget.ErrDesc();
            return false;
        }
        if (budget.Amount() == amount) {
            return true; // nothing to change, and no step to undo
        }
    } else {
        budget.AddNew();
        budget.setMnth(static_cast<std::int16_t>(month));
        budget.setYr(static_cast<std::int16_t>(year));
        budget.setCatID(catId);
    }
    // A failed Save reports the budget object's error text through `error`.
    budget.setAmount(amount);
    if (!budget.Save()) {
        error = budget.ErrDesc();
        return false;
    }
    return true;
}

Done fillToEndOfYear(AppContext& app, std::int32_t catId, int year, int month)
{
    cBudget& budget = *app.gBudget;
    const std::int32_t from = lineOf(app, catId, year, month);
    // Refused before any change when the month has no line or that line cannot be loaded.
    if (from == 0 || !budget.Load(from)) {
        return refused("There is no budget for this month to fill from.");
    }
    const Money amount = budget.Amount();
    std::vector<std::int32_t> later;
    // Only later months whose line exists and holds another amount are collected. A year where all
    // of them match is refused before a change scope opens.
    for (int m = month + 1; m <= 12; ++m) {
        if (const std::int32_t id = lineOf(app, catId, year, m);
            id != 0 && budget.Load(id) && budget.Amount() != amount) {
            later.push_back(id);
        }
    }
    if (later.empty()) {
        return refused("Every later month of the year with a budget already has this amount.");
    }
    // Each line is loaded again inside the scope because the collecting loop left the budget
    // object on the last line it checked.
    ChangePath::Scope change(*app.changes);
    for (const std::int32_t id : later) {
        if (!budget.Load(id)) {
            // A failure returns before commit, possibly after earlier months were already saved
            // within the scope.
            return refused(budget.ErrDesc());
        }
        budget.setAmount(amount);
        if (!budget.Save()) {
            return refused(budget.ErrDesc());
        }
    }
    const std::string name = describeCategory(app.gCategory->DescriptionsById(), catId);
    // The step's label names the category, the amount with two decimals, and the source month and
    // year.
    return change.commit("Fill to the End of the Year \u201c" + name + "\u201d " + amount.format(2) + " from " +
                         MonthName(month) + " " + std::to_string(year));
}

} // namespace pursekin
