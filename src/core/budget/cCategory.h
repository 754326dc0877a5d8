// SPDX-License-Identifier: MIT
#pragma once

#include "budget/TableRecord.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pursekin {

class AppContext;

/// Category descriptions by category number.
using CategoryDescriptions = std::unordered_map<std::int32_t, std::string>;

/// What a line shows for a category number the table does not hold: only a damaged or hand-edited file names one,
/// and it is shown plainly, "(unknown category 7)".
std::string unknownCategoryText(std::int32_t catId);
/// The category's description, or unknownCategoryText for a number missing from `descriptions`.
std::string describeCategory(const CategoryDescriptions& descriptions, std::int32_t catId);

/// The category table: spending categories, each a number and a description. Looking one up (FindCatID) never
/// writes; a category comes into being only by AddCategory, a change of its own or part of the caller's step.
class cCategory final : public TableRecord
{
public:
    explicit cCategory(AppContext& app);

    std::int32_t CatID() const;
    std::string CatDesc() const;
    /// 1 to 50 characters that the table file can hold; anything else is refused with ErrDesc.
    void setCatDesc(std::string_view description);
    const std::string& ErrDesc() const { return error_; }

    bool Load(std::int32_t id);
    bool AddNew();
    bool Save();
    bool Delete(std::int32_t id);

    /// The table's own records (not a copy) to read, on the first record.
    RecordView& GetCategoryRecordSet();
    /// Every category's description by its number, from one walk of the table: for queries that name the
    /// categories of many lines, where looking each one up would filter the table once per line.
    CategoryDescriptions DescriptionsById();
    /// A copy of the table's records (its fields, hidden ones included) whose numbers are not in `used`.
    RecordSet::Ptr CategoriesExcept(const std::set<std::int32_t>& used);
    /// Appends a category with that description and saves it: a step of its own, or part of the step being
    /// gathered (ChangePath::Scope, Defer). Its number, current in the table; or 0 when a category already has
    /// the description (look first with FindCatID), the description is refused or the save failed: ErrDesc says
    /// why, and the table is as its file holds it, so no record can be saved with a number that names nothing.
    std::int16_t AddCategory(std::string_view description);
    /// The number of the category with that description (compared without regard to ASCII case), or 0 when none
    /// has it. Only reads.
    std::int16_t FindCatID(std::string_view description);
};

} // namespace pursekin
