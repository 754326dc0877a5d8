// SPDX-License-Identifier: MIT
// Finding expenses and income across all the years: the queries as the user types them, and the index that answers
// them staying what a walk over the tables would find, through every kind of change.
#include "find/FindExport.h"
#include "find/FindIndex.h"

#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "import/ImportCommit.h"
#include "support/AppFixture.h"

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <tuple>

namespace pursekin {
namespace {

struct FoldCase
{
    const char* text;
    const char* folded;
};

class FoldTest : public ::testing::TestWithParam<FoldCase>
{
};

TEST_P(FoldTest, CaseAndAccentsAreTakenOff)
{
    EXPECT_EQ(foldForSearch(GetParam().text), GetParam().folded);
}

// Case and Latin accents come off, ß becomes ss, and Œ, Ł and Æ become oe, l and ae; combining
// accents are dropped. Symbols, Greek and Japanese text and a lone byte that is not whole UTF-8
// pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, FoldTest,
                         ::testing::Values(FoldCase{"Café MÜLLER", "cafe muller"},
                                           FoldCase{"Straße STRASSE", "strasse strasse"},
                                           FoldCase{"Œuvre Łódź Ærø", "oeuvre lodz aero"},
                                           FoldCase{"Crème brûlée", "creme brulee"},
                                           FoldCase{"e\u0301te\u0301", "ete"}, // combining accents
                                           FoldCase{"3 × 4 ÷ 2 €", "3 × 4 ÷ 2 €"},
                                           FoldCase{"日本 Ελλάδα", "日本 Ελλάδα"}, FoldCase{"\xC3", "\xC3"}));

/// "E2 I3 E1": what a search found, in its order.
std::string shown(const FindIndex& index, const FindResults& results)
{
    // Each hit is a number that the index maps to a table and a record id.
    std::string text;
    for (const std::uint32_t hit : results.hits) {
        text += (text.empty() ? "" : " ") + std::string(index.table(hit) == TableKind::Expense ? "E" : "I") +
                std::to_string(index.id(hit));
    }
    return text;
}

class FindFixture : public test::AppFixture
{
protected:
    // The table files are Windows-1252, as the program writes them.
    FindFixture()
    {
        table("category.txt", {"1|Food", "2|Home"});
        table("budget.txt", {"1|3|2004|1|300", "2|3|2004|2|800"});
        // The bytes are Windows-1252 text, so "cafe muller" and "creme brulee" can find E1 and E5
        // only after the file is read and folded.
        table("expense.txt", {"1|3/2/2004|1|Caf\xe9 M\xfcller|12.5", "2|3/14/2004|2|Plumber repair|85",
                              "3|2/20/2004|2|PLUMBER visit|120", "4|12/5/2003|1|Supermarket groceries|45.1",
                              "5|3/15/2004|1|Cr\xe8me br\xfbl\xe9"
                              "e|7.25"});
        table("income.txt",
              {"1|3/1/2004|Salary March|2000", "2|2/1/2004|Salary February|2000", "3|3/10/2004|Plumber refund|12.50"});
    }
};

struct QueryCase
{
    const char* name;
    std::function<void(FindQuery&)> ask;
    const char* found;
};

class FindQueryTest : public FindFixture, public ::testing::WithParamInterface<QueryCase>
{
};

// A query holding only words, with every filter left at its default.
FindQuery words(const char* text)
{
    FindQuery q;
    q.text = text;
    return q;
}

const Date Today = Date::fromYmd(2004, 3, 15);

// Today is 15 March 2004 in the fixture.
TEST_P(FindQueryTest, FindsWhatTheQueryDescribesNewestFirst)
{
    // Each case starts the app afresh and builds an index over the fixture's tables.
    FindIndex index(start());
    FindQuery query;
    GetParam().ask(query);
    EXPECT_EQ(shown(index, index.search(query)), GetParam().found);
}

// Results come newest first. Words are matched as parts of words, each must occur, and spaces
// around them are ignored. A category selects expenses only, as income has none. Amount and date
// bounds include both ends: 80 to 150 finds 85 and 120, and 2/20 to 3/1 finds the records on both
// days. "12.5" and "12.50" read the same and find E1 and I3.
INSTANTIATE_TEST_SUITE_P(
    Queries, FindQueryTest,
    ::testing::Values(
        QueryCase{"OneWordAnyCase", [](FindQuery& q) { q.text = "plumber"; }, "E2 I3 E3"},
        QueryCase{"PartOfAWord", [](FindQuery& q) { q.text = "PLUM"; }, "E2 I3 E3"},
        QueryCase{"EveryWordMustMatch", [](FindQuery& q) { q.text = "  plum   REP "; }, "E2"},
        QueryCase{"NoRecordHasEveryWord", [](FindQuery& q) { q.text = "plumber visit repair"; }, ""},
        QueryCase{"AccentsIgnoredInTheText", [](FindQuery& q) { q.text = "cafe muller"; }, "E1"},
        QueryCase{"AccentsIgnoredInTheQuery", [](FindQuery& q) { q.text = "BRÛLÉE crème"; }, "E5"},
        QueryCase{"IncomeOnly",
                  [](FindQuery& q) {
                      q.text = "plumber";
                      q.kind = FindKind::Income;
                  },
                  "I3"},
        QueryCase{"ExpensesOnly",
                  [](FindQuery& q) {
                      q.text = "salary";
                      q.kind = FindKind::Expenses;
                  },
                  ""},
        QueryCase{"Category", [](FindQuery& q) { q.category = 2; }, "E2 E3"},
        QueryCase{"ExactAmountWithoutItsZero", [](FindQuery& q) { readAmountFilter("12.5", "", q); }, "I3 E1"},
        QueryCase{"ExactAmountWithItsZero", [](FindQuery& q) { readAmountFilter("12.50", "", q); }, "I3 E1"},
        QueryCase{"AmountRange", [](FindQuery& q) { readAmountFilter("80", "150", q); }, "E2 E3"},
        QueryCase{"AmountUpTo", [](FindQuery& q) { readAmountFilter("", "10", q); }, "E5"},
        QueryCase{"ThisMonth", [](FindQuery& q) { q.dates = quickRange(QuickRange::ThisMonth, Today); },
                  "E5 E2 I3 E1 I1"},
        QueryCase{"LastMonth", [](FindQuery& q) { q.dates = quickRange(QuickRange::LastMonth, Today); }, "E3 I2"},
        QueryCase{"LastYear", [](FindQuery& q) { q.dates = quickRange(QuickRange::LastYear, Today); }, "E4"},
        QueryCase{"ThisYearWithWords",
                  [](FindQuery& q) {
                      q.text = "salary";
                      q.dates = quickRange(QuickRange::ThisYear, Today);
                  },
                  "I1 I2"},
        QueryCase{"DatesGivenByHand",
                  [](FindQuery& q) {
                      q.dates = {Date::fromYmd(2004, 2, 20), Date::fromYmd(2004, 3, 1)};
                  },
                  "I1 E3"},
        QueryCase{"AllTime", [](FindQuery& q) { q.dates = quickRange(QuickRange::AnyDate, Today); },
                  "E5 E2 I3 E1 I1 E3 I2 E4"}),
    [](const ::testing::TestParamInfo<QueryCase>& p) { return std::string(p.param.name); });

TEST(FindQuickRange, LastMonthOfJanuaryIsTheDecemberBefore)
{
    // January 31, 2005 gives all of December 2004, the month before crossing back into the
    // previous year.
    const DateRange r = quickRange(QuickRange::LastMonth, Date::fromYmd(2005, 1, 31));
    EXPECT_EQ(r.from, Date::fromYmd(2004, 12, 1));
    EXPECT_EQ(r.to, Date::fromYmd(2004, 12, 31));
}

TEST(FindAmountFilter, RefusesWhatIsNoAmountAndKeepsNothingOfIt)
{
    FindQuery q;
    // Text that is no amount, in either bound, makes the read fail and leaves both bounds unset.
    EXPECT_FALSE(readAmountFilter("12.5.0", "", q));
    EXPECT_FALSE(q.amountFrom || q.amountTo);
    EXPECT_FALSE(readAmountFilter("1", "ten", q));
    EXPECT_FALSE(q.amountFrom || q.amountTo);
    // A bound of blanks is no bound: the read succeeds and sets nothing.
    EXPECT_TRUE(readAmountFilter(" ", "", q));
    EXPECT_FALSE(q.amountFrom || q.amountTo);
}

TEST_F(FindFixture, TotalsCountExpensesAndIncomeApart)
{
    FindIndex index(start());
    // The three plumber hits are E2, E3 and I3: expenses add up to 85 + 120 = 205.00, and income
    // is only I3's 12.50.
    const FindResults r = index.search(words("plumber"));
    EXPECT_EQ(r.hits.size(), 3U);
    EXPECT_EQ(r.expenses.format(), "205.00");
    EXPECT_EQ(r.income.format(), "12.50");
}

TEST_F(FindFixture, SortsByEveryColumnKeepingTiesInOrder)
{
    FindIndex index(start());
    FindResults r = index.search(FindQuery{});
    // Category sorting compares names, not ids, so the sort is given this id-to-name lookup.
    const auto names = [](std::int32_t cat) { return cat == 1 ? std::string("Food") : std::string("Home"); };
    // Each sort is stable, so ties keep the order left by the one before: I3 and E1 both hold
    // 12.50 and stay in search order, as do I1 and I2 at 2000.
    index.sort(r.hits, FindColumn::Amount, true, names);
    EXPECT_EQ(shown(index, r), "E5 I3 E1 E4 E2 E3 I1 I2");
    // Descending, "PLUMBER visit" comes before "Plumber repair", so case is not what orders them.
    index.sort(r.hits, FindColumn::Description, false, names);
    EXPECT_EQ(shown(index, r), "E4 I1 I2 E3 E2 I3 E5 E1");
    // Income has no category and sorts before Food and Home.
    index.sort(r.hits, FindColumn::Category, true, names);
    EXPECT_EQ(shown(index, r), "I1 I2 I3 E4 E5 E1 E3 E2");
    // Descending by kind puts income first; within each kind the category order stays.
    index.sort(r.hits, FindColumn::Kind, false, names);
    EXPECT_EQ(shown(index, r), "I1 I2 I3 E4 E5 E1 E3 E2");
    // Ascending by date runs from E4 in December 2003 up to E5 on 3/15/2004.
    index.sort(r.hits, FindColumn::Date, true, names);
    EXPECT_EQ(shown(index, r), "E4 I2 E3 I1 E1 I3 E2 E5");
}

TEST_F(FindFixture, ExportsWhatWasFoundInItsOrderAsTheExportWritesIt)
{
    // This replaces the expense table, so E2's description needs quoting and E3's starts like a
    // formula.
    table("expense.txt", {"2|3/14/2004|2|Plumber, \"quick\" repair|85", "3|2/20/2004|2|=plumber()|120.125"});
    AppContext& context = start();
    FindIndex index(context);
    const FindResults r = index.search(words("plumber"));
    // The rows keep the search order and lead with their kind; an income row leaves the category
    // fields empty, and 120.125 is written with four decimals.
    EXPECT_EQ(exportFoundCsv(context, index, r.hits),
              "Kind,ID,Date,CategoryID,Category,Description,Amount\r\n"
              "Expense,2,2004-03-14,2,Home,\"Plumber, \"\"quick\"\" repair\",85.00\r\n"
              "Income,3,2004-03-10,,,Plumber refund,12.50\r\n"
              "Expense,3,2004-02-20,2,Home,'=plumber(),120.1250\r\n");
}

/// What a walk over the tables finds, newest first: the model the index is held to.
std::string bruteForce(AppContext& app, const FindQuery& q)
{
    struct Row
    {
        Date date;
        int kind;
        std::int32_t id;
    };
    std::vector<Row> rows;
    // A record passes when every whitespace-separated word of the folded query occurs in its
    // folded description and every filter holds; kind 0 is an expense and kind 1 an income.
    const auto consider = [&](RecordView& rs, int kind, const char* date, const char* cat, const char* desc,
                              const char* amount) {
        const std::string text = foldForSearch(rs.GetText(desc));
        const std::string wanted = foldForSearch(q.text);
        std::istringstream words(wanted);
        for (std::string w; words >> w;) {
            if (text.find(w) == std::string::npos) {
                return;
            }
        }
        const Date d = rs.GetDate(date);
        const Money m = rs.GetMoney(amount);
        // The category test short-circuits on income, so the empty column name passed for income
        // is never read.
        if ((q.kind == FindKind::Expenses && kind != 0) || (q.kind == FindKind::Income && kind != 1) ||
            (q.category && (kind != 0 || rs.GetInt(cat) != *q.category)) || (q.dates.from && d < *q.dates.from) ||
            (q.dates.to && d > *q.dates.to) || (q.amountFrom && m < *q.amountFrom) || (q.amountTo && m > *q.amountTo)) {
            return;
        }
        rows.push_back({d, kind, static_cast<std::int32_t>(rs.GetInt("ID"))});
    };
    forEachRecord(app.gExpense->table(),
                  [&](RecordView& rs) { consider(rs, 0, "TrxDate", "CatID", "TrxDesc", "TrxAmt"); });
    forEachRecord(app.gIncome->table(), [&](RecordView& rs) { consider(rs, 1, "IncDate", "", "IncDesc", "IncAmt"); });
    // Sorting descending on date, then kind, then id puts income before expenses on the same day
    // and higher ids first.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.date, a.kind, a.id) > std::tie(b.date, b.kind, b.id);
    });
    std::string text;
    for (const Row& r : rows) {
        text += (text.empty() ? "" : " ") + std::string(r.kind == 0 ? "E" : "I") + std::to_string(r.id);
    }
    return text;
}

