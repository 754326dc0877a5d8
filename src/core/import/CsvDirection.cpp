// SPDX-License-Identifier: MIT
#include "import/CsvGuess.h"

#include "import/ImportText.h"

#include <algorithm>
#include <iterator>

namespace pursekin {

// Returns -1 for a word meaning money out, 1 for money in and 0 otherwise. The value is trimmed,
// lower-cased and normalized, and must then equal a listed word as a whole.
int directionOf(std::string_view value)
{
    const std::string word = normalizeDescription(lowerUtf8(trimBlanks(value)));
    // Each language's pair: D/K and Debetas/Kreditas (Lithuanian), Debet/Kredit, Soll/Haben, Af/Bij, Gasto/Ingreso.
    static constexpr std::string_view Out[]{"-",
                                            "af",
                                            "d",
                                            "dr",
                                            "debit",
                                            "debet",
                                            "debetas",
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
                                            "gasto",
                                            "out",
                                            "withdrawal",
                                            "money out",
                                            "ausgang",
                                            "lastschrift",
                                            "afschrijving",
                                            "sa\xC3\xAD"
                                            "da",
                                            "saida"};
    // Escaped bytes are closed off as separate adjacent literals, so the letter that follows is
    // not read as part of the hex escape.
    static constexpr std::string_view In[]{"+",
                                           "bij",
                                           "c",
                                           "cr",
                                           "credit",
                                           "k",
                                           "kredit",
                                           "kreditas",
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
                                           "ingreso",
                                           "in",
                                           "deposit",
                                           "money in",
                                           "eingang",
                                           "gutschrift",
                                           "bijschrijving",
                                           "entrada"};
    // Out is searched first, so a word placed in both lists would count as money out.
    if (std::find(std::begin(Out), std::end(Out), word) != std::end(Out)) {
        return -1;
    }
    return std::find(std::begin(In), std::end(In), word) != std::end(In) ? 1 : 0;
}

// The mapping's own words for out and in are normalized the same way and win over the built-in
// lists. An empty chosen word never matches, so with neither set the result is that of the free
// function.
int CsvMapping::directionOf(std::string_view value) const
{
    const std::string word = normalizeDescription(lowerUtf8(trimBlanks(value)));
    const auto is = [&](const std::string& chosen) {
        return !chosen.empty() && normalizeDescription(lowerUtf8(trimBlanks(chosen))) == word;
    };
    if (is(moneyOutValue)) {
        return -1;
    }
    if (is(moneyInValue)) {
        return 1;
    }
    return pursekin::directionOf(value);
}

namespace csvguess {

/// The column, other than the mapping's, whose values all say money out or in, with both there: a column of
/// single letters or of one word alone is more likely something else (a cleared mark, a type).
int directionByContent(const CsvTable& table, const CsvMapping& m)
{
    // -1 means no direction column. None is sought before an amount column is known, or when the
    // first data record lies past the end.
    if (m.amountColumn < 0 || m.firstDataRecord >= static_cast<int>(table.records.size())) {
        return -1;
    }
    // The width of the first data record bounds the scan, as it does in guessFromContent.
    const std::size_t width = table.records[m.firstDataRecord].fields.size();
    for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        if (column == m.dateColumn || column == m.descriptionColumn || column == m.amountColumn) {
            continue;
        }
        bool out = false;
        bool in = false;
        bool other = false;
        // Up to 500 non-empty values decide. A column qualifies only with at least one out word,
        // one in word and no unknown word: D, K, D qualifies, while D, D and D, K, X do not. The
        // leftmost such column is returned.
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
