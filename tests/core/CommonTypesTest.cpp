// SPDX-License-Identifier: MIT
#include "common/Calendar.h"
#include "common/Cp1252.h"
#include "common/Date.h"
#include "common/Money.h"
#include "common/Paths.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>

namespace pursekin {
namespace {

struct MoneyParseCase
{
    const char* text;
    std::optional<std::int64_t> raw; // ten-thousandths; nothing when the text is refused
};

TEST(MoneyTest, ParsesTheAmountsPeopleAndFilesWrite)
{
    // Raw values are ten-thousandths, so "12.50" becomes 125000. A fifth decimal rounds half to
    // even: 0.00005 is half a unit and goes to 0, 0.00015 goes to 2, and 0.000051 is above half
    // and goes to 1. The int64 limits are the largest amounts accepted, and one unit more is
    // refused. Bad grouping, a sign after the dollar sign and exponents are refused.
    const MoneyParseCase cases[] = {
        {"12.50", 125000},
        {"-20", -200000},
        {"1,234.56", 12345600},
        {"$5", 50000},
        {"-$3.25", -32500},
        {".5", 5000},
        {" 7 ", 70000},
        {"0.00005", 0},  // half to even
        {"0.00015", 2},  // half to even
        {"0.000051", 1}, // above half
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
        {"922337203685477.5808", std::nullopt}, // beyond the range: refused, never wrapped
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,23", std::nullopt},
        {"12.5.1", std::nullopt},
        {"$-5", std::nullopt},
        {"1e5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Money::parse(c.text);
        // An assert, so a case whose presence differs stops before `parsed` is dereferenced.
        ASSERT_EQ(parsed.has_value(), c.raw.has_value());
        if (c.raw) {
            EXPECT_EQ(parsed->raw(), *c.raw);
        }
    }
}

TEST(MoneyTest, FormatsTextFormsAndDisplayFormats)
{
    // A raw amount and the three texts expected for it.
    struct Case
    {
        std::int64_t raw;
        const char* text;
        const char* twoDecimals;
        const char* dollars;
    };
    // `toText` drops trailing zeros, while the two-decimal forms round half away from zero: 12350
    // is 1.235 and shows 1.24. -49 is -0.0049, which rounds to zero and shows no minus sign. For
    // negatives the minus comes before the dollar sign.
    const Case cases[] = {
        {125000, "12.5", "12.50", "$12.50"},
        {1000000, "100", "100.00", "$100.00"},
        {-125000, "-12.5", "-12.50", "-$12.50"},
        {0, "0", "0.00", "$0.00"},
        {12345, "1.2345", "1.23", "$1.23"},
        {12350, "1.235", "1.24", "$1.24"}, // displays round half away from zero
        {-49, "-0.0049", "0.00", "$0.00"}, // no "-0.00"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Money m = Money::fromRaw(c.raw);
        EXPECT_EQ(m.toText(), c.text);
        EXPECT_EQ(m.format(2), c.twoDecimals);
        EXPECT_EQ(m.formatDollars(), c.dollars);
    }
    // Fractions are shown as percentages with two decimals: -0.12345 is -12.345%, shown as
    // -12.35%.
    EXPECT_EQ(formatPercent(0.25), "25.00%");
    EXPECT_EQ(formatPercent(-0.12345), "-12.35%");
}

TEST(MoneyTest, ArithmeticBeyondTheRangeThrows)
{
    const Money max = Money::fromRaw(std::numeric_limits<std::int64_t>::max());
    const Money min = Money::fromRaw(std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(max + Money::fromRaw(1), std::overflow_error);
    EXPECT_THROW(min - Money::fromRaw(1), std::overflow_error);
    EXPECT_THROW(-min, std::overflow_error);
    // Whole units at a value this large cannot be held in ten-thousandths, so the conversion
    // throws rather than wrapping.
    EXPECT_THROW(Money::fromUnits(std::numeric_limits<std::int64_t>::max() / 1000), std::overflow_error);
    // Raw values are integers, so 1 + 2 is exactly 3.
    EXPECT_EQ((Money::fromRaw(1) + Money::fromRaw(2)).raw(), 3); // exact, unlike binary fractions
}

TEST(DateTest, ParsesMonthFirstDatesOnly)
{
    struct Case
    {
        const char* text;
        const char* expected; // "M/D/YYYY", or nullptr when refused
    };
    // Only month/day/four-digit-year is accepted; surrounding spaces are trimmed. 2100 is not a
    // leap year and 2000 is. Two-digit years, ISO order and trailing characters are refused. The
    // leading zeros of "03/05" are dropped by `toText`.
    const Case cases[] = {
        {"3/15/2004", "3/15/2004"}, {"03/05/2004", "3/5/2004"}, {" 12/31/2700 ", "12/31/2700"},
        {"2/29/2000", "2/29/2000"}, {"2/29/2100", nullptr}, // not a leap year
        {"2/30/2004", nullptr},     {"15/3/2004", nullptr}, // never day first
        {"3/15/04", nullptr},                               // two-digit years are ambiguous
        {"1/2/0150", "1/2/0150"},   {"1/2/150", nullptr},   // the year is written in four digits both ways
        {"2004-03-15", nullptr},    {"3/15/2004x", nullptr},    {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Date::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected != nullptr);
        if (parsed) {
            EXPECT_EQ(parsed->toText(), c.expected);
        }
    }
    // `format` pads month and day to two digits, unlike `toText`. `fromYmd` throws on an
    // impossible day instead of returning nothing.
    EXPECT_EQ(Date::fromYmd(2004, 3, 5).format(), "03/05/2004");
    EXPECT_THROW(Date::fromYmd(2004, 2, 30), std::invalid_argument);
}

TEST(Cp1252Test, EveryByteRoundTrips)
{
    // Every byte value from 0 to 255, so the round trip covers the whole table.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_EQ(utf8ToCp1252(utf8), all);
    // The comparison a load makes without converting: equal exactly where the conversion is.
    EXPECT_TRUE(sameAsCp1252(utf8, all));
    EXPECT_TRUE(sameAsCp1252("", ""));
    EXPECT_FALSE(sameAsCp1252(utf8.substr(0, utf8.size() - 1), all)); // cut short
    EXPECT_FALSE(sameAsCp1252(utf8 + "x", all));
    EXPECT_FALSE(sameAsCp1252("e", "\xE9"));
    // A raw byte 0xE9 is not valid UTF-8 for é, so it does not match.
    EXPECT_FALSE(sameAsCp1252("\xE9", "\xE9")); // the byte itself is not its UTF-8

    struct Case
    {
        unsigned char byte;
        const char* utf8;
    };
    // Undefined bytes such as 0x81 map to the code point of the same value, which is what lets all
    // 256 bytes round-trip.
    const Case cases[] = {
        {0x80, "\u20AC"}, {0x9F, "\u0178"}, {0xE9, "\u00E9"}, {0x96, "\u2013"}, {0x81, "\u0081"},
        {0x8D, "\u008D"}, {0x8F, "\u008F"}, {0x90, "\u0090"}, {0x9D, "\u009D"}, // undefined
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
    }
}

TEST(Cp1252Test, RefusesTextItCannotHoldAndNamesTheCharacters)
{
    std::string bad;
    // `bad` gathers the characters that cannot be held in first-seen order, each once: the emoji
    // occurs twice in the input but once in the result.
    EXPECT_FALSE(utf8ToCp1252("Lunch \U0001F600 at \u65E5\u672C \U0001F600", &bad));
    EXPECT_EQ(bad, "\U0001F600\u65E5\u672C");
    EXPECT_FALSE(utf8ToCp1252("\xC3")); // cut-off UTF-8

    const auto problem = storableTextProblem("Pizza \U0001F355");
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("\U0001F355"), std::string::npos) << *problem;
    // Control characters and CR LF count as problems, while tab, accented letters and the euro
    // sign are storable.
    EXPECT_TRUE(storableTextProblem(std::string("a") + '\x01' + "b"));
    EXPECT_TRUE(storableTextProblem("a\r\nb"));
    EXPECT_FALSE(storableTextProblem("Caf\u00E9 \u20AC5, tab\tok"));
    // `utf8Length` counts characters, not bytes: é and € each take several bytes but count as one,
    // giving 5.
    EXPECT_EQ(utf8Length("Caf\u00E9\u20AC"), 5u);
}

TEST(PathsTest, MapsFixedPathTextsUnderTheProgramFolder)
{
    const std::filesystem::path dir = "/opt/pursekin";
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Backslashes and slashes both map to folder separators under the program folder. "HTML"
    // becomes "html" and "Report.dat" becomes "report.dat", but "Report.rtf" and "Text" keep their
    // case.
    const Case cases[] = {
        {"\\DataFiles\\budget.txt", "/opt/pursekin/DataFiles/budget.txt"},
        {"\\DataFiles\\appdat.dat", "/opt/pursekin/DataFiles/appdat.dat"},
        {"/html/help.html", "/opt/pursekin/html/help.html"},
        {"\\HTML\\Version.html", "/opt/pursekin/html/Version.html"},
        {"\\Text\\EULA.rtf", "/opt/pursekin/Text/EULA.rtf"},
        {"\\Report.dat", "/opt/pursekin/report.dat"},
        {"\\Report.rtf", "/opt/pursekin/Report.rtf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(programPath(dir, c.text), std::filesystem::path(c.expected));
    }
}

TEST(CalendarTest, PeriodsAndMonthNames)
{
    struct Case
    {
        int month;
        int year;
        const char* start;
        const char* end;
    };
    // Month 0 means the whole year, and -1 means the full span from 1/1/1990 to 12/31/2700.
    // February follows the leap rules: 2100 has 28 days, while 2000 and 2004 have 29.
    const Case cases[] = {
        {2, 2100, "2/1/2100", "2/28/2100"},  {2, 2000, "2/1/2000", "2/29/2000"},
        {2, 2004, "2/1/2004", "2/29/2004"},  {12, 2004, "12/1/2004", "12/31/2004"},
        {0, 2005, "1/1/2005", "12/31/2005"}, {-1, 2004, "1/1/1990", "12/31/2700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        EXPECT_EQ(PeriodStartDate(c.month, c.year).toText(), c.start);
        EXPECT_EQ(PeriodEndDate(c.month, c.year).toText(), c.end);
    }
    EXPECT_EQ(DaysInMonth(13, 2004), 28);
    EXPECT_EQ(DaysInMonth(4, 2004), 30);

    // Names outside 1..12 are empty. `MonthNumber` matches only the exact capitalised name with no
    // spaces, and returns 0 otherwise.
    EXPECT_EQ(MonthName(3), "March");
    EXPECT_EQ(MonthName(0), "");
    EXPECT_EQ(MonthName(13), "");
    EXPECT_EQ(MonthNumber("March"), 3);
    EXPECT_EQ(MonthNumber("December"), 12);
    EXPECT_EQ(MonthNumber("march"), 0);
    EXPECT_EQ(MonthNumber(" March"), 0);
    EXPECT_EQ(MonthNumber(""), 0);
}

} // namespace
} // namespace pursekin
