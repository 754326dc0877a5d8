// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pursekin {

// Text helpers that every part of the core reads alike. Case is ASCII case only, whatever the locale: field names,
// settings keys, criteria and sorts match "a" with "A", never "ä" with "Ä" (a UTF-8 or Windows-1252 byte above 127
// compares by value).

constexpr char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Appends `text` with its ASCII letters in lower case: what a sort does to lay every text of a column side by
/// side once, so that each comparison after that is a plain byte comparison.
inline void appendFoldedCase(std::string& out, std::string_view text)
{
    for (const char c : text) {
        out += lowerAscii(c);
    }
}

/// A copy of `text` with its ASCII letters in lower case, so that a literal compared with many values is folded
/// once.
std::string foldCase(std::string_view text);

/// ASCII letters compare without regard to case; other bytes by value (as unsigned).
int compareNoCase(std::string_view a, std::string_view b);

/// The name of a history step that adds transactions: "Import 2 Expenses and 1 Income", "Post Due 1 Income".
std::string addedTransactionsLabel(std::string_view verb, std::size_t expenses, std::size_t income);
bool equalNoCase(std::string_view a, std::string_view b);

/// Which characters count as blank. Each reader keeps the blanks its input has always had, since a value that
/// one of them took before must still read the same.
enum class Blanks
{
    Spaces,        ///< ' ' only: the whole numbers of a format file
    SpacesAndTabs, ///< ' ' and '\t': field values, and the names and values of a settings file
    Whitespace,    ///< ' ', '\t', '\r' and '\n': criteria and sort texts, which callers may write over lines
};

constexpr bool isBlank(char c, Blanks blanks)
{
    switch (blanks) {
    case Blanks::Spaces:
        return c == ' ';
    case Blanks::SpacesAndTabs:
        return c == ' ' || c == '\t';
    case Blanks::Whitespace:
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }
    return false;
}

/// `text` without the blanks at either end.
constexpr std::string_view trimBlanks(std::string_view text, Blanks blanks)
{
    while (!text.empty() && isBlank(text.front(), blanks)) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back(), blanks)) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace pursekin
