// SPDX-License-Identifier: MIT
#include "import/CsvMapping.h"

#include <array>
#include <charconv>

namespace pursekin {

namespace {

/// A value as one word of the mapping's text: every byte but printable ASCII (blanks and letters beyond ASCII
/// among them, which the settings file's code page may not hold) and '%' written as %XX.
std::string encodeWord(std::string_view value)
{
    // Upper-case digits; decodeWord reads either case, since std::from_chars in base 16 takes
    // both.
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        // Blanks, control bytes, DEL and each byte of a multibyte UTF-8 letter are escaped, so a
        // word never holds a blank that would split the text: "Af Bij" becomes "Af%20Bij", and "é"
        // (bytes C3 A9) becomes "%C3%A9".
        if (c <= 0x20 || c >= 0x7F || c == '%') {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

// The reverse of encodeWord: any byte but '%' is copied as it is, and a '%' must be followed by
// two hex digits or the whole word is refused.
std::optional<std::string> decodeWord(std::string_view word)
{
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        unsigned value = 0;
        // This keeps both digits inside the word: for "a%4", i is 1 and i + 2 is 3, the size, so
        // the word is refused instead of read past its end. Requiring ptr to land after the second
        // digit refuses "%4z".
        if (i + 2 >= word.size() ||
            std::from_chars(word.data() + i + 1, word.data() + i + 3, value, 16).ptr != word.data() + i + 3) {
            return std::nullopt;
        }
        // Two hex digits give at most 0xFF, so the value fits one byte.
        out += static_cast<char>(value);
        // Together with the loop's ++i, this steps over the '%' and both digits.
        i += 2;
    }
    return out;
}

/// The words after the flags: the direction column's number, then "o:" and "i:" with the values that mean money
/// out and in, and "f:" with the second description column. False for anything else.
bool readTail(std::string_view tail, CsvMapping& m)
{
    // A bare number is accepted only as the first word. The prefixed words may come in any order,
    // and a repeated one overwrites the earlier.
    bool first = true;
    while (!tail.empty()) {
        // Splitting at single blanks means two blanks in a row give an empty word, which falls to
        // the number branch and fails.
        const std::size_t blank = tail.find(' ');
        const std::string_view word = tail.substr(0, blank);
        tail = blank == std::string_view::npos ? std::string_view() : tail.substr(blank + 1);
        const bool out = word.starts_with("o:");
        if (word.starts_with("f:")) {
            int& column = m.descriptionFallbackColumn;
            const auto [end, ec] = std::from_chars(word.data() + 2, word.data() + word.size(), column);
            // The whole word after "f:" must be digits, within the same 0..100000 range as the
            // direction column.
            if (ec != std::errc{} || end != word.data() + word.size() || column < 0 || column > 100000) {
                return false;
            }
        } else if (out || word.starts_with("i:")) {
            const auto value = decodeWord(word.substr(2));
            if (!value) {
                return false;
            }
            (out ? m.moneyOutValue : m.moneyInValue) = *value;
        } else {
            const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), m.directionColumn);
            if (!first || ec != std::errc{} || end != word.data() + word.size() || m.directionColumn < 0 ||
                m.directionColumn > 100000) {
                return false;
            }
        }
        first = false;
    }
    return true;
}

} // namespace

std::string mappingToText(const CsvMapping& m)
{
    const char order = m.dateOrder == DateOrder::MonthDayYear   ? 'M'
                       : m.dateOrder == DateOrder::DayMonthYear ? 'D'
                                                                : 'Y';
    // The delimiter is written as its byte value, so a tab is never written as a raw blank: ','
    // becomes 44.
    const int delimiter = static_cast<unsigned char>(m.delimiter);
    std::string text;
    for (const int v : {delimiter, m.headerRecord, m.firstDataRecord, m.dateColumn, m.descriptionColumn, m.amountColumn,
                        m.debitColumn, m.creditColumn}) {
        text += std::to_string(v) + ' ';
    }
    // The core after the eight numbers is always five characters. A default mapping gives "44 -1 0
    // -1 -1 -1 -1 -1 M . 0", and mappingFromText relies on that fixed width.
    text += std::string(1, order) + ' ' + m.decimalMark + ' ' + (m.invertSign ? '1' : '0');
    if (m.directionColumn >= 0) {
        text += ' ' + std::to_string(m.directionColumn);
    }
    if (!m.moneyOutValue.empty()) {
        text += " o:" + encodeWord(m.moneyOutValue);
    }
    if (!m.moneyInValue.empty()) {
        text += " i:" + encodeWord(m.moneyInValue);
    }
    if (m.descriptionFallbackColumn >= 0) {
        text += " f:" + std::to_string(m.descriptionFallbackColumn);
    }
    return text;
}

std::optional<CsvMapping> mappingFromText(std::string_view text)
{
    std::array<int, 8> v{};
    std::size_t i = 0;
    const auto number = [&](int& out) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        // std::from_chars accepts a leading '-', so -1 is read. It stops at the blank after the
        // digits, where the next call resumes.
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), out);
        if (ec != std::errc{}) {
            return false;
        }
        i = static_cast<std::size_t>(end - text.data());
        return true;
    };
    for (int& value : v) {
        // Every number must lie from -1 (none) to 100000. The delimiter's byte is checked against
        // the four known delimiters further down.
        if (!number(value) || value < -1 || value > 100000) {
            return std::nullopt;
        }
    }
    std::string_view rest = trimBlanks(text.substr(i));
    CsvMapping m;
    // Anything beyond the five-character core must start with a blank at index 5, followed by the
    // tail that readTail parses.
    if (rest.size() > 5) {
        // The direction column and the user's values for it, written after the flags when there are some.
        if (rest[5] != ' ' || !readTail(rest.substr(6), m)) {
            return std::nullopt;
        }
        rest = rest.substr(0, 5);
    }
    // Index 1 and index 3 are blanks, index 2 is the decimal mark and index 4 is the sign flag.
    if (rest.size() != 5 || rest[1] != ' ' || rest[3] != ' ' || (rest[2] != '.' && rest[2] != ',') ||
        (rest[4] != '0' && rest[4] != '1') ||
        std::string_view(",;\t|").find(static_cast<char>(v[0])) == std::string_view::npos) {
        return std::nullopt;
    }
    m.delimiter = static_cast<char>(v[0]);
    m.headerRecord = v[1];
    m.firstDataRecord = v[2];
    m.dateColumn = v[3];
    m.descriptionColumn = v[4];
    m.amountColumn = v[5];
    m.debitColumn = v[6];
    m.creditColumn = v[7];
    // Any order letter other than M, D or Y refuses the whole text.
    switch (rest[0]) {
    case 'M':
        m.dateOrder = DateOrder::MonthDayYear;
        break;
    case 'D':
        m.dateOrder = DateOrder::DayMonthYear;
        break;
    case 'Y':
        m.dateOrder = DateOrder::YearMonthDay;
        break;
    default:
        return std::nullopt;
    }
    m.decimalMark = rest[2];
    m.invertSign = rest[4] == '1';
    return m;
}

} // namespace pursekin
