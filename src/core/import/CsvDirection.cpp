// SPDX-License-Identifier: MIT
#include "import/CsvGuess.h"

#include "import/ImportText.h"

#include <algorithm>
#include <array>

namespace pursekin {

int directionOf(std::string_view value)
{
    const std::string word = normalizeDescription(lowerUtf8(trimBlanks(value)));
    static const std::array<std::string_view, 18> Out{"af",
                                                      "d",
                                                      "dr",
                                                      "debit",
                                                      "debet",
                                                      "s",
                                                      "soll",
                                                      "d\xC3\xA9"
                                                      "bit",
                                                      "debito",
                                                      "d\xC3\xA9"
                                                      "bito",
                                                      "addebito",
                                                      "uscita",
                                                      "cargo",
                                                      "out",
                                                      "withdrawal",
                                                      "money out",
                                                      "ausgang",
                                                      "lastschrift"};
    static const std::array<std::string_view, 18> In{"bij",
                                                     "c",
                                                     "cr",
                                                     "credit",
                                                     "h",
                                                     "haben",
                                                     "cr\xC3\xA9"
                                                     "dit",
                                                     "credito",
                                                     "cr\xC3\xA9"
                                                     "dito",
                                                     "accredito",
                                                     "entrata",
                                                     "abono",
                                                     "in",
                                                     "deposit",
                                                     "money in",
                                                     "eingang",
                                                     "gutschrift",
                                                     "bijschrijving"};
    if (std::find(Out.begin(), Out.end(), word) != Out.end()) {
        return -1;
    }
    return std::find(In.begin(), In.end(), word) != In.end() ? 1 : 0;
}

namespace csvguess {

/// The column, other than the mapping's, whose values all say money out or in, with both there: a column of
/// single letters or of one word alone is more likely something else (a cleared mark, a type).
int directionByContent(const CsvTable& table, const CsvMapping& m)
{
    if (m.amountColumn < 0 || m.firstDataRecord >= static_cast<int>(table.records.size())) {
        return -1;
    }
    const std::size_t width = table.records[m.firstDataRecord].fields.size();
    for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        if (column == m.dateColumn || column == m.descriptionColumn || column == m.amountColumn) {
            continue;
        }
        bool out = false;
        bool in = false;
        bool other = false;
        for (const std::string& v : columnValues(table, m.firstDataRecord, column, 500)) {
            const int direction = directionOf(v);
            out = out || direction < 0;
            in = in || direction > 0;
            other = other || direction == 0;
        }
        if (out && in && !other) {
            return column;
        }
    }
    return -1;
}

} // namespace csvguess

} // namespace pursekin
