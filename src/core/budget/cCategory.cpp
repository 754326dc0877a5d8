// SPDX-License-Identifier: MIT
#include "cCategory.h"

#include "budget/AppContext.h"

namespace pursekin {

// Binds the record to the category table file and its format file, with an integer ID and a
// CatDesc field sized to ShippedDescriptionSize.
cCategory::cCategory(AppContext& app)
    : TableRecord(app, TableKind::Category, "\\DataFiles\\category.txt", "\\DataFiles\\category_format.txt",
                  {{"ID", FieldType::Integer}, {"CatDesc", FieldType::Text, ShippedDescriptionSize}})
{
}

std::int32_t cCategory::CatID() const
{
    return static_cast<std::int32_t>(table_.rs().GetInt("ID"));
}

std::string cCategory::CatDesc() const
{
    return table_.rs().GetText("CatDesc");
}

void cCategory::setCatDesc(std::string_view description)
{
    setCheckedText("CatDesc", description, CategoryRecordWording);
}

bool cCategory::Load(std::int32_t id)
{
    error_.clear();
    return findRecord(id);
}

bool cCategory::AddNew()
{
    return appendRecord();
}

bool cCategory::Save()
{
    return saveRecord();
}

bool cCategory::Delete(std::int32_t id)
{
    return deleteById(id);
}

RecordView& cCategory::GetCategoryRecordSet()
{
    // The cursor moves to the first record only when there is one; an empty table is handed back
    // as it is.
    if (table_.rs().RecordCount() > 0) {
        table_.rs().MoveFirst();
    }
    return table_.rs();
}

std::string unknownCategoryText(std::int32_t catId)
{
    return "(unknown category " + std::to_string(catId) + ")";
}

std::string describeCategory(const CategoryDescriptions& descriptions, std::int32_t catId)
{
    const auto it = descriptions.find(catId);
    return it != descriptions.end() ? it->second : unknownCategoryText(catId);
}

CategoryDescriptions cCategory::DescriptionsById()
{
    CategoryDescriptions descriptions;
    RecordView& rs = table_.rs();
    const int id = rs.FieldIndex("ID");
    const int desc = rs.FieldIndex("CatDesc");
    if (id < 0 || desc < 0) {
        return descriptions; // a table that did not load names no category
    }
    // The filter is cleared so that every category is read, whatever filter a caller left behind.
    rs.ClearFilter();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Value value = rs.Get(id);
        // Rows whose ID is not an integer are skipped. try_emplace keeps the first description
        // when two rows share a number.
        if (const auto* number = std::get_if<std::int64_t>(&value.variant())) {
            descriptions.try_emplace(static_cast<std::int32_t>(*number), rs.Get(desc).toText());
        }
    }
    // Leaves the table on its first record, as GetCategoryRecordSet does.
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
    }
    return descriptions;
}

RecordSet::Ptr cCategory::CategoriesExcept(const std::set<std::int32_t>& used)
{
    RecordView& rs = table_.rs();
    auto result = RecordSet::create();
    const int fields = rs.FieldCount();
    for (int i = 0; i < fields; ++i) {
        const FieldInfo& f = rs.Field(i);
        result->AppendField(f.name, f.type, f.definedSize);
    }
    result->Open();
    const int id = rs.FieldIndex("ID");
    // Without an ID field, the copy has the columns but no rows.
    if (id < 0) {
        return result;
    }
    rs.ClearFilter();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Value value = rs.Get(id);
        const auto* number = std::get_if<std::int64_t>(&value.variant());
        // Only rows with an integer ID found in used are skipped; a row whose ID is not an integer
        // is copied.
        if (number && used.count(static_cast<std::int32_t>(*number)) > 0) {
            continue;
        }
        result->AddNew();
        for (int i = 0; i < fields; ++i) {
            result->Set(i, rs.Get(i));
        }
    }
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
    }
    if (result->RecordCount() > 0) {
        result->MoveFirst();
    }
    return result;
}

std::int16_t cCategory::FindCatID(std::string_view description)
{
    RecordView& rs = table_.rs();
    // Any earlier filter is cleared first and the description is passed quoted. The first match's
    // ID is narrowed to 16 bits, and the filter is cleared again before returning.
    rs.ClearFilter();
    rs.SetFilter("CatDesc = " + quoteCriteriaValue(description));
    std::int16_t id = 0;
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
        id = static_cast<std::int16_t>(CatID());
    }
    rs.ClearFilter();
    return id;
}

std::int16_t cCategory::AddCategory(std::string_view description)
{
    // A description that is already present is refused before any record is appended.
    if (FindCatID(description) != 0) {
        error_ = "A category with that description already exists.";
        return 0;
    }
    if (!AddNew()) {
        return 0;
    }
    setCatDesc(description);
    // The number is read before Save, since Save moves the table off the new record.
    const auto id = static_cast<std::int16_t>(CatID());
    if (!Save()) {
        return 0;
    }
    // Save leaves the table past its last record; the new category is the current one for callers.
    table_.Find(id);
    return id;
}

} // namespace pursekin
