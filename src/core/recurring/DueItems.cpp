// SPDX-License-Identifier: MIT
#include "recurring/DueItems.h"

#include "budget/AppContext.h"
#include "budget/EntryRules.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "budget/cRecurring.h"
#include "change/ChangePath.h"
#include "common/Calendar.h"
#include "common/Prompt.h"
#include "common/Text.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace pursekin {

namespace {

/// A setting that is simply not there yet is no error worth a box.
class SilentPrompt final : public PromptService
{
public:
    PromptAnswer show(const std::string&, const std::string&, PromptButtons buttons, PromptIcon) override
    {
        return cautiousAnswer(buttons);
    }
};

struct Recorded
{
    Date date;
    std::int32_t catId = 0;
    std::int32_t id = 0;
    std::string description; ///< folded (foldCase, blanks trimmed)
    bool used = false;
};

std::string foldedDescription(std::string_view text)
{
    return foldCase(trimBlanks(text, Blanks::Whitespace));
}

/// The expenses or income dated within [from, to], by amount: one pass over the table.
std::unordered_map<std::int64_t, std::vector<Recorded>>
recordedBetween(const cTextTable& table, std::string_view dateField, std::string_view amountField,
                std::string_view descField, bool withCategory, Date from, Date to)
{
    std::unordered_map<std::int64_t, std::vector<Recorded>> byAmount;
    RecordView& rs = table.rs();
    rs.ClearFilter();
    const int dateIndex = rs.FieldIndex(dateField);
    const int amountIndex = rs.FieldIndex(amountField);
    const int catIndex = withCategory ? rs.FieldIndex("CatID") : -1;
    const int idIndex = rs.FieldIndex("ID");
    const int descIndex = rs.FieldIndex(descField);
    if (dateIndex < 0 || amountIndex < 0 || idIndex < 0) {
        return byAmount;
    }
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Value date = rs.Get(dateIndex);
        const auto* day = std::get_if<Date>(&date.variant());
        if (!day || *day < from || *day > to) {
            continue;
        }
        const Value amount = rs.Get(amountIndex);
        const auto* money = std::get_if<Money>(&amount.variant());
        if (!money) {
            continue;
        }
        Recorded r;
        r.date = *day;
        if (catIndex >= 0) {
            const Value cat = rs.Get(catIndex);
            if (const auto* n = std::get_if<std::int64_t>(&cat.variant())) {
                r.catId = static_cast<std::int32_t>(*n);
            }
        }
        const Value id = rs.Get(idIndex);
        if (const auto* n = std::get_if<std::int64_t>(&id.variant())) {
            r.id = static_cast<std::int32_t>(*n);
        }
        if (descIndex >= 0) {
            const Value desc = rs.Get(descIndex);
            if (const auto* text = std::get_if<std::string>(&desc.variant())) {
                r.description = foldedDescription(*text);
            }
        }
        byAmount[money->raw()].push_back(std::move(r));
    }
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
    }
    return byAmount;
}

/// Marks the occurrences that a recorded expense or income probably is already (an entry from the bank, typed in by
/// hand): same amount, within RecordedWithinDays, and for an expense the same category. What may stand for an
/// occurrence: only an entry dated after the item's last posted occurrence (what was posted before, the item's own
/// postings among it, is accounted for), and never one whose description is another item's and not this one's
/// (another item's posting). Each entry stands for one occurrence at most, and the nearest pairs are made first, so
/// that one entry is never taken by an occurrence days away from it while the one on its date goes unmatched.
void pairWithRecorded(std::vector<DueRow>& rows, const std::vector<RecurringItem>& items,
                      std::unordered_map<std::int64_t, std::vector<Recorded>>& expenses,
                      std::unordered_map<std::int64_t, std::vector<Recorded>>& income)
{
    std::map<std::int32_t, std::optional<Date>> lastPosted;
    std::set<std::string> itemDescriptions;
    for (const RecurringItem& item : items) {
        lastPosted[item.id] = item.lastPosted;
        itemDescriptions.insert(foldedDescription(item.description));
    }
    struct Pair
    {
        int apart;
        std::size_t row;
        Recorded* recorded;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DueRow& row = rows[i];
        auto& byAmount = row.expense ? expenses : income;
        const auto found = byAmount.find(row.amount.raw());
        if (found == byAmount.end()) {
            continue;
        }
        const std::optional<Date> posted = lastPosted[row.itemId];
        const std::string own = foldedDescription(row.description);
        for (Recorded& r : found->second) {
            const int apart = std::abs(r.date.serial() - row.date.serial());
            if (apart > RecordedWithinDays || (row.expense && r.catId != row.catId) || (posted && r.date <= *posted) ||
                (r.description != own && itemDescriptions.count(r.description) > 0)) {
                continue;
            }
            pairs.push_back({apart, i, &r});
        }
    }
    // Nearest first; among equals the earlier occurrence, as the rows are in date order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return std::tie(a.apart, a.row) < std::tie(b.apart, b.row); });
    for (const Pair& p : pairs) {
        DueRow& row = rows[p.row];
        if (p.recorded->used || row.recordedAs) {
            continue;
        }
        p.recorded->used = true;
        row.recordedAs = p.recorded->id;
        row.postedByItem = p.apart == 0 && p.recorded->description == foldedDescription(row.description);
    }
}

