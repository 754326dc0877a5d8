// SPDX-License-Identifier: MIT
#include "import/ImportSettings.h"

#include "budget/AppContext.h"
#include "change/ChangePath.h"
#include "import/ImportText.h"

#include <algorithm>
#include <charconv>

namespace pursekin {

// Reads nothing for an empty layout key; otherwise whatever text the settings hold under the key
// goes to mappingFromText, which decides whether it is a mapping.
std::optional<CsvMapping> rememberedMapping(AppContext& app, const std::string& layoutKey)
{
    if (layoutKey.empty()) {
        return std::nullopt;
    }
    return mappingFromText(app.settings->text(ImportMappingSection, layoutKey));
}

Done rememberMapping(AppContext& app, const std::string& layoutKey, const CsvMapping& mapping)
{
    // An empty key remembers nothing and reports success, so callers need not test the key before
    // committing an import.
    if (layoutKey.empty()) {
        return {};
    }
    return app.changes->setSetting(ImportMappingSection, layoutKey, mappingToText(mapping));
}

std::string ruleToText(const CategoryRule& rule)
{
    return std::to_string(rule.catId) + '|' + rule.contains;
}

// Only the first bar splits the value, so the text may itself hold bars: "12|  Grocer " gives
// category 12 and "Grocer", while "x|a", "0|a", "12|" and a value without a bar give nothing.
std::optional<CategoryRule> ruleFromText(std::string_view text)
{
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) {
        return std::nullopt;
    }
    CategoryRule rule;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + bar, rule.catId);
    rule.contains = trimBlanks(text.substr(bar + 1));
    // The number must run right up to the bar, so "12 |a" is refused because the number stops at
    // the space.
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
    // A missing or unreadable COUNT leaves the count at 0, so no rules are read; a count above
    // 10000 is capped there. Values that are not rules are skipped, so the list may be shorter
    // than COUNT.
    int count = 0;
    const std::string countText = app.settings->text(CategoryRuleSection, "COUNT");
    std::from_chars(countText.data(), countText.data() + countText.size(), count);
    std::vector<CategoryRule> rules;
    for (int i = 1; i <= std::min(count, 10000); ++i) {
        if (auto rule = ruleFromText(app.settings->text(CategoryRuleSection, "RULE" + std::to_string(i)))) {
            rules.push_back(std::move(*rule));
        }
    }
    return rules;
}

Done saveCategoryRules(AppContext& app, const std::vector<CategoryRule>& rules, std::string label)
{
    // The writes below are gathered in one step, which gets its label only when commit is reached.
    ChangePath::Scope step(*app.changes);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        CategoryRule kept = rules[i];
        kept.contains = shortenAtWord(kept.contains, MaxRuleText);
        if (Done set = app.changes->setSetting(CategoryRuleSection, "RULE" + std::to_string(i + 1), ruleToText(kept));
            !set) {
            return set;
        }
    }
    // COUNT is written after the rules; RULE values past the new count may stay in the file, but
    // categoryRules reads only up to COUNT.
    if (Done set = app.changes->setSetting(CategoryRuleSection, "COUNT", std::to_string(rules.size())); !set) {
        return set;
    }
    return step.commit(std::move(label));
}

} // namespace pursekin
