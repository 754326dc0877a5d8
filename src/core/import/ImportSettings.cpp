// SPDX-License-Identifier: MIT
#include "import/ImportSettings.h"

#include "budget/AppContext.h"
#include "storage/CReadINI.h"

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

} // namespace pursekin
