// SPDX-License-Identifier: MIT
#include "storage/RecordSet.h"
#include "RecordSetTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace pursekin;
using pursekin::test::day;
using pursekin::test::visibleIds;

namespace {

// Six expenses chosen so that case, quotes, a null date, a leap day and ties on CatID all occur.
RecordSet::Ptr makeExpenses()
{
    // Six expenses chosen so that case, quotes, a null date, a leap day and ties on CatID all
    // occur.
    auto rs = RecordSet::create();
    rs->AppendField("ID", FieldType::Integer);
    rs->AppendField("TrxDate", FieldType::Date);
    rs->AppendField("CatID", FieldType::Integer);
    rs->AppendField("TrxDesc", FieldType::Text, 20);
    rs->AppendField("TrxAmt", FieldType::Currency);
    rs->Open();
    const struct
    {
        const char* date;
        int cat;
        const char* desc;
        const char* amount;
    } rows[] = {
        {"3/1/2004", 7, "Food", "12.5"}, {"3/8/2004", 3, "rent", "700"}, {"3/31/2004", 7, "O'Brien", "20"},
        {"4/1/2004", 7, "food", "5.25"}, {"", 2, "Gas", "-3"},           {"2/29/2004", 3, "Zoo", "0"},
    };
    // IDs run 1 to 6 in row order. Every value is set from text, so the fifth row's empty date is
    // stored as null and the amounts are parsed as currency.
    int id = 0;
    for (const auto& r : rows) {
        rs->AddNew();
        rs->Set("ID", ++id);
        rs->Set("TrxDate", r.date);
        rs->Set("CatID", r.cat);
        rs->Set("TrxDesc", r.desc);
        rs->Set("TrxAmt", r.amount);
    }
    // The cursor is left on ID 1 so that each test starts at the first record.
    rs->MoveFirst();
    return rs;
}

// Builds a set with one field named Amount and one new, current record for the conversion tests. A
// size of 0 sets no text length limit.
RecordSet::Ptr oneField(FieldType type, int size = 0)
{
    auto rs = RecordSet::create();
    rs->AppendField("Amount", type, size);
    rs->Open();
    rs->AddNew();
    return rs;
}

} // namespace

