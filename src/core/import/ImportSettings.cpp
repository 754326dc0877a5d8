// SPDX-License-Identifier: MIT
#include "import/ImportSettings.h"

#include "budget/AppContext.h"
#include "import/ImportText.h"
#include "storage/CReadINI.h"

#include <algorithm>
#include <charconv>

namespace pursekin {

namespace {

/// A missing key is the normal case here, not an "Initialization File Error": nothing is shown.
class SilentPrompt final : public PromptService
{
public:
    PromptAnswer show(const std::string&, const std::string&, PromptButtons, PromptIcon) override
    {
        return PromptAnswer::Ok;
    }
};

} // namespace

std::optional<CsvMapping> rememberedMapping(AppContext& app, const std::string& layoutKey)
{
    if (layoutKey.empty()) {
        return std::nullopt;
    }
    SilentPrompt silent;
    CReadINI ini(app.files, silent);
    ini.ININame = app.path("\\DataFiles\\appdat.dat");
    ini.Section = ImportMappingSection;
    ini.Key = layoutKey;
    return mappingFromText(ini.ReadINISettings());
}

void rememberMapping(AppContext& app, const std::string& layoutKey, const CsvMapping& mapping)
{
    if (layoutKey.empty()) {
        return;
    }
    SilentPrompt silent;
    CReadINI ini(app.files, silent);
    ini.ININame = app.path("\\DataFiles\\appdat.dat");
    ini.Section = ImportMappingSection;
    ini.Key = layoutKey;
    ini.SetINISettings(mappingToText(mapping));
}

std::string ruleToText(const CategoryRule& rule)
{
    return std::to_string(rule.catId) + '|' + rule.contains;
}

std::optional<CategoryRule> ruleFromText(std::string_view text)
{
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) {
        return std::nullopt;
    }
    CategoryRule rule;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + bar, rule.catId);
    rule.contains = trimBlanks(text.substr(bar + 1));
    if (ec != std::errc{} || end != text.data() + bar || rule.catId <= 0 || rule.contains.empty()) {
        return std::nullopt;
    }
    return rule;
}

namespace {

/// The settings file holds 254 characters a value; a rule's number and bar come first.
constexpr std::size_t MaxRuleText = 200;

} // namespace

std::vector<CategoryRule> categoryRules(AppContext& app)
{
    SilentPrompt silent;
    CReadINI ini(app.files, silent);
    ini.ININame = app.path("\\DataFiles\\appdat.dat");
    ini.Section = CategoryRuleSection;
    ini.Key = "COUNT";
    int count = 0;
    const std::string countText = ini.ReadINISettings();
    std::from_chars(countText.data(), countText.data() + countText.size(), count);
    std::vector<CategoryRule> rules;
    for (int i = 1; i <= std::min(count, 10000); ++i) {
        ini.Key = "RULE" + std::to_string(i);
        if (auto rule = ruleFromText(ini.ReadINISettings())) {
            rules.push_back(std::move(*rule));
        }
    }
    return rules;
}

void saveCategoryRules(AppContext& app, const std::vector<CategoryRule>& rules)
{
    SilentPrompt silent;
    CReadINI ini(app.files, silent);
    ini.ININame = app.path("\\DataFiles\\appdat.dat");
    ini.Section = CategoryRuleSection;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        CategoryRule kept = rules[i];
        kept.contains = shortenAtWord(kept.contains, MaxRuleText);
        ini.Key = "RULE" + std::to_string(i + 1);
        ini.SetINISettings(ruleToText(kept));
    }
    ini.Key = "COUNT";
    ini.SetINISettings(static_cast<long long>(rules.size()));
}

} // namespace pursekin
