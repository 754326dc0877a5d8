// SPDX-License-Identifier: MIT
#include "import/ImportText.h"

#include "common/Cp1252.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

namespace pursekin {

// Walks the text one sequence at a time: the lead byte gives the number of continuation bytes and
// the smallest value that length may encode. For example, bytes C3 A9 give extra 1 and cp = (0x03
// << 6) | 0x29 = 0xE9, which is at least 0x80 and passes. C0 80 gives 0 and fails as overlong.
// Values above 0x10FFFF and the surrogate range also fail, as do continuation bytes that stand
// alone.
bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // Every continuation byte must lie inside the text, so a sequence cut off at the end fails
        // instead of reading past the end.
        if (i + extra >= bytes.size()) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string decodeStatementText(std::string_view bytes)
{
    // The three leading bytes are dropped before the check, so they neither count as text nor
    // reach the conversion.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    // A Windows-1252 file with any letter above 127 is almost never valid UTF-8 by chance, so validity decides.
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return cp1252ToUtf8(bytes);
}

// Returns a view into the caller's text, so the result must not outlive that text.
std::string_view trimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Each control byte below 0x20, each 0x7F and each two-byte C2 80…C2 9F sequence becomes one
// space; runs of blanks are not collapsed, only the ends are trimmed.
std::string withoutControlCharacters(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
            out += ' ';
            // Skips the second byte of a two-byte control sequence, so one space stands for both
            // bytes.
            i += c1 ? 1 : 0;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The trimmed view points into `out`, so it is copied before `out` goes away.
    return std::string(trimBlanks(out));
}

// Counts characters by their lead bytes. When a character past `limit` starts, the text kept so
// far gets a marker and the rest is dropped. With limit 3, "abcd" becomes "abc" plus the marker,
// and "abc" comes back whole. Bytes below 0x20 become spaces.
std::string shortenForMessage(std::string_view text, std::size_t limit)
{
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) {
            if (chars == limit) {
                return out + "\xE2\x80\xA6";
            }
            ++chars;
        }
        out += (c < 0x20) ? ' ' : text[i];
    }
    return out;
}

// Builds the key that descriptions are compared by: "  Coffee\t\tSHOP " becomes "coffee shop".
// Inner runs of blanks become one space. Only ASCII capitals are lowered.
std::string normalizeDescription(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const char ch : trimBlanks(text)) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\xA0') {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank) {
            out += ' ';
            pendingBlank = false;
        }
        out += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return out;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Splits "03/15/2025" into its three numbers and the digit count of each; false for anything else.
bool threeNumbers(std::string_view text, std::array<int, 3>& value, std::array<int, 3>& digits, bool& apostropheYear)
{
    apostropheYear = false;
    text = trimBlanks(text);
    // A time of day after the date ("2025-03-15 10:22", "2025-03-15T10:22:00") is not part of the day.
    if (const std::size_t t = text.find_first_of("T "); t != std::string_view::npos && t >= 6) {
        const std::string_view rest = trimBlanks(text.substr(t + 1));
        if (!rest.empty() && isDigit(rest.front()) && rest.find(':') != std::string_view::npos) {
            text = trimBlanks(text.substr(0, t));
        }
    }
    std::size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        while (part > 0 && i < text.size() && text[i] == ' ') {
            ++i;
        }
        if (part > 0) {
            if (i >= text.size() || (text[i] != '/' && text[i] != '-' && text[i] != '.' && text[i] != '\'')) {
                // A part may also be separated by spaces alone, as in "15 03 2025": a missing
                // separator is accepted only when the character before it is a space.
                if (!(i > 0 && text[i - 1] == ' ')) {
                    return false;
                }
            } else {
                // Marks an apostrophe only when it stands before the third number, as in
                // "03/15'25".
                apostropheYear = part == 2 && text[i] == '\'';
                ++i;
            }
            while (i < text.size() && text[i] == ' ') {
                ++i;
            }
        } else {
            while (i < text.size() && text[i] == ' ') {
                ++i;
            }
        }
        const std::size_t start = i;
        // A part keeps at most four digits; a fifth digit is left over and then fails the next
        // separator or the end test.
        while (i < text.size() && isDigit(text[i]) && i - start < 4) {
            ++i;
        }
        if (i == start) {
            return false;
        }
        digits[part] = static_cast<int>(i - start);
        std::from_chars(text.data() + start, text.data() + i, value[part]);
    }
    // A trailing '.' after a day-first date ("15.03.2025.") is a common spelling; anything else is not a date.
    return i == text.size() || (i + 1 == text.size() && text[i] == '.');
}

