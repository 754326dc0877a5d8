// SPDX-License-Identifier: MIT
#pragma once

#include "import/CsvMapping.h"
#include "import/ImportPlan.h"

#include <optional>
#include <string>

namespace pursekin {

class AppContext;

/// The section of the settings file that remembers a CSV mapping per header layout; the program's own settings
/// stay in theirs, untouched.
inline constexpr const char* ImportMappingSection = "ImportMappings";

/// The mapping last used for files with this layout key (csvLayoutKey), read without any message when none is
/// remembered.
std::optional<CsvMapping> rememberedMapping(AppContext& app, const std::string& layoutKey);
void rememberMapping(AppContext& app, const std::string& layoutKey, const CsvMapping& mapping);

/// The section of the settings file that keeps the category rules: COUNT, then RULE1, RULE2, … each
/// "category number|text".
inline constexpr const char* CategoryRuleSection = "ImportCategoryRules";

/// A rule as its settings value, and back (nothing for a value that is not one).
std::string ruleToText(const CategoryRule& rule);
std::optional<CategoryRule> ruleFromText(std::string_view text);

/// The rules kept in the settings file, in order; values that are not rules are left out.
std::vector<CategoryRule> categoryRules(AppContext& app);
/// Keeps exactly these rules. Texts are cut to what one settings value holds.
void saveCategoryRules(AppContext& app, const std::vector<CategoryRule>& rules);

} // namespace pursekin
