// SPDX-License-Identifier: MIT
#pragma once

#include "import/Csv.h"
#include "import/ImportText.h"
#include "import/Statement.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pursekin {

/// Which columns of a CSV file hold what, and how its dates and amounts are written. Columns count from 0; -1 is
/// none. Either `amountColumn` or `debitColumn` and/or `creditColumn` give the amount.
struct CsvMapping
{
    char delimiter = ',';
    int headerRecord = -1;   ///< index of the header among the records; -1 when the file has none
    int firstDataRecord = 0; ///< records before it (a preamble, the header) are not transactions
    int dateColumn = -1;
    int descriptionColumn = -1;
    /// Where the description column is empty on a row, the row's description is this column's text (a payee
    /// column empty for the bank's own fees, beside a memo column).
    int descriptionFallbackColumn = -1;
    int amountColumn = -1;
    int debitColumn = -1;  ///< money out, written without a sign (or with one, which is ignored)
    int creditColumn = -1; ///< money in
    /// With `amountColumn`: a column that says whether each amount is money out or in ("Af"/"Bij", "S"/"H",
    /// "Debit"/"Credit", "DR"/"CR"), for files that write their amounts without a sign.
    int directionColumn = -1;
    /// The direction column's values that mean money out and money in, as the user chose them for a bank whose words
    /// Pursekin does not know; compared as descriptions are (case and spacing ignored). Empty: the known words
    /// decide.
    std::string moneyOutValue;
    std::string moneyInValue;
    DateOrder dateOrder = DateOrder::MonthDayYear;
    char decimalMark = '.';
    bool invertSign = false; ///< for card statements that write charges as positive amounts

    bool operator==(const CsvMapping&) const = default;

    /// Why the mapping cannot read rows ("Choose the date column."), or nothing when it can.
    std::optional<std::string> problem() const;

    /// Whether a direction column's value means money out (-1), money in (1) or neither (0): the user's values
    /// first, then the words banks use.
    int directionOf(std::string_view value) const;
};

/// The characters a value of the money in or out column chosen by the user may have: enough for any word a bank
/// writes there, and short enough for the mapping to be remembered in one settings value.
inline constexpr std::size_t MaxDirectionValue = 16;

/// Guesses the mapping from the header's names (date, description, amount, debit, credit as whole words in
/// English, German, French, Spanish, Italian, Dutch and Portuguese) checked against the values below them, or,
/// without a header, from what the first rows hold: the amount is the column of money (signs, two decimals)
/// that is no running balance of another, never one of long whole numbers. The header is the first line with such names
/// that is followed by a line with a date where it names the date; lines above it, or above the first line that holds a
/// date, are a preamble. A column whose every value names money out or in, both being there, gives the amounts their
/// sign. What the guess is unsure of is added to `doubts`, for the user to decide.
CsvMapping guessCsvMapping(const CsvTable& table, char delimiter, std::vector<std::string>* doubts = nullptr);

/// Reads the transactions with a mapping: every record from `firstDataRecord` on is a row or an error (a missing
/// field, an unreadable date or amount, a direction that names neither money in nor out, no description in either
/// description column). Balance
/// lines (an opening or closing balance, a turnover, in English, German, French, Spanish, Dutch, Italian,
/// Portuguese or Lithuanian) are no transactions: they are skipped, and a note says how many. The table's own
/// errors come first.
StatementRead readCsv(const CsvTable& table, const CsvMapping& mapping);

/// The header's names as one key for remembering a mapping ("" without a header): a bank's files share it.
std::string csvLayoutKey(const CsvTable& table, const CsvMapping& mapping);

/// A CSV file decoded, split with the delimiter it seems to use, and with its guessed mapping.
struct CsvDocument
{
    std::string text;
    CsvTable table;
    CsvMapping mapping;
    std::vector<std::string> doubts; ///< what the guess is unsure of; the rows are not ticked until the user looks
};
CsvDocument openCsv(std::string_view bytes);

/// Whether a direction column's value names money out (-1), money in (1) or neither (0) in the words banks use:
/// "D"/"K", "Debet"/"Kredit", "Débit"/"Crédit", "Ingreso"/"Gasto", "Af"/"Bij", "S"/"H", "DR"/"CR", "+"/"-" and
/// more.
int directionOf(std::string_view value);

/// The mapping as one line of text for the settings file, and back (nothing for a text that is not one). The
/// direction column, the user's values for it and the second description column are written only when there are
/// some, so the texts of mappings without them stay as they were.
std::string mappingToText(const CsvMapping& mapping);
std::optional<CsvMapping> mappingFromText(std::string_view text);

} // namespace pursekin
