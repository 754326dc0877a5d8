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

/// The "0.00%" format: the fraction times 100 with two decimals and a percent sign (0.25 → "25.00%").
std::string formatPercent(double fraction);

} // namespace pursekin
