// SPDX-License-Identifier: MIT
// A record set under a long random run of edits, filters and sorts, held against a plain model of its rows.
#include "RecordSetTestSupport.h"
#include "storage/RecordSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace pursekin;
using pursekin::test::day;
using pursekin::test::visibleIds;

// Large enough that equality and range filters are answered through column indexes and that sorts count dates and
// categories rather than compare them. The expected rows come from walking the unfiltered set in its order and
// testing each record here, and expected orders from a stable sort of that walk, so every way of filtering and
// sorting is held to the same answer while values change, records come and go and the order is replaced.
TEST(RecordSetRandomTable, FiltersAndSortsAgreeWithAModel)
{
    // The fixed seed makes every run draw the same sequence, so a failing round can be reproduced.
    std::mt19937 rng(20040301);
    // Both ends of the range are inclusive. Each call makes a fresh distribution but draws from
    // the shared engine.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Dates are drawn as base plus 0 to 730 days, so they span about two years from 1/1/2003.
    const int base = day(1, 1, 2003).serial();

    auto rs = RecordSet::create();
    rs->AppendField("ID", FieldType::Integer);
    rs->AppendField("TrxDate", FieldType::Date);
    rs->AppendField("CatID", FieldType::Integer);
    rs->AppendField("TrxAmt", FieldType::Currency);
    rs->AppendField("TrxDesc", FieldType::Text, 10);
    rs->Open();
    int nextId = 1;
    // The new record stays current. Date, category and description are each left null when pick(0,
    // 30) yields 0, about 1 in 31, so nulls appear in every indexed field; the amount is always
    // set.
    const auto addRandom = [&] {
        rs->AddNew();
        rs->Set("ID", nextId++);
        if (pick(0, 30) != 0) {
            rs->Set("TrxDate", Date::fromSerial(base + pick(0, 730)));
        }
        if (pick(0, 30) != 0) {
            rs->Set("CatID", pick(1, 25));
        }
        rs->Set("TrxAmt", Money::fromRaw(pick(-50000, 500000)));
        // The descriptions differ only in case or are empty, so sorting by TrxDesc meets many
        // case-insensitive ties and both empty text and null.
        const char* descs[] = {"a", "B", "b", "Ab", "ab", ""};
        if (pick(0, 30) != 0) {
            rs->Set("TrxDesc", descs[pick(0, 5)]);
        }
    };
    for (int i = 0; i < 8000; ++i) {
        addRandom();
    }

    struct Row
    {
        int id;
        std::optional<int> date, cat;
        std::int64_t amt;
        std::optional<std::string> folded; // TrxDesc in lower case
    };
    // Reads the rows in the set's current order. Callers clear the filter first, so every live
    // record is read in the order of the last sort.
    const auto walk = [&] {
        std::vector<Row> rows;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            Row r{static_cast<int>(rs->GetInt("ID")), std::nullopt, std::nullopt, rs->GetMoney("TrxAmt").raw(),
                  std::nullopt};
            if (!rs->IsNull("TrxDesc")) {
                r.folded = rs->GetText("TrxDesc");
                // Descriptions are folded to lower case because the set compares text without
                // regard to case.
                for (char& ch : *r.folded) {
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                }
            }
            if (!rs->IsNull("TrxDate")) {
                r.date = rs->GetDate("TrxDate").serial();
            }
            if (!rs->IsNull("CatID")) {
                r.cat = static_cast<int>(rs->GetInt("CatID"));
            }
            rows.push_back(r);
        }
        return rows;
    };
    // Null is the least value: first ascending, last descending.
    const auto nullLeast = [](const auto& x, const auto& y) {
        // Returns -1, 0 or 1. Two nulls are equal, and a null against a value is the smaller:
        // (nullopt, 5) gives -1.
        return x.has_value() == y.has_value() ? (x ? (*x > *y) - (*x < *y) : 0) : (x ? 1 : -1);
    };
    // Each key string is paired with a comparison that must give the same order as the record set,
    // once it is stable-sorted from the previous order.
    const struct
    {
        const char* keys;
        std::function<bool(const Row&, const Row&)> less;
    } sorts[] = {
        {"", [](const Row& x, const Row& y) { return x.id < y.id; }}, // IDs grow in insertion order
        {"TrxDate desc, TrxDesc, TrxAmt",
         [&](const Row& x, const Row& y) {
             // A positive result means x has the later date, so x comes first under descending
             // dates.
             if (const int c = nullLeast(x.date, y.date)) {
                 return c > 0;
             }
             const int c = nullLeast(x.folded, y.folded);
             // Equal dates fall to the folded description ascending, then to the raw amount
             // ascending.
             return c != 0 ? c < 0 : x.amt < y.amt;
         }},
        {"CatID, ID desc",
         [&](const Row& x, const Row& y) {
             const int c = nullLeast(x.cat, y.cat);
             // Within one category, the higher ID comes first.
             return c != 0 ? c < 0 : x.id > y.id;
         }},
        {"TrxDesc", [&](const Row& x, const Row& y) { return nullLeast(x.folded, y.folded) < 0; }},
    };

    // Each round checks nine filters against the model, then makes twenty random changes. Every
    // fifth round also re-sorts.
    for (int round = 0; round < 30; ++round) {
        rs->ClearFilter();
        const std::vector<Row> all = walk();
        // The category ranges over 0 to 26, and the ID window can start near nextId, so some
        // filters match no rows or only part of a window.
        const int a = base + pick(0, 700), b = a + pick(0, 40), cat = pick(0, 26), id = pick(1, nextId);
        const std::int64_t amt = pick(0, 400000);
        // Optional comparisons such as r.cat == cat and r.date == a are false when the value is
        // null, which matches the set's rule that a null field fails every clause.
        const struct
        {
            std::string criteria;
            std::function<bool(const Row&)> holds;
        } filters[] = {
            {"TrxDate >= " + Date::fromSerial(a).toText() + " and TrxDate <= " + Date::fromSerial(b).toText(),
             [&](const Row& r) { return r.date && *r.date >= a && *r.date <= b; }},
            {"TrxDate >= " + Date::fromSerial(a).toText() + " and TrxDate <= " + Date::fromSerial(b).toText() +
                 " and CatID = " + std::to_string(cat),
             [&](const Row& r) { return r.date && *r.date >= a && *r.date <= b && r.cat == cat; }},
            {"CatID = " + std::to_string(cat) + " and (TrxAmt > " + Money::fromRaw(amt).toText() + " or TrxDate < " +
                 Date::fromSerial(a).toText() + ")",
             [&](const Row& r) { return r.cat == cat && (r.amt > amt || (r.date && *r.date < a)); }},
            {"ID >= " + std::to_string(id) + " and ID < " + std::to_string(id + 50) + " and CatID <> 3",
             [&](const Row& r) { return r.id >= id && r.id < id + 50 && r.cat && *r.cat != 3; }},
            {"TrxDate = '" + Date::fromSerial(a).toText() + "'", [&](const Row& r) { return r.date == a; }},
            {"CatID > 20 and CatID < 20", [](const Row&) { return false; }},
            {"CatID >= " + std::to_string(cat) + " and CatID <= " + std::to_string(cat + 2) + " and CatID <> " +
                 std::to_string(cat + 1),
             [&](const Row& r) { return r.cat && *r.cat >= cat && *r.cat <= cat + 2 && *r.cat != cat + 1; }},
            // These two leave nothing for an index to narrow, so they are scanned.
            {"TrxAmt >= " + Money::fromRaw(amt).toText() + " and CatID <> " + std::to_string(cat),
             [&](const Row& r) { return r.amt >= amt && r.cat && *r.cat != cat; }},
            {"CatID = " + std::to_string(cat) + " or TrxDate <= " + Date::fromSerial(a).toText(),
             [&](const Row& r) { return r.cat == cat || (r.date && *r.date <= a); }},
        };
        // The expected IDs keep the unfiltered walk's order, so a filter answered through an index
        // must still list rows in the view order.
        for (const auto& f : filters) {
            std::vector<int> expected;
            for (const Row& r : all) {
                if (f.holds(r)) {
                    expected.push_back(r.id);
                }
            }
            rs->SetFilter(f.criteria);
            ASSERT_EQ(visibleIds(*rs), expected) << "round " << round << ": " << f.criteria;
        }

        // Change the table between rounds: values, deletions, additions and the order.
        rs->ClearFilter();
        for (int k = 0; k < 20; ++k) {
            rs->MoveFirst();
            // From the first row, the cursor moves to a random visible position. The switch then
            // deletes it, changes its category or date, or appends a new record, each with chance
            // one in four.
            rs->Move(pick(0, static_cast<int>(rs->RecordCount()) - 1));
            switch (pick(0, 3)) {
            case 0:
                rs->Delete();
                break;
            case 1:
                rs->Set("CatID", pick(1, 25));
                break;
            case 2:
                // About one date change in six sets the date to null.
                rs->Set("TrxDate", pick(0, 5) == 0 ? Value() : Value(Date::fromSerial(base + pick(0, 730))));
                break;
            default:
                addRandom();
                break;
            }
        }
        // Rounds 4, 9, 14, 19, 24 and 29 sort, with index (round / 5 + 1) % 4 giving 1, 2, 3, 0,
        // 1, 2, so every key list is used.
        if (round % 5 == 4) {
            rs->ClearFilter();
            std::vector<Row> expected = walk();
            const auto& sort = sorts[(round / 5 + 1) % 4];
            // The model is stable-sorted from the walk, which is already in the previous sort's
            // order, so ties must keep that order. The new sort then stays for the later rounds'
            // filters.
            std::stable_sort(expected.begin(), expected.end(), sort.less);
            rs->SetSort(sort.keys);
            std::vector<int> expectedIds;
            for (const Row& r : expected) {
                expectedIds.push_back(r.id);
            }
            ASSERT_EQ(visibleIds(*rs), expectedIds) << "round " << round << ": " << sort.keys;
        }
    }
}