TEST(RecordSetValue, TextForms)
{
    // Currency prints without trailing zeros (12.50 gives "12.5"), an integer beyond 2^53 keeps
    // every digit, and a null value prints as empty text.
    const std::pair<Value, const char*> cases[] = {
        {Value(42), "42"},
        {Value(std::int64_t{-9007199254740993}), "-9007199254740993"},
        {Value(*Money::parse("12.50")), "12.5"},
        {Value(Money::fromUnits(100)), "100"},
        {Value(*Money::parse("-0.0001")), "-0.0001"},
        {Value(day(3, 15, 2004)), "3/15/2004"},
        {Value(true), "True"},
        {Value(false), "False"},
        {Value(), ""},
        {Value("as is"), "as is"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(value.toText(), text);
    }
}

struct Conversion
{
    FieldType type;
    int size;
    Value in;
    Value stored;
};

class RecordSetConversion : public testing::TestWithParam<Conversion>
{
};

TEST_P(RecordSetConversion, ConvertsToTheFieldType)
{
    const Conversion& c = GetParam();
    auto rs = oneField(c.type, c.size);
    // The lower-case name shows that field names match without regard to case; the stored value is
    // read back by index 0.
    rs->Set("amount", c.in);
    EXPECT_EQ(rs->Get(0), c.stored) << "from " << c.in.toText();
    EXPECT_EQ(rs->IsNull("Amount"), c.stored.isNull());
}

// Text is trimmed before parsing, and empty or blank text makes a numeric field null. For Boolean,
// any nonzero number is true, even "0.5". The size-4 text accepts "café" because the limit counts
// characters, not bytes.
INSTANTIATE_TEST_SUITE_P(
    RecordSetAccepted, RecordSetConversion,
    testing::Values(
        Conversion{FieldType::Integer, 0, " 42 ", 42}, Conversion{FieldType::Integer, 0, "-7", -7},
        Conversion{FieldType::Integer, 0, "+3", 3}, Conversion{FieldType::Integer, 0, "2147483647", 2147483647},
        Conversion{FieldType::Integer, 0, "", Value()}, Conversion{FieldType::Integer, 0, "   ", Value()},
        Conversion{FieldType::Integer, 0, Money::fromUnits(3), 3}, Conversion{FieldType::Integer, 0, true, 1},
        Conversion{FieldType::BigInt, 0, "-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        Conversion{FieldType::Currency, 0, "1,234.50", *Money::parse("1234.5")},
        Conversion{FieldType::Currency, 0, 3, Money::fromUnits(3)}, Conversion{FieldType::Currency, 0, "", Value()},
        Conversion{FieldType::Date, 0, " 03/01/2004", day(3, 1, 2004)},
        Conversion{FieldType::Date, 0, day(2, 29, 2004), day(2, 29, 2004)},
        Conversion{FieldType::Boolean, 0, "tRUE", true}, Conversion{FieldType::Boolean, 0, "False", false},
        Conversion{FieldType::Boolean, 0, "0", false}, Conversion{FieldType::Boolean, 0, "-1", true},
        Conversion{FieldType::Boolean, 0, "0.5", true}, Conversion{FieldType::Boolean, 0, 0, false},
        Conversion{FieldType::Text, 0, 42, "42"}, Conversion{FieldType::Text, 0, Money::fromUnits(5), "5"},
        Conversion{FieldType::Text, 0, day(3, 15, 2004), "3/15/2004"}, Conversion{FieldType::Text, 0, false, "False"},
        Conversion{FieldType::Text, 4, "café", "café"}, // four characters, five bytes
        Conversion{FieldType::Text, 0, "", ""}, Conversion{FieldType::Text, 0, Value(), Value()}));

struct Refusal
{
    FieldType type;
    int size;
    Value in;
};

class RecordSetRefusal : public testing::TestWithParam<Refusal>
{
};

TEST_P(RecordSetRefusal, NamesFieldAndTextAndKeepsTheRecord)
{
    const Refusal& c = GetParam();
    auto rs = oneField(c.type, c.size);
    // The starting value is valid for each field type, and "1" fits even the size-3 text.
    // Comparing against kept proves that a refused Set leaves the record unchanged.
    const char* before = c.type == FieldType::Date ? "1/2/2000" : c.type == FieldType::Boolean ? "True" : "1";
    rs->Set("Amount", before);
    const Value kept = rs->Get("Amount");
    try {
        rs->Set("Amount", c.in);
        FAIL() << "accepted " << c.in.toText();
    } catch (const RecordSetError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Amount"), std::string::npos) << what;
        // The error message must name the field and quote the refused input's text form.
        EXPECT_NE(what.find("\"" + c.in.toText() + "\""), std::string::npos) << what;
    }
    EXPECT_EQ(rs->Get("Amount"), kept);
}

INSTANTIATE_TEST_SUITE_P(
    RecordSetRefused, RecordSetRefusal,
    testing::Values(Refusal{FieldType::Integer, 0, "abc"}, Refusal{FieldType::Integer, 0, "12.5"},
                    Refusal{FieldType::Integer, 0, "1,234"}, Refusal{FieldType::Integer, 0, "2147483648"},
                    Refusal{FieldType::Integer, 0, "-2147483649"}, Refusal{FieldType::Integer, 0, "-"},
                    Refusal{FieldType::Integer, 0, std::int64_t{1} << 40},
                    Refusal{FieldType::Integer, 0, *Money::parse("2.5")},
                    Refusal{FieldType::Integer, 0, day(1, 1, 2000)},
                    Refusal{FieldType::BigInt, 0, "9223372036854775808"}, Refusal{FieldType::Currency, 0, "12x"},
                    Refusal{FieldType::Currency, 0, true}, Refusal{FieldType::Date, 0, "2/30/2004"},
                    Refusal{FieldType::Date, 0, "2004-03-01"}, Refusal{FieldType::Date, 0, 5},
                    Refusal{FieldType::Boolean, 0, "yes"}, Refusal{FieldType::Boolean, 0, day(1, 1, 2000)},
                    Refusal{FieldType::Text, 3, "abcd"}, Refusal{FieldType::Text, 4, "cafés"}));

TEST(RecordSetFields, DeclarationAndTypedReads)
{
    auto rs = makeExpenses();
    // Fields can be added only before Open.
    EXPECT_THROW(rs->AppendField("Late", FieldType::Integer), RecordSetError);
    // FieldIndex ignores case and counts from zero (ID 0 to TrxAmt 4). It answers -1 for an
    // unknown name, while Get with that name throws.
    EXPECT_EQ(rs->FieldIndex("trxdesc"), 3);
    EXPECT_EQ(rs->FieldIndex("Missing"), -1);
    EXPECT_EQ(rs->Field(3).definedSize, 20);
    EXPECT_THROW(rs->Get("Missing"), RecordSetError);

    auto dup = RecordSet::create();
    dup->AppendField("ID", FieldType::Integer);
    // A duplicate name is refused even when it differs only in case.
    EXPECT_THROW(dup->AppendField("id", FieldType::Text), RecordSetError);
    EXPECT_THROW(dup->AppendField("Odd", static_cast<FieldType>(5)), RecordSetError);

    // ID 5 has a null date, which reads as a default Date or as empty text. GetMoney converts the
    // integer CatID 2 to 2 units, but GetInt on text throws.
    rs->SetFilter("ID = 5"); // the record without a date
    EXPECT_EQ(rs->GetDate("TrxDate"), Date{});
    EXPECT_EQ(rs->GetText("TrxDate"), "");
    EXPECT_EQ(rs->GetMoney("TrxAmt"), Money::fromUnits(-3));
    EXPECT_EQ(rs->GetMoney("CatID"), Money::fromUnits(2));
    EXPECT_EQ(rs->GetText("TrxAmt"), "-3");
    EXPECT_THROW(rs->GetInt("TrxDesc"), RecordSetError);

    // Setting from another field copies its value.
    rs->Set("TrxDesc", rs->Get("TrxAmt"));
    EXPECT_EQ(rs->GetText("TrxDesc"), "-3");
    std::string line;
    // AppendText appends by field index. Index 1 is the null date, which adds nothing, so the line
    // ends as "-3|".
    rs->AppendText(4, line);
    line += '|';
    rs->AppendText(1, line);
    EXPECT_EQ(line, "-3|");
}

struct FilterCase
{
    const char* criteria;
    std::vector<int> ids;
};

class RecordSetCriteria : public testing::TestWithParam<FilterCase>
{
};

TEST_P(RecordSetCriteria, MatchesExpectedRecords)
{
    auto rs = makeExpenses();
    rs->SetFilter(GetParam().criteria);
    EXPECT_EQ(rs->RecordCount(), static_cast<long long>(GetParam().ids.size()));
    EXPECT_EQ(visibleIds(*rs), GetParam().ids);
}

// Dates may be bare, quoted or set between #. Text matches without case and a doubled quote stands
// for one quote. "and" binds tighter than "or": the first or-case keeps CatID 3 (2, 6) plus ID 5
// (CatID 2, -3). With parentheses, ID 2 drops out at 700. "TrxDesc < 'g'" keeps both foods but not
// Gas.
INSTANTIATE_TEST_SUITE_P(
    RecordSetValid, RecordSetCriteria,
    testing::Values(FilterCase{"CatID = 7", {1, 3, 4}}, FilterCase{"catid=7", {1, 3, 4}},
                    FilterCase{"TrxDate >= 3/1/2004 and TrxDate <= 3/31/2004", {1, 2, 3}},
                    FilterCase{"TrxDate >= '3/8/2004'", {2, 3, 4}}, FilterCase{"TrxDate < #3/1/2004#", {6}},
                    FilterCase{"TrxDate <> 3/1/2004", {2, 3, 4, 6}}, // the null date matches no clause
                    FilterCase{"TrxDesc = 'food'", {1, 4}}, FilterCase{"TrxDesc = Food", {1, 4}},
                    FilterCase{"TrxDesc = 'O''Brien'", {3}}, FilterCase{"TrxDesc < 'g'", {1, 4}},
                    FilterCase{"TrxDesc >= 'RENT'", {2, 6}}, FilterCase{"TrxAmt >0 and CatID <> 3", {1, 3, 4}},
                    FilterCase{"TrxAmt <= -3", {5}}, FilterCase{"TrxAmt = 12.50", {1}},
                    FilterCase{"CatID = 3 or CatID = 2 and TrxAmt < 100", {2, 5, 6}},
                    FilterCase{"(CatID = 3 or CatID = 2) and TrxAmt < 100", {5, 6}},
                    FilterCase{"ID > 2 AND ID < 5 Or ID = 6", {3, 4, 6}},
                    FilterCase{"ID < 2 or (CatID <= 3 and catid = 3) or TrxAmt >600 or TrxAmt > 100", {1, 2, 6}},
                    FilterCase{"((ID = 1))", {1}}, FilterCase{"ID = 99", {}}));

class RecordSetBadFilter : public testing::TestWithParam<const char*>
{
};

// After a refused filter, the old filter text, the position (1, on ID 3) and the visible rows must
// all be unchanged.
TEST_P(RecordSetBadFilter, ThrowsAndKeepsThePreviousFilter)
{
    auto rs = makeExpenses();
    rs->SetFilter("CatID = 7");
    rs->MoveNext();
    EXPECT_THROW(rs->SetFilter(GetParam()), CriteriaError);
    EXPECT_EQ(rs->Filter(), "CatID = 7");
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(visibleIds(*rs), (std::vector<int>{1, 3, 4}));
}

// The refusals include an unknown field, non-integer and empty integer values, an impossible date,
// missing operators or operands, unbalanced brackets or quotes, and unquoted text containing a
// space.
INSTANTIATE_TEST_SUITE_P(RecordSetInvalid, RecordSetBadFilter,
                         testing::Values("Year = 2004", "CatID = abc", "TrxDate >= 2/30/2004", "CatID = ''",
                                         "TrxAmt > 1.2.3", "CatID 7", "CatID =", "CatID == 7", "CatID ! 7",
                                         "CatID = 7 and", "and CatID = 7", "(CatID = 7", "CatID = 7)",
                                         "CatID = 7 ID = 1", "TrxDesc = 'Food", "TrxDate = #3/1/2004",
                                         "TrxDesc = Eating Out", "()"));

TEST(RecordSetFilter, BlankTextAndClearShowEverythingFromTheFirst)
{
    auto rs = makeExpenses();
    // Blank filter text clears the filter just as ClearFilter does.
    for (const char* clear : {"", "  "}) {
        rs->SetFilter("CatID = 7");
        rs->SetFilter(clear);
        EXPECT_EQ(rs->Filter(), "");
        EXPECT_EQ(rs->RecordCount(), 6);
    }
    // A filter matching nothing leaves the set at Eof, and clearing it returns the cursor to ID 1.
    rs->SetFilter("ID = 99");
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->ClearFilter();
    EXPECT_FALSE(rs->Eof());
    EXPECT_EQ(rs->GetInt("ID"), 1);
}

TEST(RecordSetQuoting, EveryTextRoundTrips)
{
    // quoteCriteriaValue wraps the text in quotes and doubles each quote inside it.
    EXPECT_EQ(quoteCriteriaValue("O'Brien"), "'O''Brien'");
    const std::vector<std::string> texts = {"O'Brien",      "'",   "''",         "",       "plain",     "a and b",
                                            "x' or 'a'='a", "#5#", "  spaced  ", "(paren", "semi;colon"};
    auto rs = RecordSet::create();
    rs->AppendField("Desc", FieldType::Text);
    rs->AppendField("N", FieldType::Integer);
    rs->Open();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        rs->AddNew();
        rs->Set("Desc", texts[i]);
        rs->Set("N", static_cast<int>(i));
    }
    // Each text, including ones that look like criteria syntax, must match exactly the record
    // holding its own index.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        rs->SetFilter("Desc = " + quoteCriteriaValue(texts[i]));
        ASSERT_EQ(rs->RecordCount(), 1) << texts[i];
        EXPECT_EQ(rs->GetInt("N"), static_cast<std::int64_t>(i));
    }
}