int fullYear(int year, int digits)
{
    // Two-digit years pivot at 70: 69 reads as 2069 and 70 as 1970.
    if (digits == 2) {
        return year < 70 ? 2000 + year : 1900 + year;
    }
    return year;
}

std::optional<Date> dateOf(int year, int month, int day)
{
    // Out-of-range parts are refused before Date::fromYmd is called; a year below 100 catches
    // four-digit forms such as "0025". Any invalid_argument the constructor throws also becomes
    // nothing.
    if (year < 100 || month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    try {
        return Date::fromYmd(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

bool isLetter(char c)
{
    // Any byte of 0x80 or above counts, so a multibyte UTF-8 character stays inside the word
    // around it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

struct MonthNames
{
    unsigned month;
    std::initializer_list<std::string_view> names;
};

// Full names in English, German, French, Spanish, Italian, Dutch and Portuguese, with the spellings banks use
// when their export has no accents; abbreviations are read as prefixes of these.
const std::array<MonthNames, 12> Months{{
    {1, {"january", "januar", "j\xC3\xA4nner", "janvier", "enero", "gennaio", "januari", "janeiro"}},
    {2, {"february", "februar", "f\xC3\xA9vrier", "fevrier", "febrero", "febbraio", "februari", "fevereiro"}},
    {3, {"march", "m\xC3\xA4rz", "maerz", "mrz", "mars", "marzo", "maart", "mar\xC3\xA7o", "marco"}},
    {4, {"april", "avril", "abril", "aprile"}},
    {5, {"may", "mai", "mayo", "maggio", "mei", "maio"}},
    {6, {"june", "juni", "juin", "junio", "giugno", "junho"}},
    {7, {"july", "juli", "juillet", "julio", "luglio", "julho"}},
    {8, {"august", "ao\xC3\xBBt", "aout", "agosto", "augustus"}},
    {9, {"september", "septembre", "septiembre", "setiembre", "settembre", "setembro"}},
    {10, {"october", "oktober", "octobre", "octubre", "ottobre", "outubro"}},
    {11, {"november", "novembre", "noviembre", "novembro"}},
    {12,
     {"december", "dezember",
      "d\xC3\xA9"
      "cembre",
      "decembre", "diciembre", "dicembre", "dezembro"}},
}};

/// A date that names its month: day month year, month day year or year month day, with any separators.
std::optional<Date> namedMonthDate(std::string_view text)
{
    // Accepts exactly two numbers and one month word, in any order that fits a date. `tokens`
    // records the month's position: month first means day then year ("March 15, 2025"); month
    // second after a number of one or two digits means day month year ("15 Mar 2025"); month
    // second after a four-digit year means year month day ("2025 Mar 15"). The words "de" and
    // "del" are skipped, so "15 de marzo de 2025" reads as well.
    unsigned month = 0;
    int monthAt = -1;
    std::array<int, 2> numbers{};
    std::array<int, 2> digits{};
    int count = 0;
    int tokens = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isDigit(c)) {
            const std::size_t start = i;
            while (i < text.size() && isDigit(text[i])) {
                ++i;
            }
            if (i < text.size() && text[i] == ':') {
                // Anything from the time of day on is ignored, and only the numbers before it
                // count.
                break; // a time of day
            }
            if (count == 2 || i - start > 4) {
                return std::nullopt;
            }
            std::from_chars(text.data() + start, text.data() + i, numbers[count]);
            digits[count++] = static_cast<int>(i - start);
            ++tokens;
            // "4th", "1st": the ordinal's letters belong to the number.
            if (i + 1 < text.size() && isLetter(text[i]) && isLetter(text[i + 1]) &&
                (i + 2 >= text.size() || !isLetter(text[i + 2]))) {
                const std::string suffix = lowerUtf8(text.substr(i, 2));
                if (suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th") {
                    i += 2;
                }
            }
            continue;
        }
        if (isLetter(c)) {
            const std::size_t start = i;
            while (i < text.size() && isLetter(text[i])) {
                ++i;
            }
            const std::string word = lowerUtf8(text.substr(start, i - start));
            if (word == "de" || word == "del") {
                continue;
            }
            const unsigned m = monthFromName(word);
            // An unknown word or a second month word means the text is not a date.
            if (m == 0 || month != 0) {
                return std::nullopt;
            }
            month = m;
            monthAt = tokens++;
            continue;
        }
        if (c != ' ' && c != '.' && c != ',' && c != '-' && c != '/' && c != '\t') {
            return std::nullopt;
        }
        ++i;
    }
    if (month == 0 || count != 2) {
        return std::nullopt;
    }
    int day = 0;
    int year = 0;
    int yearDigits = 0;
    // For "Mar 4th, 2025" the month is token 0 and the numbers are 4 and 2025, with 1 and 4
    // digits, so the day is 4 and the year is 2025.
    if (monthAt == 0 || (monthAt == 1 && digits[0] <= 2)) {
        day = numbers[0], year = numbers[1], yearDigits = digits[1];
        if (digits[0] > 2) {
            return std::nullopt;
        }
    } else if (monthAt == 1) {
        year = numbers[0], day = numbers[1], yearDigits = digits[0];
        // Year first needs a four-digit year, so "25 Mar 15" is never read as year 2025.
        if (digits[1] > 2 || yearDigits != 4) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    if (yearDigits != 2 && yearDigits != 4) {
        return std::nullopt;
    }
    return dateOf(fullYear(year, yearDigits), static_cast<int>(month), day);
}

} // namespace

// Lowers ASCII capitals, the Latin-1 capitals of C3 80…C3 9E (all but 0x97, by adding 0x20 to the
// second byte) and paired Latin Extended-A letters. Each change keeps the byte count, so the
// output is as long as the input.
std::string lowerUtf8(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) {
                out[i + 1] = static_cast<char>(next + 0x20);
            }
            // The second byte of the pair is already handled, so it is stepped over rather than
            // looked at again.
            ++i;
        } else if ((c == 0xC4 || c == 0xC5) && i + 1 < out.size()) {
            // Latin Extended-A (Central European and Baltic letters: Č, Ė, Ł, Š, Ž): each capital is followed by
            // its small letter, the capitals on even code points in two runs and on odd ones in the two between.
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(out[i + 1]) & 0x3Fu);
            const bool evenRun = (cp <= 0x137 && cp != 0x130) || (cp >= 0x14A && cp <= 0x177);
            const bool oddRun = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
            // For example, cp 0x10C is even and in the first run, so it becomes 0x10D and is
            // written back as 0xC0 | 4 = C4 and 0x80 | 0x0D = 8D.
            if ((evenRun && cp % 2 == 0) || (oddRun && cp % 2 == 1)) {
                out[i] = static_cast<char>(0xC0 | ((cp + 1) >> 6));
                out[i + 1] = static_cast<char>(0x80 | ((cp + 1) & 0x3F));
            }
            ++i;
        }
    }
    return out;
}

