// SPDX-License-Identifier: MIT
#pragma once

#include "common/Result.h"
#include "import/CsvMapping.h"
#include "import/ImportPlan.h"

#include <optional>
#include <string>

namespace pursekin {

class AppContext;

/// The section of the settings file that remembers a CSV mapping per header layout; the program's own settings
/// stay in theirs, untouched.
inline constexpr const char* ImportMappingSection = "ImportMappings";

/// A file layout's mapping, remembered when its import is committed (and undone with it).
struct RememberedLayout
{
    std::string key; ///< csvLayoutKey
    CsvMapping mapping;
};

/// The mapping last used for files with this layout key (csvLayoutKey), read without any message when none is
/// remembered.
std::optional<CsvMapping> rememberedMapping(AppContext& app, const std::string& layoutKey);
/// Remembers the mapping in the step being gathered (the import's own), so that it is undone with the import.
Done rememberMapping(AppContext& app, const std::string& layoutKey, const CsvMapping& mapping);

/// The section of the settings file that keeps the category rules: COUNT, then RULE1, RULE2, … each
/// "category number|text".
inline constexpr const char* CategoryRuleSection = "ImportCategoryRules";

/// A rule as its settings value, and back (nothing for a value that is not one).
std::string ruleToText(const CategoryRule& rule);
std::optional<CategoryRule> ruleFromText(std::string_view text);

/// The rules kept in the settings file, in order; values that are not rules are left out.
std::vector<CategoryRule> categoryRules(AppContext& app);
/// Keeps exactly these rules, as a step named `label` that Undo takes back; refused when the settings could not be
/// written. Texts are cut to what one settings value holds.
Done saveCategoryRules(AppContext& app, const std::vector<CategoryRule>& rules, std::string label);

} // namespace pursekin
