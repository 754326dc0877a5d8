// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"
#include "common/Money.h"

#include <QString>

#include <optional>

namespace pursekin {

class AppContext;

/// A date typed on a screen: M/D/YYYY or MM/DD/YYYY, month first whatever the locale.
std::optional<Date> dateOf(const QString& text);
/// An amount typed on a screen: 12.50, -20, 1,234.56 and the like; blanks around it do not matter.
std::optional<Money> amountOf(const QString& text);

/// The date and amount of a transaction whose texts passed the field checks.
struct TransactionFields
{
    Date date;
    Money amount;
};

/// The field checks of the expense and income screens, in their fixed order: the date, the amount, a description
/// at all, at most fifty characters, and nothing in it that the table file cannot hold. The first refusal is shown
/// ("Validation Error") and nothing is returned. `noun` is the word of the messages: "expense" or "Income".
std::optional<TransactionFields> checkTransactionFields(AppContext& app, const QString& noun, const QString& date,
                                                        const QString& description, const QString& amount);

/// The question for a date after today ("Verify"); true when the date is not in the future or the user agrees.
bool confirmFutureDate(AppContext& app, Date date);

/// The question for an edit that moves a transaction into another month number ("Verify Change"); true when the
/// month number stays or the user agrees. Only the month numbers count, not the years.
bool confirmMonthChange(AppContext& app, const QString& noun, Date stored, Date edited);

} // namespace pursekin