// Trailing dots are dropped and the word is lowered. It must then be a prefix of names of one
// month only and be at least three letters long: "sept." gives 9, "mar" gives 3 (every match is
// March), "ju" gives 0 as too short.
unsigned monthFromName(std::string_view word)
{
    while (!word.empty() && word.back() == '.') {
        word.remove_suffix(1);
    }
    const std::string w = lowerUtf8(word);
    if (w.size() < 3) {
        return 0;
    }
    unsigned found = 0;
    for (const MonthNames& m : Months) {
        for (const std::string_view name : m.names) {
            if (name.starts_with(w)) {
                if (found != 0 && found != m.month) {
                    return 0; // "jui" could be juin or juillet
                }
                found = m.month;
            }
        }
    }
    return found;
}

std::optional<Date> parseStatementDate(std::string_view text, DateOrder order)
{
    const std::string_view compact = trimBlanks(text);
    // An eight-digit run is taken only in year-first order with a year from 1900 to 2099:
    // "20250203" gives 3 February 2025 there and nothing in any other order.
    if (compact.size() == 8 && std::all_of(compact.begin(), compact.end(), isDigit)) {
        // 20250203, as Dutch and some German banks write it: year first or nothing, and only this century's
        // neighbours, so that a reference number is not taken for a date.
        const auto number = [&](std::size_t at, std::size_t n) {
            int value = 0;
            for (std::size_t k = at; k < at + n; ++k) {
                value = value * 10 + (compact[k] - '0');
            }
            return value;
        };
        const int year = number(0, 4);
        if (order != DateOrder::YearMonthDay || year < 1900 || year > 2099) {
            return std::nullopt;
        }
        return dateOf(year, number(4, 2), number(6, 2));
    }
    std::array<int, 3> v{};
    std::array<int, 3> d{};
    bool apostropheYear = false;
    if (!threeNumbers(text, v, d, apostropheYear)) {
        // The named-month reading is tried only when the text holds a letter; pure digits and
        // separators that failed above are no date.
        if (std::any_of(text.begin(), text.end(), isLetter)) {
            return namedMonthDate(trimBlanks(text));
        }
        return std::nullopt;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    int yearDigits = 0;
    switch (order) {
    case DateOrder::MonthDayYear:
        month = v[0], day = v[1], year = v[2], yearDigits = d[2];
        break;
    case DateOrder::DayMonthYear:
        day = v[0], month = v[1], year = v[2], yearDigits = d[2];
        break;
    case DateOrder::YearMonthDay:
        year = v[0], month = v[1], day = v[2], yearDigits = d[0];
        break;
    }
    // An apostrophe year is always 20xx, not subject to the 70 pivot: "03/15'25" in month-first
    // order gives 15 March 2025. Day and month may have at most two digits here.
    if (apostropheYear && order != DateOrder::YearMonthDay && yearDigits <= 2) {
        if (d[0] > 2 || d[1] > 2) {
            return std::nullopt;
        }
        return dateOf(2000 + year, month, day);
    }
    // The year has two or four digits and day and month at most two; year first also needs four
    // year digits. For example, "2025-3-15" passes in year-first order.
    if ((yearDigits != 2 && yearDigits != 4) || (order != DateOrder::YearMonthDay && (d[0] > 2 || d[1] > 2)) ||
        (order == DateOrder::YearMonthDay && (yearDigits != 4 || d[1] > 2 || d[2] > 2))) {
        return std::nullopt;
    }
    return dateOf(fullYear(year, yearDigits), month, day);
}

// Tries each order over every text and keeps only orders that read all of them. If one order or
// none is left, that is the answer with no doubt. Otherwise dotted texts without slashes choose
// day first, then an order whose dates run in one direction and are not all equal, if it is the
// only one. Failing that, the first order left is returned with the doubt flag set. "01/02/2025"
// with "05/02/2025" rise both as January-to-May and as 1-to-5 February, so the result is month
// first with the flag set.
DateOrderGuess decideDateOrder(const std::vector<std::string>& texts, bool dayFirstHint)
{
    std::vector<DateOrder> orders{DateOrder::MonthDayYear, DateOrder::DayMonthYear, DateOrder::YearMonthDay};
    if (dayFirstHint) {
        std::swap(orders[0], orders[1]);
    }
    std::vector<DateOrder> reading;
    std::vector<std::vector<Date>> read;
    for (const DateOrder order : orders) {
        std::vector<Date> dates;
        dates.reserve(texts.size());
        for (const std::string& text : texts) {
            const auto date = parseStatementDate(text, order);
            if (!date) {
                break;
            }
            dates.push_back(*date);
        }
        // An empty list never counts as read, so it yields no order.
        if (!texts.empty() && dates.size() == texts.size()) {
            // Dates that name their month read alike in every order: nothing to choose between.
            if (read.empty() || dates != read.front()) {
                reading.push_back(order);
                read.push_back(std::move(dates));
            }
        }
    }
    if (reading.size() <= 1) {
        return {reading.empty() ? std::nullopt : std::optional<DateOrder>(reading.front()), false};
    }
    const bool dotted = std::all_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find('.') != std::string::npos && t.find('/') == std::string::npos;
    });
    const auto dayFirst = std::find(reading.begin(), reading.end(), DateOrder::DayMonthYear);
    if (dotted && dayFirst != reading.end()) {
        return {DateOrder::DayMonthYear, false};
    }
    std::vector<DateOrder> inSequence;
    for (std::size_t k = 0; k < reading.size(); ++k) {
        const std::vector<Date>& dates = read[k];
        const bool rising = std::is_sorted(dates.begin(), dates.end());
        const bool falling = std::is_sorted(dates.rbegin(), dates.rend());
        if ((rising || falling) && dates.front() != dates.back()) {
            inSequence.push_back(reading[k]);
        }
    }
    if (inSequence.size() == 1) {
        return {inSequence.front(), false};
    }
    return {reading.front(), true};
}

