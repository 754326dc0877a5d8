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

/// Reads a date in the given order: three numbers separated by '/', '-', '.' or blanks, optionally followed by a
/// time of day, which is ignored. Two-digit years are 2000 to 2069 for 00 to 69 and 1970 to 1999 for 70 to 99; a
/// year of one or two digits after an apostrophe is Quicken's spelling of 2000 on (3/15'25, 3/29' 0; 3/15'2025 too). A
/// date that names its month ("04 Nov 2009", "Nov 4, 2009", "4. November 2009", "4 de noviembre de 2009",
/// "2009-Nov-04", in English, German, French, Spanish, Italian, Dutch or Portuguese, in full or abbreviated) is read
/// whatever the order. Eight digits (20250203) are a date year first, 1900 to 2099. Nothing for any other text or a day
/// that does not exist.
std::optional<Date> parseStatementDate(std::string_view text, DateOrder order);

/// The month a word names (1 to 12) in one of those languages, in full or as an unambiguous abbreviation of three
/// letters or more ("Nov", "Mrz", "févr."); 0 for any other word.
unsigned monthFromName(std::string_view word);

/// How a file's dates are to be read, decided over all of them.
struct DateOrderGuess
{
    std::optional<DateOrder> order; ///< nothing when no order reads them all
    /// Month first and day first both read every date, and neither the dots nor the dates' running order told
    /// them apart: `order` is then only the more likely one, and the user must be asked.
    bool ambiguous = false;
};

/// The order that reads every one of the texts. When several do, dotted dates are day first (every country that
/// writes them puts the day first); otherwise the order under which the dates run in sequence (a statement lists
/// them oldest or newest first) wins. When that does not decide either, month first is taken, or day first when
/// `dayFirstHint` (a European file), and the guess is marked ambiguous.
DateOrderGuess decideDateOrder(const std::vector<std::string>& texts, bool dayFirstHint);

/// The order of decideDateOrder, without saying whether it was decided.
std::optional<DateOrder> guessDateOrder(const std::vector<std::string>& texts, bool dayFirstHint);

/// Reads an amount with the given decimal mark ('.' or ','): a leading or trailing minus or plus, parentheses for a
/// negative amount, a currency sign ($ € £), thousands separators (the other mark, a blank or an apostrophe) in
/// groups of three, at most four decimals. Nothing for anything else ("1.234,5.6") or beyond the money range.
std::optional<Money> parseStatementAmount(std::string_view text, char decimalMark);

/// A date as the user types it in the preview: month first as the program shows dates (03/15/2025), day first
/// when dotted (15.03.2025), year first (2025-03-15), or with its month named. Nothing for anything else.
std::optional<Date> parseTypedDate(std::string_view text);

/// An amount as the user types it: with a decimal point, or a decimal comma when the text has no point.
std::optional<Money> parseTypedAmount(std::string_view text);

/// ',' when the texts read as amounts with a decimal comma and not (all) with a point, else '.'.
char guessDecimalMark(const std::vector<std::string>& texts);

/// Lower case (ASCII), runs of blanks made one, blanks at either end removed: how descriptions are compared.
std::string normalizeDescription(std::string_view text);

/// Only the letters of the text, in lower case: case, spacing, punctuation and digits ignored, so that "A ; B 12"
/// and "a   b" compare equal. How a probable duplicate's description is compared.
std::string letterKey(std::string_view text);

/// Lower case for ASCII and the accented capitals of Latin-1 and Latin Extended-A in UTF-8 ("MÄRZ" becomes "märz",
/// "PRADŽIAI" "pradžiai").
std::string lowerUtf8(std::string_view text);

/// The text cut to at most `limit` characters at the last blank that keeps at least half of it, or at `limit`
/// when there is none; blanks and separators left at the end are removed.
std::string shortenAtWord(std::string_view text, std::size_t limit);

/// The text without blanks (and tabs, CR, LF) at either end.
std::string_view trimBlanks(std::string_view text);

/// UTF-8 text with every control character (C0, DEL and C1: a NUL, a tab, a line break a bank put inside a field)
/// made a space, and blanks at either end removed: what a statement's text may bring into a table.
std::string withoutControlCharacters(std::string_view text);

/// At most `limit` characters of the text for a message, "…" added when shortened.
std::string shortenForMessage(std::string_view text, std::size_t limit = 60);

} // namespace pursekin
