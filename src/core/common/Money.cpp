// SPDX-License-Identifier: MIT
#include "Money.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace pursekin {

namespace {

std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    // __builtin_add_overflow stores the wrapped sum in r and reports whether it wrapped, so the
    // error is raised before any wrong value escapes.
    if (__builtin_add_overflow(a, b, &r)) {
        throw std::overflow_error("The amount is beyond the range of money values.");
    }
    return r;
}

// Digits of |raw| split into whole units and ten-thousandths, without overflow for INT64_MIN.
void splitAbs(std::int64_t raw, std::uint64_t& units, std::uint64_t& frac)
{
    // Negating in unsigned arithmetic gives 2^63 for INT64_MIN, whose negation as int64_t would
    // overflow.
    const std::uint64_t mag = raw < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(raw) : std::uint64_t(raw);
    units = mag / Money::Scale;
    frac = mag % Money::Scale;
}

} // namespace

Money Money::fromUnits(std::int64_t units)
{
    std::int64_t r;
    // Raw is units times 10000, so a count of units whose product leaves 64 bits throws instead of
    // wrapping.
    if (__builtin_mul_overflow(units, Scale, &r)) {
        throw std::overflow_error("The amount is beyond the range of money values.");
    }
    return fromRaw(r);
}

std::optional<Money> Money::parse(std::string_view text)
{
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    while (n > i && text[n - 1] == ' ') {
        --n;
    }
    bool negative = false;
    // One sign may come before the dollar sign; a missing sign means positive.
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i < n && text[i] == '$') {
        ++i;
    }
    if (i < n && !negative && text[i] == '-') { // "$-5" is not accepted; "-$5" is
        return std::nullopt;
    }
    // Whole part: digits, optionally grouped by commas in threes.
    unsigned __int128 whole = 0;
    std::size_t digits = 0, groupLen = 0;
    bool grouped = false;
    // A bound of 2^63 on the whole part stops the digit loop long before whole * Scale could wrap
    // 128 bits; the exact range check comes after rounding.
    const unsigned __int128 limit = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + 1;
    for (; i < n && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ','); ++i) {
        if (text[i] == ',') {
            // A comma needs digits before it, every group after a comma must have exactly three
            // digits, and the leading group at most three, so "1234,567" and ",5" are refused.
            if (digits == 0 || (grouped && groupLen != 3) || (!grouped && groupLen > 3)) {
                return std::nullopt;
            }
            grouped = true;
            groupLen = 0;
            continue;
        }
        whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
        if (whole > limit) {
            return std::nullopt;
        }
        ++digits;
        ++groupLen;
    }
    // The group after the last comma must be complete too, so "12,34" is refused while "1,234"
    // reads as 1234.
    if (grouped && groupLen != 3) {
        return std::nullopt;
    }
    std::int64_t fracDigits[5] = {0, 0, 0, 0, 0};
    std::size_t fracCount = 0;
    bool sticky = false; // any non-zero digit beyond the fifth decimal
    if (i < n && text[i] == '.') {
        ++i;
        for (; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            if (fracCount < 5) {
                // Only four decimals go into the amount and the fifth decides rounding; later
                // digits only set sticky.
                fracDigits[fracCount] = text[i] - '0';
            } else if (text[i] != '0') {
                sticky = true;
            }
            ++fracCount;
        }
    }
    // Refuses trailing text and a sign, dollar sign or point with no digits at all, such as "-$"
    // or ".".
    if (i != n || (digits == 0 && fracCount == 0)) {
        return std::nullopt;
    }
    unsigned __int128 raw =
        whole * Scale + fracDigits[0] * 1000 + fracDigits[1] * 100 + fracDigits[2] * 10 + fracDigits[3];
    // Round half to even on the fifth decimal.
    const std::int64_t next = fracDigits[4];
    // With a fifth decimal of 5 and nothing after it, the last kept digit decides: "0.00005" stays
    // 0 and "0.00015" becomes 0.0002.
    if (next > 5 || (next == 5 && (sticky || (raw & 1)))) {
        raw += 1;
    }
    // A negative amount may reach 2^63 ten-thousandths, one more than the largest positive raw
    // value.
    const unsigned __int128 maxMag =
        negative ? limit : static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
    if (raw > maxMag) {
        return std::nullopt;
    }
    if (negative) {
        return fromRaw(static_cast<std::int64_t>(-static_cast<__int128>(raw)));
    }
    return fromRaw(static_cast<std::int64_t>(raw));
}

std::string Money::toText() const
{
    char text[MaxTextLength];
    return std::string(text, toChars(text));
}

char* Money::toChars(char* first) const
{
    std::uint64_t units, frac;
    splitAbs(raw_, units, frac);
    char* p = first;
    if (raw_ < 0) {
        *p++ = '-';
    }
    p = std::to_chars(p, first + MaxTextLength, units).ptr;
    if (frac != 0) {
        static_assert(Scale == 10000, "four decimals");
        const char digits[4] = {static_cast<char>('0' + frac / 1000), static_cast<char>('0' + frac / 100 % 10),
                                static_cast<char>('0' + frac / 10 % 10), static_cast<char>('0' + frac % 10)};
        int used = 4;
        // Trailing zeros of the fraction are dropped; frac is non-zero here, so at least one digit
        // stays, and 5000 writes ".5".
        while (digits[used - 1] == '0') {
            --used;
        }
        *p++ = '.';
        p = std::copy(digits, digits + used, p);
    }
    return p;
}

