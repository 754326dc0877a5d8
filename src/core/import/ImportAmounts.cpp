// SPDX-License-Identifier: MIT
// Amounts as statements write them: signs, brackets and currency marks, and which character is the decimal mark.
#include "import/ImportText.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace pursekin {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<Money> parseStatementAmount(std::string_view text, char decimalMark)
{
    text = trimBlanks(text);
    bool negative = false;
    // Brackets mark a negative amount: "(12.50)" is read as -12.50.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = trimBlanks(text.substr(1, text.size() - 2));
    }
    // Takes a '+' or '-' from one end; a second minus after brackets or an earlier minus is left
    // in the text, and the digit loop below then refuses it.
    const auto takeSign = [&](bool front) {
        if (text.empty()) {
            return false;
        }
        const char c = front ? text.front() : text.back();
        if (c != '-' && c != '+') {
            return false;
        }
        if (c == '-') {
            if (negative) {
                return false;
            }
            negative = true;
        }
        text = trimBlanks(front ? text.substr(1) : text.substr(0, text.size() - 1));
        return true;
    };
    // Takes at most one currency mark, from the start or from the end.
    const auto takeCurrency = [&] {
        for (const std::string_view sign : {"$", "\xE2\x82\xAC", "\xC2\xA3"}) {
            if (text.starts_with(sign)) {
                text = trimBlanks(text.substr(sign.size()));
                return;
            }
            if (text.ends_with(sign)) {
                text = trimBlanks(text.substr(0, text.size() - sign.size()));
                return;
            }
        }
    };
    // A sign is taken before and after the currency mark, so both "-$5" and "$-5" read as -5; a
    // trailing sign as in "5-" is taken last.
    const bool leadingSign = takeSign(true);
    takeCurrency();
    if (!leadingSign) {
        takeSign(true);
    }
    takeSign(false);
    if (text.empty()) {
        return std::nullopt;
    }
    // The group mark is the other of '.' and ','; blanks, apostrophes and no-break spaces also
    // group thousands under either mark.
    const char groupMark = decimalMark == ',' ? '.' : ',';
    std::string digits;
    std::size_t decimals = 0;
    bool seenDecimal = false;
    int groupDigits = -1; // digits since the last group separator; -1 before any separator
    int leadingDigits = 0;
    std::string_view rest = text;
    // Digits are copied, the decimal mark becomes '.', and group marks are dropped: "1.234,56"
    // with ',' as the decimal mark becomes "1234.56".
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (isDigit(c)) {
            digits += c;
            if (seenDecimal) {
                ++decimals;
            } else if (groupDigits >= 0) {
                ++groupDigits;
            } else {
                ++leadingDigits;
            }
            continue;
        }
        if (c == decimalMark && !seenDecimal) {
            // The last group before the decimal mark must have exactly three digits: "12,34.5" is
            // refused.
            if (groupDigits >= 0 && groupDigits != 3) {
                return std::nullopt;
            }
            seenDecimal = true;
            digits += '.';
            continue;
        }
        const bool isGroup =
            c == groupMark || c == ' ' || c == '\'' || (c == '\xC2' && i + 1 < rest.size() && rest[i + 1] == '\xA0');
        if (isGroup && !seenDecimal) {
            // The first group mark needs one to three digits before it, every later one exactly
            // three since the last.
            if ((groupDigits < 0 && (leadingDigits == 0 || leadingDigits > 3)) ||
                (groupDigits >= 0 && groupDigits != 3)) {
                return std::nullopt;
            }
            groupDigits = 0;
            // A no-break space is two bytes: the second is skipped with it.
            if (c == '\xC2') {
                ++i;
            }
            continue;
        }
        return std::nullopt;
    }
    // Refuses a final group of other than three digits, more than four decimals, no digits at all,
    // or a lone decimal mark.
    if ((groupDigits >= 0 && groupDigits != 3) || decimals > 4 || digits.empty() || digits == "." ||
        (seenDecimal && decimals == 0 && leadingDigits == 0 && groupDigits < 0)) {
        return std::nullopt;
    }
    if (negative) {
        digits.insert(digits.begin(), '-');
    }
    return Money::parse(digits);
}

char guessDecimalMark(const std::vector<std::string>& texts)
{
    // Each text is tried with both marks; commaDecimals counts texts whose last comma, with no
    // point after it, is followed by one or two digits.
    int pointReads = 0;
    int commaReads = 0;
    int commaDecimals = 0;
    for (const std::string& text : texts) {
        if (trimBlanks(text).empty()) {
            continue;
        }
        pointReads += parseStatementAmount(text, '.') ? 1 : 0;
        commaReads += parseStatementAmount(text, ',') ? 1 : 0;
        const std::string_view t = trimBlanks(text);
        const std::size_t comma = t.rfind(',');
        // "12,50" fails with '.', since its group has two digits, but reads with ','. "1,234"
        // reads both ways and has three digits after the comma, so it does not count.
        if (comma != std::string_view::npos && t.find('.', comma) == std::string_view::npos) {
            std::size_t after = 0;
            for (std::size_t i = comma + 1; i < t.size() && isDigit(t[i]); ++i) {
                ++after;
            }
            commaDecimals += (after == 1 || after == 2) ? 1 : 0;
        }
    }
    // A tie goes to the comma only when some text looks like a comma with cents; otherwise the
    // point is the default, also when every text is blank.
    if (commaReads > pointReads || (commaReads == pointReads && commaDecimals > 0)) {
        return ',';
    }
    return '.';
}

} // namespace pursekin
