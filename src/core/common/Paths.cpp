// SPDX-License-Identifier: MIT
#include "Paths.h"

#include "Text.h"

#include <string>

namespace pursekin {

std::filesystem::path programPath(const std::filesystem::path& programDir, std::string_view fixedPathText)
{
    std::filesystem::path result = programDir;
    std::size_t start = 0;
    // Using <= lets the text after the last separator count as a piece; empty pieces from a
    // leading or doubled slash add nothing.
    while (start <= fixedPathText.size()) {
        std::size_t end = fixedPathText.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = fixedPathText.size();
        }
        const std::string_view piece = fixedPathText.substr(start, end - start);
        if (!piece.empty()) {
            // The case-insensitive matches give fixed spellings, so "\HTML\Version.html" becomes
            // html/Version.html under programDir; any other piece keeps its case.
            if (equalNoCase(piece, "datafiles")) {
                result /= "DataFiles";
            } else if (equalNoCase(piece, "text")) {
                result /= "Text";
            } else if (equalNoCase(piece, "html")) {
                result /= "html";
            } else if (equalNoCase(piece, "report.dat")) {
                result /= "report.dat";
            } else {
                result /= std::string(piece);
            }
        }
        // end + 1 skips the separator; after the last piece it passes the size and ends the loop.
        start = end + 1;
    }
    return result;
}

} // namespace pursekin
