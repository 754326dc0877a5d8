// SPDX-License-Identifier: MIT
#pragma once

#include "budget/TableRecord.h"
#include "common/Money.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pursekin {

class AppContext;

/// One row of the split table: one part of a split payment, naming the expense or income record that is the part.
struct SplitRow
{
    std::int32_t id = 0;      ///< the row's own number
    std::int32_t splitId = 0; ///< the split the part belongs to, shared by its rows
    bool expense = true;
    std::int32_t recordId = 0;
    Money whole;             ///< the whole payment, as every row of the split repeats it
    std::string description; ///< the whole payment's description, as the bank shows it
};

/// The split table ("split.txt"): which expense or income records are the parts of one payment. The parts
/// themselves are ordinary records of their tables, so every total, screen and report counts them as it counts any
/// other; this table only ties them together. Written through the change path, so a split and its parts are saved,
/// undone and redone as one step.
///
/// Fields: ID, SplitID, SplitKind ("Expense" or "Income"), RecordID, Whole, SplitDesc.
class cSplit final : public TableRecord
{
public:
    explicit cSplit(AppContext& app);

    const std::string& ErrDesc() const { return error_; }

    /// Adds a row; refused (ErrDesc) when the description cannot be kept. Saved with the caller's step.
    bool AddRow(const SplitRow& row);
    /// Marks every row of the split deleted (none is no failure); false when a row could not be.
    bool DeleteSplit(std::int32_t splitId);
    /// Marks the rows naming the expense (or income) deleted: called as the record itself is deleted, so that no
    /// row is left naming a number a later record may take. Saved with the record's step.
    bool ForgetRecord(bool expense, std::int32_t recordId);
    /// Writes the table through the change path (or adds to the step being gathered).
    bool Save();

    /// Every row, by ID.
    std::vector<SplitRow> Rows();
    /// A number no split has yet.
    std::int32_t NextSplitId();
};

} // namespace pursekin
