// SPDX-License-Identifier: MIT
#pragma once

#include "import/CsvMapping.h"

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

} // namespace pursekin
