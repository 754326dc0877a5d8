// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"
#include "common/Money.h"

#include <optional>
#include <string>
#include <vector>

namespace pursekin {

/// One transaction as a statement file states it, before anything is matched against the tables. The amount is
/// signed as the bank sees the account: a debit (money out) is negative, a credit positive.
struct StatementRow
{
    int line = 0; ///< 1-based line of the file where the transaction starts
    Date date;
    Money amount;
    std::string description;  ///< UTF-8, blanks at either end removed
    std::string categoryHint; ///< a category the file itself names (QIF "L"), else empty
    /// The bank's own id of the transaction (OFX FITID), else empty: two rows with different ids are two
    /// transactions however alike, and a second row with the same id repeats the first. Empty by default, so that
    /// the readers of files without ids need not name it.
    std::string bankId = {};
};

/// A transaction of the file that cannot be read as one, with the reason; never guessed at.
struct RowError
{
    int line = 0;
    std::string reason;
    std::string text;        ///< what the file holds there (shortened), so the user can find it
    std::string description; ///< the line's description when the reader got that far, for the user to complete
};

/// What a reader makes of a whole file. `refusal` is set when the file as a whole is not a statement that can be
/// imported (an error response of the bank, investments only, not the format at all); rows and errors are then
/// empty.
struct StatementRead
{
    std::vector<StatementRow> rows;
    std::vector<RowError> errors;
    std::string refusal;
    /// What the user should know about the file as a whole although it was read: a section that was skipped, dates
    /// that could be read two ways.
    std::vector<std::string> notes;
    /// Every date reads both month first and day first and nothing in the file tells which is meant: the rows were
    /// read month first, and the user must be asked before they are imported.
    bool datesAmbiguous = false;
};

} // namespace pursekin
