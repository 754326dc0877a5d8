// SPDX-License-Identifier: MIT
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pursekin::fuzz {

// Writes through "%.*s" with an explicit length because a string_view need not end in NUL, and
// prints the detail line only when it is non-empty, then aborts.
void fail(std::string_view what, std::string_view detail)
{
    std::fprintf(stderr, "\nPROPERTY BROKEN: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
    }
    std::abort();
}

// Ignores the text, title and icon and lets cautiousAnswer pick the answer from the buttons alone;
// the count in shown lets a caller check whether any prompt was reached.
PromptAnswer SilentPrompt::show(const std::string&, const std::string&, PromptButtons buttons, PromptIcon)
{
    ++shown;
    return cautiousAnswer(buttons);
}

RecordSet::Ptr sampleRecords()
{
    // A member left as nullopt is never passed to Set, so that field stays unset on the new
    // record.
    struct Row
    {
        std::optional<std::int64_t> id;
        std::optional<std::string> name;
        std::optional<std::string> memo;
        std::optional<std::string> amount;
        std::optional<std::string> day;
        std::optional<bool> flag;
        std::optional<std::int64_t> big;
    };
    constexpr auto int32Min = std::numeric_limits<std::int32_t>::min();
    constexpr auto int32Max = std::numeric_limits<std::int32_t>::max();
    constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
    // The third row is empty, so only Seq gets a value there. "Food", "food", "FOOD" and "food "
    // differ only by case or a trailing blank. The last row repeats ID 2 and the first row's
    // amount, day and big value, which gives sorts and filters ties. Amounts and days are given as
    // text for Set to convert to the field's type.
    const std::vector<Row> rows = {
        {1, "Food", "O'Brien's lunch", "12.5", "3/15/2004", true, 42},
        {2, "food", "", "-0.0001", "2/29/2000", false, -1},
        {},
        {int32Max, "Caf\xc3\xa9 \xe2\x82\xac", "tab\there #1#", "922337203685477.5807", "12/31/9999", true, int64Max},
        {int32Min, "", "%_*?", "-922337203685477.5808", "1/1/0100", false, int64Min},
        {0, "FOOD", std::nullopt, "0", std::nullopt, std::nullopt, 0},
        {-7, std::nullopt, "a,b desc", std::nullopt, "1/1/1970", true, std::nullopt},
        {2, "food ", "''", "12.5", "3/15/2004", false, 42},
    };

    auto set = RecordSet::create();
    // Seq is appended first, so it is field 0. Name is limited to 20 characters, while Memo is
    // given 0.
    set->AppendField("Seq", FieldType::BigInt);
    set->AppendField("ID", FieldType::Integer);
    set->AppendField("Name", FieldType::Text, 20);
    set->AppendField("Memo", FieldType::Text, 0);
    set->AppendField("Amount", FieldType::Currency);
    set->AppendField("Day", FieldType::Date);
    set->AppendField("Flag", FieldType::Boolean);
    set->AppendField("Big", FieldType::BigInt);
    // The set is opened after all fields are appended and before the first AddNew.
    set->Open();
    std::int64_t seq = 0;
    for (const Row& row : rows) {
        set->AddNew();
        // The pre-increment numbers the rows 1 to 8 in insertion order, including the empty row.
        set->Set("Seq", Value(++seq));
        if (row.id) {
            set->Set("ID", Value(*row.id));
        }
        if (row.name) {
            set->Set("Name", Value(*row.name));
        }
        if (row.memo) {
            set->Set("Memo", Value(*row.memo));
        }
        if (row.amount) {
            set->Set("Amount", Value(*row.amount));
        }
        if (row.day) {
            set->Set("Day", Value(*row.day));
        }
        if (row.flag) {
            set->Set("Flag", Value(*row.flag));
        }
        if (row.big) {
            set->Set("Big", Value(*row.big));
        }
    }
    // Leaves the cursor on the first record for the caller.
    set->MoveFirst();
    return set;
}

} // namespace pursekin::fuzz
