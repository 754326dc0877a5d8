// SPDX-License-Identifier: MIT
#include "budget/cSplit.h"

#include "budget/AppContext.h"

#include <algorithm>

namespace pursekin {

namespace {

// The messages for an empty or too long SplitDesc. The third wording is empty.
const TextWording SplitWording = {"Enter a description for the whole payment.",
                                  "The whole payment's description is too long.", ""};

} // namespace

cSplit::cSplit(AppContext& app)
    : TableRecord(app, TableKind::Split, "\\DataFiles\\split.txt", "\\DataFiles\\split_format.txt",
                  {{"ID", FieldType::Integer},
                   {"SplitID", FieldType::Integer},
                   {"SplitKind", FieldType::Text, 7},
                   {"RecordID", FieldType::Integer},
                   {"Whole", FieldType::Currency},
                   {"SplitDesc", FieldType::Text, ShippedDescriptionSize}})
{
}

// Appends a row, then sets the fields, with the description checked last. A refused description
// leaves the appended row with refused_ set, which the false result reports.
bool cSplit::AddRow(const SplitRow& row)
{
    if (!appendRecord()) {
        return false;
    }
    setField("SplitID", Value(static_cast<std::int64_t>(row.splitId)));
    setField("SplitKind", Value(row.expense ? "Expense" : "Income"));
    setField("RecordID", Value(static_cast<std::int64_t>(row.recordId)));
    setField("Whole", Value(row.whole));
    setCheckedText("SplitDesc", row.description, SplitWording);
    return !refused_;
}

bool cSplit::DeleteSplit(std::int32_t splitId)
{
    // Rows() is a copy taken before any deletion, so deleting does not disturb the loop. The first
    // failure stops it, and rows already deleted stay deleted.
    for (const SplitRow& row : Rows()) {
        if (row.splitId == splitId && !deleteById(row.id)) {
            return false;
        }
    }
    return true;
}

bool cSplit::ForgetRecord(bool expense, std::int32_t recordId)
{
    for (const SplitRow& row : Rows()) {
        // The expense flag must match as well as the id, because an expense and an income can have
        // the same number.
        if (row.expense == expense && row.recordId == recordId && !deleteById(row.id)) {
            return false;
        }
    }
    return true;
}

bool cSplit::Save()
{
    return saveRecord();
}

std::vector<SplitRow> cSplit::Rows()
{
    std::vector<SplitRow> rows;
    RecordView& rs = table_.rs();
    rs.ClearFilter();
    // A table whose format file is missing or damaged has none of the fields: it holds no split.
    if (rs.FieldIndex("SplitID") < 0) {
        return rows;
    }
    // Rows are read with the filter cleared. The cursor is put back on the first record, and the
    // rows are sorted by id.
    rows.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        rows.push_back({static_cast<std::int32_t>(rs.GetInt("ID")), static_cast<std::int32_t>(rs.GetInt("SplitID")),
                        rs.GetText("SplitKind") != "Income", static_cast<std::int32_t>(rs.GetInt("RecordID")),
                        rs.GetMoney("Whole"), rs.GetText("SplitDesc")});
    }
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return rows;
}

std::int32_t cSplit::NextSplitId()
{
    // Takes the largest splitId and adds one: splits 2 and 5 give 6, and an empty table gives 1.
    // Gaps are never reused.
    std::int32_t last = 0;
    for (const SplitRow& row : Rows()) {
        last = std::max(last, row.splitId);
    }
    return last + 1;
}

} // namespace pursekin