/// Every unposted occurrence of every item from its first unposted one up to `to`, with from `from` on only,
/// each checked against what is recorded and budgeted.
std::vector<DueRow> unposted(AppContext& app, std::optional<Date> from, Date to)
{
    std::vector<DueRow> rows;
    const std::vector<RecurringItem> items = app.gRecurring->Items();
    for (const RecurringItem& item : items) {
        std::optional<Date> after = item.lastPosted;
        if (from && (!after || *after < from->addDays(-1))) {
            after = from->addDays(-1);
        }
        for (const Date date : item.schedule.between(after, to)) {
            DueRow row;
            row.itemId = item.id;
            row.date = date;
            row.expense = item.expense;
            row.catId = item.catId;
            row.description = item.description;
            row.amount = item.amount;
            rows.push_back(std::move(row));
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const DueRow& a, const DueRow& b) {
        return std::tie(a.date, a.itemId) < std::tie(b.date, b.itemId);
    });
    if (rows.empty()) {
        return rows;
    }
    const Date first = rows.front().date.addDays(-RecordedWithinDays);
    const Date last = rows.back().date.addDays(RecordedWithinDays);
    auto expenses = recordedBetween(app.gExpense->table(), "TrxDate", "TrxAmt", "TrxDesc", true, first, last);
    auto income = recordedBetween(app.gIncome->table(), "IncDate", "IncAmt", "IncDesc", false, first, last);
    pairWithRecorded(rows, items, expenses, income);
    const BudgetLineSet lines = budgetLinesOf(*app.gBudget);
    for (DueRow& row : rows) {
        row.unbudgeted = row.expense && !isBudgeted(lines, row.date, row.catId);
    }
    return rows;
}

} // namespace

std::vector<DueRow> dueItems(AppContext& app, Date today)
{
    std::vector<DueRow> rows = unposted(app, std::nullopt, today.addDays(UpcomingDays));
    std::erase_if(rows, [](const DueRow& r) { return r.postedByItem; });
    for (DueRow& row : rows) {
        row.upcoming = row.date > today;
        row.ticked = !row.upcoming && !row.probablyRecorded() && !row.unbudgeted;
    }
    return rows;
}

std::size_t dueCount(const std::vector<DueRow>& rows)
{
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const DueRow& r) { return !r.upcoming; }));
}

namespace {

/// Moves each item's last posted date over its leading occurrences up to `upTo` that are done with: recorded (its
/// own postings among them) or, up to the date given for the item, skipped. The first one that is neither stops
/// the item there, so that it stays due. Part of the caller's step.
Done settleItems(AppContext& app, Date upTo, const std::map<std::int32_t, Date>& skipTo)
{
    std::map<std::int32_t, Date> settled;
    std::set<std::int32_t> stopped;
    for (const DueRow& row : unposted(app, std::nullopt, upTo)) {
        if (stopped.count(row.itemId) > 0) {
            continue;
        }
        const auto skip = skipTo.find(row.itemId);
        if (row.probablyRecorded() || (skip != skipTo.end() && row.date <= skip->second)) {
            settled[row.itemId] = row.date;
        } else {
            stopped.insert(row.itemId);
        }
    }
    cRecurring& recurring = *app.gRecurring;
    for (const auto& [id, date] : settled) {
        if (!recurring.Load(id)) {
            return refused(recurring.ErrDesc());
        }
        recurring.setLastPosted(date);
        if (!recurring.Save()) {
            return refused(recurring.ErrDesc());
        }
    }
    return {};
}

/// Adds the ticked rows as expenses and income; part of the caller's step.
Done postTicked(AppContext& app, const std::vector<DueRow>& rows, PostOutcome& outcome)
{
    cExpense& expenses = *app.gExpense;
    cIncome& income = *app.gIncome;
    for (const DueRow& row : rows) {
        if (!row.ticked) {
            continue;
        }
        if (row.expense) {
            expenses.AddNew();
            expenses.setTrxDate(row.date);
            expenses.setCatID(static_cast<std::int16_t>(row.catId));
            expenses.setTrxAmt(row.amount);
            expenses.setTrxDesc(row.description);
            if (!expenses.Save()) {
                return refused(expenses.ErrorDescription());
            }
            ++outcome.expensesAdded;
        } else {
            income.AddNew();
            income.setIncDate(row.date);
            income.setIncAmt(row.amount);
            income.setIncDesc(row.description);
            if (!income.Save()) {
                return refused(income.ErrDesc());
            }
            ++outcome.incomeAdded;
        }
    }
    return {};
}

} // namespace

