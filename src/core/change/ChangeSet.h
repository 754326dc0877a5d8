// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pursekin {

/// What a change can touch: the text tables, and the settings file (one record, id 0, whose one field "Text" is
/// the whole file: settings steps are undone strictly newest first, as every step is, so the file as a whole is
/// what a step found and left).
enum class TableKind : std::uint8_t
{
    Category,
    Budget,
    Expense,
    Income,
    Recurring,
    Split,
    Settings
};
inline constexpr std::array<TableKind, 6> AllTableKinds = {TableKind::Category,  TableKind::Budget,
                                                           TableKind::Expense,   TableKind::Income,
                                                           TableKind::Recurring, TableKind::Split};

/// The settings' one record and its one field.
inline constexpr std::int32_t SettingsRecordId = 0;
inline constexpr std::string_view SettingsTextField = "Text";

/// The name a table goes by in the history file ("expense").
std::string_view tableName(TableKind kind);
std::optional<TableKind> tableNamed(std::string_view name);

/// A record's stored fields as its table file writes them, in the file's order: (field name, text).
using RecordValues = std::vector<std::pair<std::string, std::string>>;

/// One record of one table as it was before a change and as the change left it; no `before` for a record the
/// change added, no `after` for one it deleted.
struct RecordChange
{
    TableKind table = TableKind::Category;
    std::int32_t id = 0;
    std::optional<RecordValues> before;
    std::optional<RecordValues> after;
};

/// One user action: every record it changed, in every table, in the order the changes were made.
struct Step
{
    std::uint64_t id = 0;
    std::int64_t time = 0; ///< wall-clock seconds (Clock::now)
    std::string label;     ///< what the action did, in words: "Add Expense “Groceries” 12.50"
    std::vector<RecordChange> changes;
};

/// The changes that take `changes` back, last first.
std::vector<RecordChange> inverse(const std::vector<RecordChange>& changes);

/// The value of a field in a record's values; empty when the record has no such field.
std::string_view fieldText(const RecordValues& values, std::string_view field);

} // namespace pursekin
