// SPDX-License-Identifier: MIT
#include "AppContext.h"

#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "budget/cRecurring.h"
#include "budget/cSplit.h"
#include "change/ChangePath.h"

#include <algorithm>
#include <charconv>

namespace pursekin {

namespace {

// Whole number from a settings value; anything else (including an empty value) counts as 0.
long long settingNumber(const std::string& text)
{
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    return (ec == std::errc() && ptr == end) ? v : 0;
}

bool settingBool(const std::string& text)
{
    if (text.size() == 4 && (text[0] == 'T' || text[0] == 't') && (text[1] | 0x20) == 'r' && (text[2] | 0x20) == 'u' &&
        (text[3] | 0x20) == 'e') {
        return true;
    }
    return settingNumber(text) != 0;
}

} // namespace

AppContext::AppContext(std::filesystem::path dir, FileOps& fileOps, const Clock& today, PromptService& prompts)
    : dataDir(std::move(dir)), files(fileOps), clock(today), prompt(prompts),
      settings(std::make_unique<Settings>(files, path("\\DataFiles\\appdat.dat"))),
      changes(std::make_unique<ChangePath>(files, clock, prompt, dataDir, *settings))
{
    // First of all listeners, so that every view that refreshes after a step sees the values it left.
    settingsChanges_ = ChangeSubscription(*changes, [this] {
        const auto& done = changes->lastChanges();
        if (std::any_of(done.begin(), done.end(),
                        [](const RecordChange& c) { return c.table == TableKind::Settings; })) {
            takeSettings();
        }
    });
}

AppContext::~AppContext()
{
    // The table objects take their tables back from the change path as they go, so they go first.
    gSplit.reset();
    gRecurring.reset();
    gIncome.reset();
    gExpense.reset();
    gBudget.reset();
    gCategory.reset();
}

void AppContext::readSettings()
{
    if (!settings->load()) {
        prompt.show(settings->errorText(), "Initialization File Error", PromptButtons::Ok, PromptIcon::Critical);
    }
    takeSettings([this](SettingKey key) {
        std::string value = settings->text(key);
        if (value.empty()) {
            // An empty value is indistinguishable from a missing key to the profile functions, and both cost a box.
            prompt.show("Error Number: -2147219990\r\nError Description: Initialization File Error!",
                        "Initialization File Error", PromptButtons::Ok, PromptIcon::Critical);
        }
        return value;
    });
}

void AppContext::takeSettings()
{
    takeSettings([this](SettingKey key) { return settings->text(key); });
}

void AppContext::takeSettings(const std::function<std::string(SettingKey)>& read)
{
    // In the file's order, which is the order a start-up reports the missing ones in.
    AgreementAccepted = settingBool(read(setting::Agreement));
    gMainColor = static_cast<std::uint32_t>(settingNumber(read(setting::MainColor)));
    gFontColor = static_cast<std::uint32_t>(settingNumber(read(setting::FontColor)));
    gFontSize = static_cast<std::int16_t>(settingNumber(read(setting::FontSize)));
    gFontName = read(setting::FontName);
}

void AppContext::createTables()
{
    gCategory = std::make_unique<cCategory>(*this);
    gBudget = std::make_unique<cBudget>(*this);
    gExpense = std::make_unique<cExpense>(*this);
    gIncome = std::make_unique<cIncome>(*this);
    gRecurring = std::make_unique<cRecurring>(*this);
    gSplit = std::make_unique<cSplit>(*this);
}

std::vector<std::string> AppContext::tableLoadProblems() const
{
    std::vector<std::string> problems;
    const auto check = [&problems](const cTextTable& table) {
        if (!table.loadedCompletely()) {
            problems.push_back(table.loadProblem());
        }
    };
    check(gCategory->table());
    check(gBudget->table());
    check(gExpense->table());
    check(gIncome->table());
    check(gRecurring->table());
    check(gSplit->table());
    return problems;
}

} // namespace pursekin
