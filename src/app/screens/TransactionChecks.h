// SPDX-License-Identifier: MIT
#pragma once

#include "budget/EntryRules.h"
#include "common/Date.h"
#include "common/Money.h"
#include "common/Result.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace pursekin {

class AppContext;
class cExpense;

/// A date typed on a screen: M/D/YYYY or MM/DD/YYYY, month first whatever the locale.
std::optional<Date> dateOf(const QString& text);
/// An amount typed on a screen: 12.50, -20, 1,234.56 and the like; blanks around it do not matter.
std::optional<Money> amountOf(const QString& text);

/// Shows the refusal of an entry rule ("Validation Error"); true when there is none.
bool passes(AppContext& app, const Checked& checked);
/// The value of an entry rule's result, or nothing after showing its refusal ("Validation Error").
template <typename T> std::optional<T> passes(AppContext& app, const Result<T>& result)
{
    if (!result) {
        passes(app, Checked(refused(result.message())));
        return std::nullopt;
    }
    return *result;
}

/// What the user typed for an expense or an income, read. `description` must outlive the entry.
TransactionEntry entryOf(const QString& date, const std::string& description, const QString& amount);

/// The month and year of a budget line that an expense's save adds first.
using BudgetMonth = std::pair<std::int16_t, std::int16_t>;

/// An expense that passed its checks, and the budget line its save must add first.
struct CheckedExpense
{
    TransactionValues values;
    std::optional<BudgetMonth> lineToAdd;
};

/// The checks of an expense, wherever it is entered or changed, in their fixed order: its fields and category
/// (checkExpense), the category budgeted in the month of the date — when it is not and the month has a budget, the
/// user may add the category to it with this save — and a date after today ("Verify"). Nothing when refused; the
/// user was told why.
std::optional<CheckedExpense> checkExpenseEntry(AppContext& app, const QString& date, const QString& category,
                                                const QString& description, const QString& amount);

/// The checks of an income, wherever it is entered or changed: its fields (checkIncome) and a date after today.
std::optional<TransactionValues> checkIncomeEntry(AppContext& app, const QString& date, const QString& description,
                                                  const QString& amount);

/// Saves the expense as it was set, with the budget line it needs first when there is one, as one step; refused
/// when nothing was saved.
Done saveCheckedExpense(AppContext& app, cExpense& expense, const std::optional<BudgetMonth>& lineToAdd);

/// The question for a date after today ("Verify"); true when the date is not in the future or the user agrees.
bool confirmFutureDate(AppContext& app, Date date);

/// The question for an edit that moves a transaction into another month number ("Verify Change"); true when the
/// month number stays or the user agrees. Only the month numbers count, not the years.
bool confirmMonthChange(AppContext& app, const QString& noun, Date stored, Date edited);

} // namespace pursekin