struct SortCase
{
    const char* keys;
    std::vector<int> ids;
};

class RecordSetSortKeys : public testing::TestWithParam<SortCase>
{
};

TEST_P(RecordSetSortKeys, OrdersStablyFromInsertionOrder)
{
    auto rs = makeExpenses();
    rs->SetSort(GetParam().keys);
    // Sort returns the key text exactly as given, spaces and case included.
    EXPECT_EQ(rs->Sort(), GetParam().keys);
    EXPECT_EQ(visibleIds(*rs), GetParam().ids);
}

// Ties keep insertion order: by CatID, 2 gives 5, 3 gives 2 and 6, and 7 gives 1, 3, 4. With
// TrxAmt desc inside the categories, category 7 becomes 3 (20), 1 (12.5), 4 (5.25). "Food" and
// "food" tie, so 1 stays before 4.
INSTANTIATE_TEST_SUITE_P(RecordSetKeys, RecordSetSortKeys,
                         testing::Values(SortCase{"CatID", {5, 2, 6, 1, 3, 4}},
                                         SortCase{"CatID desc", {1, 3, 4, 2, 6, 5}},
                                         SortCase{"CatID DESC, ID Desc", {4, 3, 1, 6, 2, 5}},
                                         SortCase{"TrxDate", {5, 6, 1, 2, 3, 4}},      // null first
                                         SortCase{"TrxDate desc", {4, 3, 2, 1, 6, 5}}, // null last
                                         SortCase{"TrxDesc", {1, 4, 5, 3, 2, 6}},      // Food and food tie
                                         SortCase{" trxdesc desc ,ID", {6, 2, 3, 5, 1, 4}},
                                         SortCase{"CatID asc, TrxAmt desc", {5, 2, 6, 3, 1, 4}},
                                         SortCase{"", {1, 2, 3, 4, 5, 6}}));