std::string Money::format(int decimals) const
{
    if (decimals < 0) {
        decimals = 0;
    }
    if (decimals > 4) {
        decimals = 4;
    }
    std::uint64_t units, frac;
    splitAbs(raw_, units, frac);
    std::uint64_t step = 1;
    // step is the number of ten-thousandths per last shown digit, so two decimals give 100.
    for (int k = decimals; k < 4; ++k) {
        step *= 10;
    }
    // Half away from zero, as the display formats round.
    std::uint64_t rounded = (frac + step / 2) / step;
    const std::uint64_t full = Scale / step;
    // Rounding can carry into the whole part: frac 9960 at two decimals rounds to 100, which
    // becomes one more unit and .00.
    if (rounded >= full) {
        rounded -= full;
        ++units;
    }
    // The minus sign is shown only when something non-zero remains, so -0.001 at two decimals
    // shows "0.00", not "-0.00".
    std::string s = (raw_ < 0 && (units != 0 || rounded != 0)) ? "-" : "";
    s += std::to_string(units);
    if (decimals > 0) {
        std::string f = std::to_string(rounded);
        // Pads the rounded fraction to the decimals wanted: rounded 5 at two decimals gives ".05".
        s += '.' + std::string(static_cast<std::size_t>(decimals) - f.size(), '0') + f;
    }
    return s;
}

std::string Money::formatDollars() const
{
    std::string s = format(2);
    // The minus sign moves before the dollar sign, the form Money::parse accepts back.
    if (!s.empty() && s[0] == '-') {
        return "-$" + s.substr(1);
    }
    return "$" + s;
}

Money Money::operator+(Money other) const
{
    return fromRaw(checkedAdd(raw_, other.raw_));
}

Money Money::operator-(Money other) const
{
    std::int64_t r;
    if (__builtin_sub_overflow(raw_, other.raw_, &r)) {
        throw std::overflow_error("The amount is beyond the range of money values.");
    }
    return fromRaw(r);
}

Money Money::operator-() const
{
    // Subtracting from zero sends negation through the overflow check, so negating the most
    // negative amount throws.
    return Money() - *this;
}

std::optional<Money> MoneyTotal::toMoney() const
{
    // An unknown total, or one outside the 64-bit range, gives nothing, which the text methods
    // below show as OutOfRangeText.
    if (!known_ || raw_ > std::numeric_limits<std::int64_t>::max() || raw_ < std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    return Money::fromRaw(static_cast<std::int64_t>(raw_));
}

std::string MoneyTotal::toText() const
{
    const std::optional<Money> money = toMoney();
    return money ? money->toText() : std::string(OutOfRangeText);
}

std::string MoneyTotal::format(int decimals) const
{
    const std::optional<Money> money = toMoney();
    return money ? money->format(decimals) : std::string(OutOfRangeText);
}

std::string MoneyTotal::formatDollars() const
{
    const std::optional<Money> money = toMoney();
    return money ? money->formatDollars() : std::string(OutOfRangeText);
}

// Each step adds at most 2^63 in size, so 128 bits hold the sum of far more amounts than any table can have; the
// check only keeps a pathological chain of totals from wrapping silently.
MoneyTotal& MoneyTotal::operator+=(MoneyTotal other)
{
    // Once either side is unknown the result stays unknown; an overflow of the 128-bit sum also
    // makes it unknown.
    if (!known_ || !other.known_ || __builtin_add_overflow(raw_, other.raw_, &raw_)) {
        *this = outOfRange();
    }
    return *this;
}

MoneyTotal& MoneyTotal::operator-=(MoneyTotal other)
{
    if (!known_ || !other.known_ || __builtin_sub_overflow(raw_, other.raw_, &raw_)) {
        *this = outOfRange();
    }
    return *this;
}

std::string formatPercent(double fraction)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f%%", std::round(fraction * 10000.0) / 100.0);
    std::string s(buf);
    // A small negative fraction that rounds to zero prints "-0.00%", which is shown as "0.00%".
    if (s == "-0.00%") {
        s = "0.00%";
    }
    return s;
}

std::string formatPercent(MoneyTotal numerator, MoneyTotal denominator)
{
    // A zero denominator also gives OutOfRangeText, so the division below never divides by zero.
    if (!numerator.known() || !denominator.known() || denominator.isZero()) {
        return std::string(OutOfRangeText);
    }
    using U = unsigned __int128;
    const auto magnitude = [](__int128 v) { return v < 0 ? U(0) - static_cast<U>(v) : static_cast<U>(v); };
    // Hundredths of a percent: |n| * 10000 / |d|. Both totals are far below 2^100, so the product cannot wrap.
    const U n = magnitude(numerator.raw()) * 10000;
    const U d = magnitude(denominator.raw());
    U hundredths = n / d;
    const U rest = n % d;
    // Testing rest >= d - rest compares twice the remainder with d without doubling it: 1 over
    // 20000 ten-thousandths gives 0 with rest 10000, a tie, so "0.01%".
    if (rest >= d - rest) { // at or past the half: a true tie goes away from zero
        ++hundredths;
    }
    // The sign comes from the two signs and is dropped when the rounded result is zero.
    const bool negative = (numerator.raw() < 0) != (denominator.raw() < 0) && hundredths != 0;
    std::string digits;
    // Writes the whole-percent digits most significant first; the empty() test makes zero write a
    // single "0".
    for (U v = hundredths / 100; digits.empty() || v != 0; v /= 10) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    }
    const auto frac = static_cast<int>(hundredths % 100);
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%02d%%", frac);
    return (negative ? "-" : "") + digits + tail;
}

} // namespace pursekin