// Random adds, edits, deletes, imports, undos, redos and a table changed by another program: after each, every
// query finds what a walk over the tables finds, and a change that went through costs no build of the index.
TEST_F(FindFixture, TheIndexFindsWhatTheTablesHoldThroughEveryChange)
{
    // The words mix case and accents so that folding decides each match; "r" and "e" match many
    // records and "plumber cafe" needs two words.
    const std::vector<std::string> vocabulary = {"Plumber", "café", "Müller", "rent", "Straße", "bus", "Crème"};
    const std::vector<std::string> queries = {"",    "plumber", "cafe", "muller",       "strasse",
                                              "BUS", "creme",   "r",    "plumber cafe", "e"};
    // Fixed seeds make each run repeat the same changes and queries.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        AppContext& context = start();
        FindIndex index(context);
        // One search runs before any change, so the index is already in use when the first build
        // count is taken.
        index.search({});
        const auto text = [&] {
            return vocabulary[pick(vocabulary.size())] + " " + vocabulary[pick(vocabulary.size())];
        };
        // Days stop at 28, so every month drawn has the day.
        const auto date = [&] { return Date::fromYmd(2003 + static_cast<int>(pick(2)), 1 + pick(12), 1 + pick(28)); };
        // Amounts come from four raw values, so equal amounts recur and an exact-amount filter can
        // find records.
        const auto amount = [&] { return Money::fromRaw(static_cast<std::int64_t>(pick(4)) * 12500); };
        // Clears any filter and moves to a random record of the table; an empty table gives 0,
        // which the cases below treat as nothing to change.
        const auto anyId = [&](const cTextTable& t) -> std::int32_t {
            if (t.RecordCount() == 0) {
                return 0;
            }
            t.rs().ClearFilter();
            t.rs().MoveFirst();
            t.rs().Move(static_cast<long long>(pick(static_cast<std::size_t>(t.RecordCount()))));
            return static_cast<std::int32_t>(t.rs().GetInt("ID"));
        };
        for (int step = 0; step < 50; ++step) {
            // A change that went through is taken into the index as it is; only a table read again from its file
            // (or put back after a refusal) is indexed whole again.
            bool done = false;
            const int buildsBefore = index.builds();
            cExpense& e = *context.gExpense;
            cIncome& inc = *context.gIncome;
            // Ten cases with one draw each, so undo, which has two cases, comes twice as often as
            // any other change.
            switch (pick(10)) {
            case 0:
                e.AddNew();
                e.setTrxDate(date());
                // The category is set by name, not by id.
                e.setCatDesc(pick(2) ? "Food" : "Home");
                e.setTrxDesc(text());
                e.setTrxAmt(amount());
                done = e.Save();
                break;
            case 1:
                // An edit loads the record first; when the load fails nothing is saved and done
                // stays false.
                if (const std::int32_t id = anyId(e.table()); id && e.Load(id)) {
                    e.setTrxDesc(text());
                    e.setTrxDate(date());
                    e.setTrxAmt(amount());
                    done = e.Save();
                }
                break;
            case 2:
                if (const std::int32_t id = anyId(e.table()); id && e.Delete(id)) {
                    done = e.Save();
                }
                break;
            case 3:
                inc.AddNew();
                inc.setIncDate(date());
                inc.setIncDesc(text());
                inc.setIncAmt(amount());
                done = inc.Save();
                break;
            case 4:
                if (const std::int32_t id = anyId(inc.table()); id && inc.Delete(id)) {
                    done = inc.Save();
                }
                break;
            case 5: {
                // Three ticked rows per import: two negative amounts in category 1, at least one
                // unit below zero, and a positive 40 with no category. Each description carries
                // the step number, so each step's rows have different text.
                ImportPlan plan;
                for (int i = 0; i < 3; ++i) {
                    ImportRow row;
                    row.source.line = i + 1;
                    row.source.date = date();
                    row.source.amount = i == 2 ? Money::fromUnits(40) : -amount() - Money::fromUnits(1);
                    row.source.description = text() + " " + std::to_string(step);
                    row.catId = i == 2 ? 0 : 1;
                    row.ticked = true;
                    row.categoryBudgeted = true;
                    plan.rows.push_back(row);
                }
                done = commitImport(context, plan).done;
                break;
            }
            case 6:
            case 7:
                // Undo and redo count as done only when they report success.
                done = context.changes->undo().ok();
                break;
            case 8:
                done = context.changes->redo().ok();
                break;
            case 9:
                // One time in four the income file is rewritten and reopened; done stays false, so
                // this step may rebuild the index.
                if (pick(4) == 0) {
                    // Another program rewrote the income file: the screens read it again, and so must the index.
                    table("income.txt", {"1|3/1/2004|Bus pass|30", "7|1/9/2003|Rent refund|" + std::to_string(step)});
                    inc.Reopen();
                }
                break;
            }
            for (const std::string& q : queries) {
                FindQuery query = words(q.c_str());
                // Every query is run with a random kind and, at random, a date range or an exact
                // amount, and must equal the walk over the tables.
                query.kind = static_cast<FindKind>(pick(3));
                if (pick(3) == 0) {
                    query.dates = quickRange(static_cast<QuickRange>(pick(5)), Today);
                }
                if (pick(4) == 0) {
                    query.amountFrom = query.amountTo = amount();
                }
                ASSERT_EQ(shown(index, index.search(query)), bruteForce(context, query)) << "step " << step << " " << q;
            }
            // Only a change that went through is held to costing no build.
            if (done) {
                ASSERT_EQ(index.builds(), buildsBefore) << "step " << step;
            }
        }
    }
}

} // namespace
} // namespace pursekin