TEST(RecordSetSort, StaysAcrossFiltersAndKeepsThePreviousOrderOfTies)
{
    auto rs = makeExpenses();
    // Sorting by ID desc gives 6..1, and the stable CatID sort then yields 5; 6, 2; 4, 3, 1. The
    // filter drops 5 (-3) and 6 (0).
    rs->SetSort("ID desc");
    rs->SetSort("CatID");
    EXPECT_EQ(visibleIds(*rs), (std::vector<int>{5, 6, 2, 4, 3, 1}));
    rs->SetFilter("TrxAmt > 0");
    EXPECT_EQ(visibleIds(*rs), (std::vector<int>{2, 4, 3, 1}));
    // Sorting by TrxAmt gives 4 (5.25), 1 (12.5), 3 (20), 2 (700) and moves the cursor to position
    // 0.
    rs->SetSort("TrxAmt"); // re-sorting under a filter keeps the filter
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    EXPECT_EQ(visibleIds(*rs), (std::vector<int>{4, 1, 3, 2}));

    // A refused sort key list throws and leaves the previous keys in force.
    for (const char* bad : {"Nope", "CatID sideways", "CatID,", ",CatID", "TrxAmt desc desc"}) {
        EXPECT_THROW(rs->SetSort(bad), CriteriaError) << bad;
        EXPECT_EQ(rs->Sort(), "TrxAmt");
    }
    // Values changed after the sort leave the order alone until the next sort.
    rs->MoveFirst();
    // The cursor is on ID 4, and giving it 1000 does not move it from first place.
    rs->Set("TrxAmt", 1000);
    EXPECT_EQ(visibleIds(*rs), (std::vector<int>{4, 1, 3, 2}));
}

