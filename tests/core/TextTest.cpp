// SPDX-License-Identifier: MIT
#include "common/Text.h"

#include <gtest/gtest.h>

namespace pursekin {
namespace {

// Only the chosen set is trimmed, and only at the ends: Spaces leaves a leading tab, SpacesAndTabs
// leaves a leading CR LF, Whitespace removes all of them but keeps the inner blanks, and an
// all-blank text trims to empty.
TEST(TextTest, TrimsOnlyTheBlanksItIsToldOf)
{
    struct Case
    {
        std::string_view text;
        Blanks blanks;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {"  12  ", Blanks::Spaces, "12"},
        {"\t12 ", Blanks::Spaces, "\t12"},
        {"\t 12 \t", Blanks::SpacesAndTabs, "12"},
        {"\r\n12\t", Blanks::SpacesAndTabs, "\r\n12"},
        {"\r\n Name desc\t\n", Blanks::Whitespace, "Name desc"},
        {" a b ", Blanks::Whitespace, "a b"}, // blanks inside stay
        {" \t\r\n", Blanks::Whitespace, ""},
        {"", Blanks::Spaces, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(trimBlanks(c.text, c.blanks), c.trimmed);
    }
}

// Each pair is compared in both orders, which must give opposite signs, and equalNoCase and
// foldCase must agree with compareNoCase on equality.
TEST(TextTest, IgnoresTheCaseOfAsciiLettersOnly)
{
    struct Case
    {
        std::string_view a;
        std::string_view b;
        int order; // sign of compareNoCase(a, b)
    };
    const Case cases[] = {
        {"TrxDate", "trxdate", 0},
        {"Groceries and household goods", "GROCERIES AND HOUSEHOLD GOODS", 0}, // past the 8-byte prefix step
        {"Groceries and household goods", "groceries and household gooDZ", -1},
        {"apple", "Banana", -1},
        {"Rent", "rent2", -1},
        {"[", "a", -1},                 // '[' sits between 'Z' and 'a': compared as written, not upper-cased
        {"Caf\u00C9", "caf\u00E9", -1}, // non-ASCII bytes compare by value
        {"\u00E9", "z", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        // Reduces any int to -1, 0 or 1, so only the sign of compareNoCase is checked, not its
        // size.
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(compareNoCase(c.a, c.b)), c.order);
        EXPECT_EQ(sign(compareNoCase(c.b, c.a)), -c.order);
        EXPECT_EQ(equalNoCase(c.a, c.b), c.order == 0);
        EXPECT_EQ(foldCase(c.a) == foldCase(c.b), c.order == 0);
    }
    // foldCase lowers only ASCII letters, so É keeps its bytes while MAX becomes max.
    EXPECT_EQ(foldCase("Caf\u00C9 MAX 12"), "caf\u00C9 max 12");
}

} // namespace
} // namespace pursekin