std::optional<Date> parseTypedDate(std::string_view text)
{
    text = trimBlanks(text);
    // "15.03.2025" is tried day first and "03/15/2025" month first. "2025-03-15" fails month
    // first, since its four-digit first part is too wide for a month, and then reads year first.
    const bool dotted = text.find('.') != std::string_view::npos && text.find('/') == std::string_view::npos;
    if (auto date = parseStatementDate(text, dotted ? DateOrder::DayMonthYear : DateOrder::MonthDayYear)) {
        return date;
    }
    return parseStatementDate(text, DateOrder::YearMonthDay);
}

std::optional<Money> parseTypedAmount(std::string_view text)
{
    text = trimBlanks(text);
    // The second argument is ',' only when the text has a comma and no dot, as in "12,50";
    // "1,234.50" and "12.50" get '.'.
    return parseStatementAmount(
        text, text.find('.') == std::string_view::npos && text.find(',') != std::string_view::npos ? ',' : '.');
}

std::optional<DateOrder> guessDateOrder(const std::vector<std::string>& texts, bool dayFirstHint)
{
    return decideDateOrder(texts, dayFirstHint).order;
}

// Lowers the text and keeps only letters and bytes of 0x80 and above. Digits, spaces, punctuation
// and the two-byte no-break space are dropped, so "Main-St. 24" becomes "mainst".
std::string letterKey(std::string_view text)
{
    const std::string lower = lowerUtf8(text);
    std::string out;
    out.reserve(lower.size());
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const char c = lower[i];
        if (c == '\xC2' && i + 1 < lower.size() && lower[i + 1] == '\xA0') {
            ++i; // a no-break space
        } else if (isLetter(c)) {
            out += c;
        }
    }
    return out;
}