// The positions a grid formats to size a column for its widest value: they follow the view (sort and filter),
// skip nulls, and a text field's extremes are its shortest and longest texts.
TEST(RecordSetExtremes, FollowTheViewAndSkipNulls)
{
    // FieldExtremes returns view positions, or -1 for none. Under the desc sort, TrxAmt's extremes
    // are still IDs 5 (-3) and 2 (700). Under CatID = 7 with ID desc, the lowest date is ID 1
    // (3/1) and the highest is ID 4 (4/1). Gas and Zoo are both three letters long, and Gas comes
    // first in view order.
    auto rs = makeExpenses();
    const struct
    {
        const char* sort;
        const char* filter;
        const char* field;
        std::vector<int> lowestHighestNullIds; // 0: none
    } cases[] = {
        {"", "", "TrxAmt", {5, 2, 0}},           {"TrxAmt desc", "", "TrxAmt", {5, 2, 0}},
        {"", "", "TrxDate", {6, 4, 5}},          {"ID desc", "CatID = 7", "TrxDate", {1, 4, 0}},
        {"", "", "TrxDesc", {5, 3, 0}}, // the first of the shortest in view order
        {"", "CatID = 99", "TrxAmt", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        rs->SetSort(c.sort);
        rs->SetFilter(c.filter);
        const RecordSet::Extremes found = rs->FieldExtremes(rs->FieldIndex(c.field));
        std::vector<int> ids;
        // A negative position is recorded as 0, the "none" marker. Any other position is reached
        // by moving from the first row, and that row's ID is read.
        for (const long long at : {found.lowest, found.highest, found.firstNull}) {
            if (at < 0) {
                ids.push_back(0);
                continue;
            }
            rs->MoveFirst();
            rs->Move(at);
            ids.push_back(static_cast<int>(rs->GetInt("ID")));
        }
        EXPECT_EQ(ids, c.lowestHighestNullIds) << c.sort << " / " << c.filter << " / " << c.field;
    }
}

TEST(RecordSetMove, EndOfFileAndCounts)
{
    // Deleting the only record leaves an empty set. MoveFirst, MoveLast and MoveNext then all stay
    // at Eof, and Get throws.
    auto empty = oneField(FieldType::Integer);
    empty->Delete();
    empty->MoveFirst();
    EXPECT_TRUE(empty->Eof());
    empty->MoveLast();
    EXPECT_TRUE(empty->Eof());
    empty->MoveNext(); // past the end is not a fault
    EXPECT_TRUE(empty->Eof());
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_THROW(empty->Get(0), RecordSetError);

    auto rs = makeExpenses();
    rs->MoveLast();
    EXPECT_EQ(rs->GetInt("ID"), 6);
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    // At Eof the position is one past the last row, which equals RecordCount, here 6.
    EXPECT_EQ(rs->AbsolutePosition(), rs->RecordCount());
    EXPECT_THROW(rs->GetInt("ID"), RecordSetError);
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());

    const struct
    {
        long long from, by;
        std::optional<int> id; // nothing: end of file
    } moves[] = {{0, 2, 3}, {2, -1, 2}, {0, 5, 6}, {0, 6, std::nullopt}, {1, -2, std::nullopt}, {3, 0, 4}};
    for (const auto& m : moves) {
        rs->MoveFirst();
        rs->Move(m.from);
        rs->Move(m.by);
        if (m.id) {
            EXPECT_EQ(rs->GetInt("ID"), *m.id) << m.from << " by " << m.by;
        } else {
            EXPECT_TRUE(rs->Eof()) << m.from << " by " << m.by;
        }
    }
}

