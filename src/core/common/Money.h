// SPDX-License-Identifier: MIT
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pursekin {

/// A currency amount: fixed point with four decimal places in 64 bits, so sums are exact and the range is
/// ±922,337,203,685,477.5807. Arithmetic that would leave the range throws std::overflow_error rather than wrap.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t tenThousandths)
    {
        Money m;
        m.raw_ = tenThousandths;
        return m;
    }
    /// Whole units (dollars); throws std::overflow_error when out of range.
    static Money fromUnits(std::int64_t units);

    /// Reads an amount as the program accepts it from people and files:
    /// optional sign, optional "$", digits with optional "," grouping in threes, optional point and decimals
    /// ("12.50", "-20", "1,234.56", "$5", ".5", "-$3.25"). More than four decimals round half to even.
    /// Returns nothing for any other text and for amounts beyond the range.
    static std::optional<Money> parse(std::string_view text);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / Scale; }

    /// Plain decimal text with a point, no grouping and no trailing zeros: "12.5", "100", "-20", "0".
    std::string toText() const;
    /// Writes toText() at `first`, which must have room for MaxTextLength characters, and returns the end: what
    /// saving a table does once per amount.
    char* toChars(char* first) const;
    static constexpr std::size_t MaxTextLength = 32;
    /// Rounded half away from zero to `decimals` (0..4) places, at least one integer digit: "0.00" → "12.50".
    std::string format(int decimals = 2) const;
    /// The "$0.00" format: "$12.50", "-$12.50".
    std::string formatDollars() const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }

    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t raw_ = 0;
};

/// What a total shows when it lies beyond the range of money values, or is made from one that does.
inline constexpr std::string_view OutOfRangeText = "Out of range";

/// A sum of money values. Each amount is within the money range, but a month, a year or a report can hold many of
/// them: the sum is kept in 128 bits, so it stays exact and adding never fails, and only showing or storing it asks
/// whether it fits the range. A total made from one already known to be beyond the range (a stored total that did
/// not fit) stays unknown: it shows OutOfRangeText and has no sign.
class MoneyTotal
{
public:
    constexpr MoneyTotal() = default;
    constexpr MoneyTotal(Money amount) : raw_(amount.raw()) {}
    /// A total known only to lie beyond the range.
    static constexpr MoneyTotal outOfRange()
    {
        MoneyTotal t;
        t.known_ = false;
        return t;
    }

    /// Exact ten-thousandths; 0 when the total is unknown.
    constexpr __int128 raw() const { return known_ ? raw_ : 0; }
    constexpr bool known() const { return known_; }
    /// The total as a money value, when it is known and within the range.
    std::optional<Money> toMoney() const;
    constexpr bool isNegative() const { return known_ && raw_ < 0; }
    constexpr bool isZero() const { return known_ && raw_ == 0; }

    /// As Money::toText, Money::format and Money::formatDollars when it fits, otherwise OutOfRangeText.
    std::string toText() const;
    std::string format(int decimals = 2) const;
    std::string formatDollars() const;

    MoneyTotal& operator+=(MoneyTotal other);
    MoneyTotal& operator-=(MoneyTotal other);
    friend MoneyTotal operator+(MoneyTotal a, MoneyTotal b) { return a += b; }
    friend MoneyTotal operator-(MoneyTotal a, MoneyTotal b) { return a -= b; }

    constexpr bool operator==(const MoneyTotal&) const = default;

private:
    __int128 raw_ = 0;
    bool known_ = true;
};

/// The "0.00%" format: the fraction times 100 with two decimals and a percent sign (0.25 → "25.00%"), rounded to
/// the nearest hundredth, halves away from zero. Nothing is added before rounding, so a value just below a half
/// rounds down; where the value comes from money, the exact form below is used.
std::string formatPercent(double fraction);
/// The "0.00%" format of numerator / denominator, computed exactly from the ten-thousandths: rounded to the nearest
/// hundredth of a percent, halves (true ties only) away from zero. OutOfRangeText when either total is unknown;
/// the denominator must not be zero.
std::string formatPercent(MoneyTotal numerator, MoneyTotal denominator);

} // namespace pursekin
