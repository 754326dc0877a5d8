// SPDX-License-Identifier: MIT
#include "import/CsvMapping.h"

#include <array>
#include <charconv>

namespace pursekin {

std::string mappingToText(const CsvMapping& m)
{
    const char order = m.dateOrder == DateOrder::MonthDayYear   ? 'M'
                       : m.dateOrder == DateOrder::DayMonthYear ? 'D'
                                                                : 'Y';
    const int delimiter = static_cast<unsigned char>(m.delimiter);
    std::string text;
    for (const int v : {delimiter, m.headerRecord, m.firstDataRecord, m.dateColumn, m.descriptionColumn, m.amountColumn,
                        m.debitColumn, m.creditColumn}) {
        text += std::to_string(v) + ' ';
    }
    text += std::string(1, order) + ' ' + m.decimalMark + ' ' + (m.invertSign ? '1' : '0');
    if (m.directionColumn >= 0) {
        text += ' ' + std::to_string(m.directionColumn);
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
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), out);
        if (ec != std::errc{}) {
            return false;
        }
        i = static_cast<std::size_t>(end - text.data());
        return true;
    };
    for (int& value : v) {
        if (!number(value) || value < -1 || value > 100000) {
            return std::nullopt;
        }
    }
    std::string_view rest = trimBlanks(text.substr(i));
    int direction = -1;
    if (rest.size() > 5) {
        // The direction column, written after the flags when there is one.
        const auto [end, ec] = std::from_chars(rest.data() + 6, rest.data() + rest.size(), direction);
        if (rest[5] != ' ' || ec != std::errc{} || end != rest.data() + rest.size() || direction < 0 ||
            direction > 100000) {
            return std::nullopt;
        }
        rest = rest.substr(0, 5);
    }
    if (rest.size() != 5 || rest[1] != ' ' || rest[3] != ' ' || (rest[2] != '.' && rest[2] != ',') ||
        (rest[4] != '0' && rest[4] != '1') ||
        std::string_view(",;\t|").find(static_cast<char>(v[0])) == std::string_view::npos) {
        return std::nullopt;
    }
    CsvMapping m;
    m.delimiter = static_cast<char>(v[0]);
    m.headerRecord = v[1];
    m.firstDataRecord = v[2];
    m.dateColumn = v[3];
    m.descriptionColumn = v[4];
    m.amountColumn = v[5];
    m.debitColumn = v[6];
    m.creditColumn = v[7];
    m.directionColumn = direction;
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
