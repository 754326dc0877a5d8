// SPDX-License-Identifier: MIT
#include "Date.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace pursekin {

Date Date::fromYmd(int year, unsigned month, unsigned day)
{
    // std::chrono builds the date without checking it; ok() then rejects a month outside 1 to 12
    // or a day the month lacks, such as 2/30/2004, before it becomes a day count.
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    if (!ymd.ok()) {
        throw std::invalid_argument("There is no day " + std::to_string(month) + "/" + std::to_string(day) + "/" +
                                    std::to_string(year) + ".");
    }
    // sys_days counts days from 1970-01-01, and that count becomes the stored serial.
    return Date(std::chrono::sys_days{ymd});
}

std::optional<Date> Date::parse(std::string_view text)
{
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    while (n > i && text[n - 1] == ' ') {
        --n;
    }
    // Reads one digit run into out and advances the shared index i. It fails when the run is
    // shorter than minDigits or a digit still follows after maxDigits, so "123/1/2004" fails at
    // the month.
    auto number = [&](std::size_t minDigits, std::size_t maxDigits, unsigned& out) {
        std::size_t start = i;
        out = 0;
        while (i < n && i - start < maxDigits && text[i] >= '0' && text[i] <= '9') {
            out = out * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
        }
        const std::size_t len = i - start;
        return len >= minDigits && len <= maxDigits && !(i < n && text[i] >= '0' && text[i] <= '9');
    };
    unsigned m, d, y;
    // Each separator test checks i < n before reading, so text cut short after a number, as
    // "3/15", fails instead of reading past the trimmed end.
    if (!number(1, 2, m) || i >= n || text[i++] != '/' || !number(1, 2, d) || i >= n || text[i++] != '/' ||
        !number(4, 4, y) || i != n) {
        return std::nullopt;
    }
    // Four digits still allow leading zeros, so "1/1/0099" reads year 99 and is refused here.
    if (y < 100) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year{static_cast<int>(y)}, std::chrono::month{m},
                                          std::chrono::day{d}};
    if (!ymd.ok()) {
        return std::nullopt;
    }
    return Date(std::chrono::sys_days{ymd});
}

int Date::year() const
{
    return static_cast<int>(ymd().year());
}
unsigned Date::month() const
{
    return static_cast<unsigned>(ymd().month());
}
unsigned Date::day() const
{
    return static_cast<unsigned>(ymd().day());
}

std::string Date::toText() const
{
    char text[MaxTextLength];
    return std::string(text, toChars(text));
}

char* Date::toChars(char* first) const
{
    const auto d = ymd();
    char* const last = first + MaxTextLength;
    char* p = std::to_chars(first, last, static_cast<unsigned>(d.month())).ptr;
    *p++ = '/';
    p = std::to_chars(p, last, static_cast<unsigned>(d.day())).ptr;
    *p++ = '/';
    // The year keeps four digits: parse takes no other, and a table saved with "1/1/100" would not load again.
    const int year = static_cast<int>(d.year());
    // Pads one zero for each power of ten still above the year: year 150 passes the 1000 test but
    // not the 100 test, giving "0150".
    for (int below = 1000; year >= 0 && year < below && below > 1; below /= 10) {
        *p++ = '0';
    }
    return std::to_chars(p, last, year).ptr;
}

std::string Date::format() const
{
    const auto d = ymd();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()),
                  static_cast<int>(d.year()));
    return buf;
}

} // namespace pursekin