struct WalkCase
{
    const char* filter;
    const char* sort;
    std::vector<int> walked;
    std::vector<int> left;
};

class RecordSetDeleteWalk : public testing::TestWithParam<WalkCase>
{
};

TEST_P(RecordSetDeleteWalk, DeletingWhileWalkingSkipsNothing)
{
    const WalkCase& c = GetParam();
    auto rs = makeExpenses();
    rs->SetSort(c.sort);
    rs->SetFilter(c.filter);
    std::vector<int> walked;
    // After Delete the cursor stays on the deleted row, so Get throws. MoveNext then steps to the
    // row that followed it, so no record is skipped.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        walked.push_back(static_cast<int>(rs->GetInt("ID")));
        if (rs->GetInt("CatID") != 3) {
            rs->Delete();
            EXPECT_THROW(rs->Get("ID"), RecordSetError);
        }
    }
    EXPECT_EQ(walked, c.walked);
    EXPECT_EQ(visibleIds(*rs), c.left);
    rs->ClearFilter();
    EXPECT_EQ(rs->LiveRowCount(), rs->RecordCount());
    // After clearing the filter, the live count must equal the visible count, and six minus the
    // number of deletions must remain.
    EXPECT_EQ(visibleIds(*rs).size(), 6 - (c.walked.size() - c.left.size()));
}

// TrxDesc desc orders Zoo 6, rent 2, O'Brien 3, Gas 5, Food 1, food 4. TrxAmt >= 0 hides ID 5
// (-3), and only the CatID 3 rows, 2 and 6, survive each walk.
INSTANTIATE_TEST_SUITE_P(RecordSetWalks, RecordSetDeleteWalk,
                         testing::Values(WalkCase{"", "", {1, 2, 3, 4, 5, 6}, {2, 6}},
                                         WalkCase{"", "TrxDesc desc", {6, 2, 3, 5, 1, 4}, {6, 2}},
                                         WalkCase{"TrxAmt >= 0", "", {1, 2, 3, 4, 6}, {2, 6}},
                                         WalkCase{"CatID = 7", "ID desc", {4, 3, 1}, {}}));

