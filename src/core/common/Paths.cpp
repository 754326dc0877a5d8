// SPDX-License-Identifier: MIT
#include "Paths.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace pursekin {

namespace {

std::string lower(std::string_view s)
{
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
}

} // namespace

std::filesystem::path programPath(const std::filesystem::path& programDir, std::string_view fixedPathText)
{
    std::filesystem::path result = programDir;
    std::size_t start = 0;
    while (start <= fixedPathText.size()) {
        std::size_t end = fixedPathText.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = fixedPathText.size();
        }
        const std::string_view piece = fixedPathText.substr(start, end - start);
        if (!piece.empty()) {
            const std::string key = lower(piece);
            if (key == "datafiles") {
                result /= "DataFiles";
            } else if (key == "text") {
                result /= "Text";
            } else if (key == "html") {
                result /= "html";
            } else if (key == "report.dat") {
                result /= "report.dat";
            } else {
                result /= std::string(piece);
            }
        }
        start = end + 1;
    }
    return result;
}

} // namespace pursekin
