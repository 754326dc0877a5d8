// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"
#include "common/Money.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

/// Statement files come as UTF-8 (with or without a byte-order mark) or as Windows-1252 whatever they claim;
/// text that is valid UTF-8 is taken as such, anything else as Windows-1252. The result is UTF-8 without a BOM.
std::string decodeStatementText(std::string_view bytes);

/// True when the bytes are valid UTF-8.
bool isValidUtf8(std::string_view bytes);

/// The order of day, month and year in a statement's dates.
enum class DateOrder
{
    MonthDayYear, ///< 03/15/2025, 3/15/25
    DayMonthYear, ///< 15/03/2025, 15.03.2025
    YearMonthDay, ///< 2025-03-15, 2025/03/15
};

/// Reads a date in the given order: three numbers separated by '/', '-', '.' or blanks (a QIF year may follow an
/// apostrophe: 3/15'25), optionally followed by a time of day, which is ignored. Two-digit years are 2000 to 2069
/// for 00 to 69 and 1970 to 1999 for 70 to 99. Nothing for any other text or a day that does not exist.
std::optional<Date> parseStatementDate(std::string_view text, DateOrder order);

/// The order that reads every one of the texts, preferring month first, then day first, then year first, unless
/// `dayFirstHint` (a European file) puts day first ahead of month first. Nothing when no order reads them all.
std::optional<DateOrder> guessDateOrder(const std::vector<std::string>& texts, bool dayFirstHint);

/// Reads an amount with the given decimal mark ('.' or ','): a leading or trailing minus or plus, parentheses for a
/// negative amount, a currency sign ($ € £), thousands separators (the other mark, a blank or an apostrophe) in
/// groups of three, at most four decimals. Nothing for anything else ("1.234,5.6") or beyond the money range.
std::optional<Money> parseStatementAmount(std::string_view text, char decimalMark);

/// ',' when the texts read as amounts with a decimal comma and not (all) with a point, else '.'.
char guessDecimalMark(const std::vector<std::string>& texts);

/// Lower case (ASCII), runs of blanks made one, blanks at either end removed: how descriptions are compared.
std::string normalizeDescription(std::string_view text);

/// The text without blanks (and tabs, CR, LF) at either end.
std::string_view trimBlanks(std::string_view text);

/// At most `limit` characters of the text for a message, "…" added when shortened.
std::string shortenForMessage(std::string_view text, std::size_t limit = 60);

} // namespace pursekin