TEST(RecordSetMove, DeleteThenMoveSteps)
{
    auto rs = makeExpenses();
    // Move(2) from ID 1 lands on ID 3. After deleting it, Move(1) from the deleted row still
    // reaches ID 4.
    rs->Move(2);
    rs->Delete(); // ID 3
    EXPECT_FALSE(rs->Eof());
    rs->Move(1);
    EXPECT_EQ(rs->GetInt("ID"), 4);
    rs->Delete(); // ID 4
    // Moving back from deleted ID 4 skips deleted ID 3 and lands on ID 2, so deleted rows are not
    // counted in either direction.
    rs->Move(-1);
    EXPECT_EQ(rs->GetInt("ID"), 2);
    rs->MoveLast();
    rs->Delete(); // ID 6, the last
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(visibleIds(*rs), (std::vector<int>{1, 2, 5}));
}

TEST(RecordSetAddNew, AppearsUnderTheFilterUntilItIsApplied)
{
    auto rs = makeExpenses();
    rs->SetSort("TrxAmt");
    rs->SetFilter("CatID = 7");
    // The new record appears at the end of the view even though its null CatID fails the filter.
    // Its null text reads as empty text.
    rs->AddNew();
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    EXPECT_TRUE(rs->IsNull("CatID"));
    EXPECT_EQ(rs->GetText("TrxDesc"), "");
    rs->Set("ID", 7);
    rs->Set("CatID", 2);
    rs->Set("TrxAmt", 1);
    // The new row is appended after the filtered rows sorted by TrxAmt. LiveRowCount counts all
    // seven records, whatever the filter.
    EXPECT_EQ(visibleIds(*rs), (std::vector<int>{4, 1, 3, 7})); // appended after the sorted ones
    EXPECT_EQ(rs->LiveRowCount(), 7);
    // Applying the same filter again drops the new record. Under CatID = 2 it sorts after ID 5,
    // since 1 is more than -3.
    rs->SetFilter(rs->Filter());
    EXPECT_EQ(visibleIds(*rs), (std::vector<int>{4, 1, 3}));
    rs->SetFilter("CatID = 2");
    EXPECT_EQ(visibleIds(*rs), (std::vector<int>{5, 7}));
}

// What a screen keeps worked out from a table (its month list, the recent activity) lasts exactly as long as this
// stamp: any change of contents must move it, and looking at the records must not.
TEST(RecordSetContentsStamp, MovesWithEveryChangeAndOnlyThen)
{
    auto rs = makeExpenses();
    auto stamp = rs->ContentsStamp();
    const auto moved = [&] {
        const auto now = rs->ContentsStamp();
        const bool changed = now != stamp;
        stamp = now;
        return changed;
    };
    // Sorting, filtering, moving and reading must leave the stamp alone.
    rs->SetSort("TrxDesc desc");
    rs->SetFilter("CatID = 7");
    rs->MoveLast();
    (void)rs->Get("TrxAmt");
    EXPECT_FALSE(moved()) << "looking";
    // Writing back the value a field already holds counts as no change.
    rs->Set("CatID", rs->GetInt("CatID"));
    EXPECT_FALSE(moved()) << "a number set to the value it holds";
    rs->Set("TrxAmt", 99);
    EXPECT_TRUE(moved()) << "an amount";
    rs->Set("TrxDesc", "Other");
    EXPECT_TRUE(moved()) << "a text";
    rs->AddNew();
    EXPECT_TRUE(moved()) << "an addition";
    rs->Delete();
    EXPECT_TRUE(moved()) << "a deletion";

    auto other = makeExpenses();
    const auto otherStamp = other->ContentsStamp();
    // Two sets built alike still have different stamps, so a stamp never stands for another set's
    // contents.
    EXPECT_NE(otherStamp, stamp) << "equal contents of another record set";
    // swap exchanges the stamps along with the contents.
    rs->swap(*other);
    EXPECT_EQ(rs->ContentsStamp(), otherStamp) << "the stamp goes with the contents";
}
