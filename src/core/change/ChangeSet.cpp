// SPDX-License-Identifier: MIT
#include "change/ChangeSet.h"

namespace pursekin {

std::string_view tableName(TableKind kind)
{
    switch (kind) {
    case TableKind::Category:
        return "category";
    case TableKind::Budget:
        return "budget";
    case TableKind::Expense:
        return "expense";
    case TableKind::Income:
        return "income";
    case TableKind::Recurring:
        return "recurring";
    case TableKind::Split:
        return "split";
    case TableKind::Settings:
        return "settings";
    }
    // This is reached only for a value outside the enumerators.
    return "category";
}

std::optional<TableKind> tableNamed(std::string_view name)
{
    // AllTableKinds leaves out Settings, so the settings name is matched separately below.
    for (const TableKind kind : AllTableKinds) {
        if (tableName(kind) == name) {
            return kind;
        }
    }
    if (name == tableName(TableKind::Settings)) {
        return TableKind::Settings;
    }
    return std::nullopt;
}

std::vector<RecordChange> inverse(const std::vector<RecordChange>& changes)
{
    std::vector<RecordChange> back;
    back.reserve(changes.size());
    // The changes are walked last first with `before` and `after` swapped. For example, [add 3,
    // edit 3] becomes [edit 3 back, delete 3].
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        back.push_back(RecordChange{it->table, it->id, it->after, it->before});
    }
    return back;
}

std::string_view fieldText(const RecordValues& values, std::string_view field)
{
    // The first field with that name wins. A missing field reads as empty, the same as an empty
    // one.
    for (const auto& [name, text] : values) {
        if (name == field) {
            return text;
        }
    }
    return {};
}

} // namespace pursekin
