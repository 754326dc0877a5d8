// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

namespace pursekin {

/// Turns one of the program's fixed path texts ("\DataFiles\budget.txt", "/html/report.html",
/// "\HTML\Version.html", "\Report.dat") into a path under the program's folder. Either slash separates; the
/// folders DataFiles, Text and html have one spelling each on disk whatever case the text uses, and the report
/// data file is always "report.dat".
std::filesystem::path programPath(const std::filesystem::path& programDir, std::string_view fixedPathText);

} // namespace pursekin