// Counts characters by lead bytes. When there are more than `limit`, it cuts at the limit and, if
// that falls inside a word, moves back to the last space found at or past half the limit. Trailing
// space, comma, semicolon, colon, dash and slash are then removed. With limit 10, "Coffee shop
// downtown" would cut at "p", falls back to the space at 6 and gives "Coffee".
std::string shortenAtWord(std::string_view text, std::size_t limit)
{
    std::size_t chars = 0;
    std::size_t cut = text.size();
    std::size_t lastBlank = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            continue;
        }
        // The test comes before counting, so the character at position `limit` is the first one
        // dropped, and text of exactly `limit` characters comes back whole.
        if (chars == limit) {
            cut = i;
            break;
        }
        // Only blanks from half the limit on are used, so a long first word is cut mid-word rather
        // than leaving almost nothing.
        if (text[i] == ' ' && chars >= limit / 2) {
            lastBlank = i;
        }
        ++chars;
    }
    if (cut == text.size()) {
        return std::string(text);
    }
    if (text[cut] != ' ' && lastBlank != std::string_view::npos) {
        cut = lastBlank;
    }
    std::string_view kept = text.substr(0, cut);
    while (!kept.empty() && std::string_view(" ,;:-/").find(kept.back()) != std::string_view::npos) {
        kept.remove_suffix(1);
    }
    return std::string(kept);
}

} // namespace pursekin