PostOutcome postDueItems(AppContext& app, const std::vector<DueRow>& rows)
{
    PostOutcome outcome;
    std::string refused;
    std::optional<Date> upTo;
    for (const DueRow& row : rows) {
        if (row.ticked && row.unbudgeted) {
            refused += (refused.empty() ? "" : ", ") + row.description + " " + row.date.format();
        }
        if (row.ticked || row.probablyRecorded()) {
            upTo = upTo ? std::max(*upTo, row.date) : row.date;
        } else if (!row.upcoming) {
            ++outcome.leftDue;
        }
    }
    if (!refused.empty()) {
        outcome.message = "Nothing was posted. These ticked expenses have no line in their month's budget: " + refused +
                          ". Add them to that month's budget, or untick them.";
        return outcome;
    }
    if (!upTo) {
        outcome.message = "Nothing is ticked, so nothing was posted.";
        return outcome;
    }
    const Done posted = app.changes->gatherStep(
        [&]() -> Done {
            if (Done added = postTicked(app, rows, outcome); !added) {
                return added;
            }
            return settleItems(app, *upTo, {});
        },
        [&] { return addedTransactionsLabel("Post Due", outcome.expensesAdded, outcome.incomeAdded); });
    if (posted) {
        outcome.done = true;
        return outcome;
    }
    outcome.expensesAdded = outcome.incomeAdded = 0;
    outcome.message =
        "Nothing was posted: " + posted.message() + " The expenses, income and recurring items are as they were.";
    return outcome;
}

std::size_t skippedWith(const std::vector<DueRow>& rows, const DueRow& row)
{
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [&](const DueRow& r) {
        return r.itemId == row.itemId && r.date <= row.date && !r.probablyRecorded();
    }));
}

Done skipDueItems(AppContext& app, const DueRow& row)
{
    return app.changes->gatherStep(
        [&] {
            return settleItems(app, row.date, {{row.itemId, row.date}});
        },
        [&] { return "Skip Due \u201C" + row.description + "\u201D to " + row.date.format(); });
}

Done addToMonthBudget(AppContext& app, Date day, std::int32_t catId)
{
    cBudget& budget = *app.gBudget;
    const auto month = static_cast<std::int16_t>(day.month());
    const auto year = static_cast<std::int16_t>(day.year());
    ChangePath::Scope step(*app.changes);
    // One line in a month without a budget would stop the month's copy-forward for good: the month gets its copy
    // first, as its screen would have given it, and the line joins it unless the copy already holds it.
    std::string label;
    if (budget.GetMonthBudget(month, year, false)->RecordCount() == 0) {
        if (const auto from = budget.LatestBudgetedMonthBefore(month, year)) {
            if (!budget.CopyMonth(from->first, from->second, month, year)) {
                return refused(budget.ErrDesc());
            }
            label = "Copy Budget to " + MonthName(month) + " " + std::to_string(year) + " and Add \u201C" +
                    describeCategory(app.gCategory->DescriptionsById(), catId) + "\u201D";
        }
    }
    if (!budget.AddEmptyLine(month, year, catId)) {
        return refused(budget.ErrDesc());
    }
    return step.commit(label);
}

MoneyAhead moneyAhead(AppContext& app, int month, int year)
{
    MoneyAhead ahead;
    const Date start = PeriodStartDate(month, year);
    for (const DueRow& row : unposted(app, start, PeriodEndDate(month, year))) {
        if (row.probablyRecorded()) {
            continue;
        }
        (row.expense ? ahead.expenses : ahead.income) += MoneyTotal(row.amount);
    }
    return ahead;
}

bool showDueAtStart(AppContext& app)
{
    return app.settings->text(setting::ShowDueAtStart) != "0";
}

Done setShowDueAtStart(AppContext& app, bool show)
{
    ChangePath::Scope step(*app.changes);
    if (Done set = app.changes->setSetting(setting::ShowDueAtStart, show ? "1" : "0"); !set) {
        return set;
    }
    return step.commit(show ? "Show Due Items at Start-up" : "Do Not Show Due Items at Start-up");
}

} // namespace pursekin
