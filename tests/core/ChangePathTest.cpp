// SPDX-License-Identifier: MIT
// The one change path: every change is one step, all or nothing across tables and across a process end, and Undo
// and Redo walk the steps, also after a restart.
#include "change/ChangePath.h"
#include "budget/YearFigures.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "budget/cRecurring.h"
#include "import/ImportCommit.h"
#include "support/AppFixture.h"
#include "support/FaultyFileOps.h"

#include <array>
#include <functional>
#include <map>
#include <random>

namespace pursekin {
namespace {

using test::FaultyFileOps;

/// Every table's records, declared fields only, in ID order, and the settings: what a change must leave the same in
/// memory as on disk.
using State = std::array<std::vector<std::string>, 6>;

State stateOf(AppContext& app)
{
    State state;
    const std::array<const cTextTable*, 5> tables = {&app.gCategory->table(), &app.gBudget->table(),
                                                     &app.gExpense->table(), &app.gIncome->table(),
                                                     &app.gRecurring->table()};
    for (std::size_t t = 0; t < tables.size(); ++t) {
        RecordView& rs = tables[t]->rs();
        rs.ClearFilter();
        rs.SetSort("ID");
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            std::string row;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const std::string& name = rs.Field(i).name;
                if (name != "Modified" && name != "New" && name != "RowNumber") {
                    row += rs.Get(i).toText() + "|";
                }
            }
            state[t].push_back(row);
        }
    }
    state[5].push_back(app.settings->historyText());
    return state;
}

std::string show(const State& state)
{
    std::string text;
    for (const auto& rows : state) {
        text += "[";
        for (const auto& row : rows) {
            text += row + " ";
        }
        text += "] ";
    }
    return text;
}

Money money(const char* text)
{
    return *Money::parse(text);
}

class ChangePathTest : public test::AppFixture
{
protected:
    ChangePathTest()
    {
        table("category.txt", {"1|Food", "2|Rent"});
        table("budget.txt", {"1|2|2004|1|300", "2|2|2004|2|800"});
        table("expense.txt", {"1|2/3/2004|1|Bread|3.5"});
        table("income.txt", {"1|2/1/2004|Salary|2000"});
    }

    /// What a fresh start over the folder reads (after finishing or taking back an interrupted change).
    State onDisk()
    {
        PosixFileOps real;
        FixedClock sameDay = clock;
        test::ScriptedPrompt quiet;
        AppContext fresh(dir.path(), real, sameDay, quiet);
        fresh.changes->recover();
        fresh.createTables();
        return stateOf(fresh);
    }

    void restart(FileOps& ops) { start(ops); }

    bool addExpense(const std::string& category, const std::string& description, const char* amount)
    {
        cExpense& e = *app->gExpense;
        e.AddNew();
        e.setTrxDate(Date::fromYmd(2004, 3, 10));
        e.setCatDesc(category);
        e.setTrxDesc(description);
        e.setTrxAmt(money(amount));
        return e.Save();
    }

    bool addBudgetLine(const std::string& category, int month)
    {
        cBudget& b = *app->gBudget;
        b.AddNew();
        b.setMnth(static_cast<std::int16_t>(month));
        b.setYr(2004);
        b.setCatDesc(category);
        b.setAmount(money("40"));
        return b.Save();
    }

    /// Adds a budget line to a fresh folder with the process ending right after file operation `n`, and lets the
    /// program go; false when the change took fewer operations than that.
    bool addBudgetLineEndingAfter(int n)
    {
        table("category.txt", {"1|Food", "2|Rent"});
        table("budget.txt", {"1|2|2004|1|300", "2|2|2004|2|800"});
        dir.writeBytes("DataFiles/history.txt", "");
        std::filesystem::remove(dir / "DataFiles" / "change-in-progress.txt");
        FaultyFileOps faulty;
        start(faulty);
        faulty.restartCount();
        faulty.dieAfter(n);
        prompt.allowAny(true);
        addBudgetLine("Travel", 3);
        prompt.allowAny(false);
        const bool reached = faulty.count() >= n;
        app.reset();
        return reached;
    }

    bool import(int expenses, int income)
    {
        ImportPlan plan;
        for (int i = 0; i < expenses + income; ++i) {
            ImportRow row;
            row.source.line = i + 1;
            row.source.date = Date::fromYmd(2004, 2, 5 + i);
            row.source.amount = i < expenses ? money("-9.99") : money("120");
            row.source.description = "Row " + std::to_string(i);
            row.catId = i < expenses ? 1 : 0;
            row.ticked = true;
            row.categoryBudgeted = true;
            plan.rows.push_back(row);
        }
        return commitImport(*app, plan).done;
    }

    bool addRecurring(const std::string& description)
    {
        cRecurring& r = *app->gRecurring;
        r.AddNew();
        RecurringItem item;
        item.catId = 1;
        item.description = description;
        item.amount = money("45");
        item.schedule.first = Date::fromYmd(2004, 3, 1);
        r.setItem(item);
        return r.Save();
    }

    bool switchCarryOver(std::int32_t catId, bool on)
    {
        return writeCarryOver(*app, catId, "Food", on ? std::optional(CarryOver{2004, 2, false}) : std::nullopt).ok();
    }
};

// Random sequences of changes, undos, redos and restarts against a simple model: the list of states each step
// left. After every step memory and disk agree, and Undo and Redo move exactly one step along the list.
TEST_F(ChangePathTest, RandomChangesUndosRedosAndRestartsMatchTheModel)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        dir.writeBytes("DataFiles/history.txt", "");
        table("category.txt", {"1|Food", "2|Rent"});
        table("budget.txt", {"1|2|2004|1|300", "2|2|2004|2|800"});
        table("expense.txt", {"1|2/3/2004|1|Bread|3.5"});
        table("income.txt", {"1|2/1/2004|Salary|2000"});
        dir.writeBytes("DataFiles/recurring.txt", "");
        dir.writeBytes("DataFiles/appdat.dat", "[Variables]\r\nAgreement=1\r\n");
        PosixFileOps real;
        start(real);
        std::vector<State> states{stateOf(*app)};
        std::size_t at = 0; // states[at] is the state now; states after it can be redone
        int names = 0;
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto anyId = [&](const cTextTable& t) -> std::int32_t {
            const auto count = t.RecordCount();
            if (count == 0) {
                return 0;
            }
            t.rs().ClearFilter();
            t.rs().SetSort("ID");
            t.rs().MoveFirst();
            t.rs().Move(pick(static_cast<int>(count)));
            return static_cast<std::int32_t>(t.rs().GetInt("ID"));
        };
        for (int step = 0; step < 60; ++step) {
            const int what = pick(14);
            bool changed = false;
            const std::string name = "N" + std::to_string(++names);
            switch (what) {
            case 0:
            case 1:
                changed = addExpense(pick(3) == 0 ? "Cat " + name : "Food", name, "12.5");
                break;
            case 2:
                if (const std::int32_t id = anyId(app->gExpense->table())) {
                    app->gExpense->Load(id);
                    app->gExpense->setTrxAmt(money(pick(2) ? "1.25" : "99"));
                    changed = app->gExpense->Save();
                }
                break;
            case 3:
                if (const std::int32_t id = anyId(app->gExpense->table())) {
                    changed = app->gExpense->Delete(id) && app->gExpense->Save();
                }
                break;
            case 4:
                changed = addBudgetLine("Line " + name, 1 + pick(12));
                break;
            case 5:
                if (const std::int32_t id = anyId(app->gBudget->table())) {
                    changed = app->gBudget->Delete(id) && app->gBudget->Save();
                }
                break;
            case 6: {
                app->gIncome->AddNew();
                app->gIncome->setIncDate(Date::fromYmd(2004, 3, 1));
                app->gIncome->setIncDesc(name);
                app->gIncome->setIncAmt(money("10"));
                changed = app->gIncome->Save();
                break;
            }
            case 7: {
                // A month without lines takes a copy of the month before; a month with lines stays as it is.
                const auto month = static_cast<std::int16_t>(1 + pick(12));
                const bool empty = app->gBudget->GetMonthBudget(month, 2004, false)->RecordCount() == 0;
                const bool before =
                    month > 1 &&
                    app->gBudget->GetMonthBudget(static_cast<std::int16_t>(month - 1), 2004, false)->RecordCount() > 0;
                app->gBudget->GetMonthBudget(month, 2004, true);
                changed = empty && before;
                break;
            }
            case 8:
                changed = import(1 + pick(3), pick(3));
                break;
            case 11:
                changed = addRecurring(name);
                break;
            case 12: {
                // Switching a category's carry-over as it stands already is no change.
                ASSERT_TRUE(switchCarryOver(1 + pick(2), pick(2) == 0));
                changed = stateOf(*app) != states[at];
                break;
            }
            case 13:
                if (const std::int32_t id = anyId(app->gRecurring->table())) {
                    changed = app->gRecurring->Delete(id) && app->gRecurring->Save();
                }
                break;
            case 9:
                if (at > 0) {
                    ASSERT_TRUE(isDone(app->changes->undo()));
                    --at;
                    ASSERT_EQ(show(stateOf(*app)), show(states[at])) << "after undo";
                    ASSERT_EQ(show(onDisk()), show(states[at]));
                } else {
                    EXPECT_FALSE(app->changes->undoText());
                }
                continue;
            case 10:
                if (at + 1 < states.size()) {
                    ASSERT_TRUE(isDone(app->changes->redo()));
                    ++at;
                    ASSERT_EQ(show(stateOf(*app)), show(states[at])) << "after redo";
                } else {
                    EXPECT_FALSE(app->changes->redoText());
                }
                continue;
            }
            if (changed) {
                states.resize(at + 1);
                states.push_back(stateOf(*app));
                ++at;
            }
            ASSERT_EQ(show(stateOf(*app)), show(states[at])) << "operation " << what;
            ASSERT_EQ(show(onDisk()), show(states[at])) << "operation " << what;
            if (pick(6) == 0) {
                start(real);
                ASSERT_EQ(show(stateOf(*app)), show(states[at])) << "after a restart";
                ASSERT_EQ(app->changes->undoText().has_value(), at > 0);
                ASSERT_EQ(app->changes->redoText().has_value(), at + 1 < states.size());
            }
        }
        app.reset();
    }
}

struct FaultCase
{
    const char* name;
    std::function<void()> before; ///< what is done, and kept, before the change
    std::function<bool()> change;
};

// Each change that spans tables, and Undo and Redo, with each of its file operations failing in turn and with the
// process ending after each of them: afterwards the change is wholly there or wholly absent, memory is what the
// files hold, a failure says what failed, and the history still matches the tables.
TEST_F(ChangePathTest, EveryFileOperationFailingOrEndingTheProcessLeavesTheChangeWholeOrAbsent)
{
    const std::vector<FaultCase> cases = {
        {"a budget line with a new category", [] {}, [this] { return addBudgetLine("Travel", 3); }},
        {"an import of debits and credits", [] {}, [this] { return import(2, 1); }},
        {"carry-over switched on", [] {}, [this] { return switchCarryOver(1, true); }},
        {"undo of carry-over switched off",
         [this] {
             ASSERT_TRUE(switchCarryOver(1, true));
             ASSERT_TRUE(switchCarryOver(1, false));
         },
         [this] { return app->changes->undo().ok(); }},
        {"a recurring item", [] {}, [this] { return addRecurring("Rent"); }},
        {"a copy of the month before", [] {},
         [this] {
             app->gBudget->GetMonthBudget(3, 2004, true);
             return app->gBudget->ErrDesc().empty();
         }},
        {"undo of an import", [this] { ASSERT_TRUE(import(2, 1)); }, [this] { return app->changes->undo().ok(); }},
        {"redo of an expense with a new category",
         [this] {
             ASSERT_TRUE(addExpense("Gifts", "Flowers", "20"));
             ASSERT_TRUE(isDone(app->changes->undo()));
         },
         [this] { return app->changes->redo().ok(); }},
    };
    const auto fresh = [this] {
        table("category.txt", {"1|Food", "2|Rent"});
        table("budget.txt", {"1|2|2004|1|300", "2|2|2004|2|800"});
        table("expense.txt", {"1|2/3/2004|1|Bread|3.5"});
        table("income.txt", {"1|2/1/2004|Salary|2000"});
        dir.writeBytes("DataFiles/recurring.txt", "");
        dir.writeBytes("DataFiles/appdat.dat", "[Variables]\r\nAgreement=1\r\n");
        dir.writeBytes("DataFiles/history.txt", "");
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The states before and after the change, from a run without faults.
        fresh();
        PosixFileOps real;
        start(real);
        c.before();
        const State before = stateOf(*app);
        const std::optional<std::string> undoBefore = app->changes->undoText();
        ASSERT_TRUE(c.change());
        const State after = stateOf(*app);
        const std::optional<std::string> undoAfter = app->changes->undoText();
        ASSERT_NE(show(before), show(after));
        for (const bool ends : {false, true}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE((ends ? "the process ends after operation " : "operation ") + std::to_string(n) +
                             (ends ? "" : " fails"));
                fresh();
                FaultyFileOps faulty;
                start(faulty);
                c.before();
                faulty.restartCount();
                if (ends) {
                    faulty.dieAfter(n);
                } else {
                    faulty.failAt(n);
                }
                prompt.allowAny(true);
                const bool done = c.change();
                prompt.allowAny(false);
                const bool reached = faulty.count() >= n;
                faulty.failAt(0);
                faulty.dieAfter(0);
                if (!ends) {
                    const State now = stateOf(*app);
                    EXPECT_EQ(show(now), show(done ? after : before));
                    EXPECT_EQ(show(onDisk()), show(now));
                    EXPECT_EQ(app->changes->undoText(), done ? undoAfter : undoBefore);
                }
                // Started again: the change is there wholly or not at all, and Undo names the step that is there.
                start(real);
                const State restarted = stateOf(*app);
                const bool whole = show(restarted) == show(after);
                EXPECT_TRUE(whole || show(restarted) == show(before)) << show(restarted);
                EXPECT_EQ(app->changes->undoText(), whole ? undoAfter : undoBefore);
                if (!ends) {
                    EXPECT_TRUE(recovered.empty());
                }
                if (!reached) {
                    break;
                }
            }
        }
    }
}

// The process ending at each point of a change's tidying-up: the start after it finishes what was left and says so,
// but a commit record left alone once everything was in place (its removal failed; the user was told the change was
// saved) is removed without a word.
TEST_F(ChangePathTest, AStartSaysAChangeWasCompletedOnlyWhenItWasNot)
{
    struct Ending
    {
        int afterOperation;
        std::vector<std::string> said;
        std::vector<std::string> budget;
    };
    std::vector<Ending> endings;
    for (int n = 1; n < 40; ++n) {
        if (!addBudgetLineEndingAfter(n)) {
            break;
        }
        if (!std::filesystem::exists(dir / "DataFiles" / "change-in-progress.txt")) {
            continue;
        }
        PosixFileOps real;
        AppContext again(dir.path(), real, clock, prompt);
        endings.push_back({n, again.changes->recover(), {}});
        endings.back().budget = lines("budget.txt");
        EXPECT_FALSE(std::filesystem::exists(dir / "DataFiles" / "change-in-progress.txt"));
    }
    ASSERT_GE(endings.size(), 2u);
    const std::vector<std::string> whole{"1|2|2004|1|300", "2|2|2004|2|800", "3|3|2004|3|40"};
    for (const Ending& e : endings) {
        SCOPED_TRACE("the process ends after operation " + std::to_string(e.afterOperation));
        EXPECT_EQ(e.budget, whole);
    }
    // The last ending that leaves the record is the one after everything else was in place.
    EXPECT_TRUE(endings.back().said.empty()) << endings.back().said.front();
    ASSERT_EQ(endings.front().said.size(), 1u);
    EXPECT_NE(endings.front().said[0].find("has now been completed"), std::string::npos) << endings.front().said[0];
}

// A commit record is only ever under its name whole, so one that cannot be read was damaged after the fact, when
// some tables may already be the new ones: at every point of a change, start-up then changes no file at all and
// says why, rather than half-undoing.
TEST_F(ChangePathTest, ADamagedCommitRecordStopsRecoveryWithEveryFileLeftAsItIs)
{
    const auto folder = [this] {
        std::map<std::string, std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "DataFiles")) {
            out[entry.path().filename().string()] = dir.readBytes("DataFiles/" + entry.path().filename().string());
        }
        return out;
    };
    int damaged = 0;
    for (int n = 1; n < 40; ++n) {
        SCOPED_TRACE("the process ends after operation " + std::to_string(n));
        if (!addBudgetLineEndingAfter(n)) {
            break;
        }
        const std::filesystem::path record = dir / "DataFiles" / "change-in-progress.txt";
        if (!std::filesystem::exists(record)) {
            continue;
        }
        ++damaged;
        std::string bytes = dir.readBytes("DataFiles/change-in-progress.txt");
        bytes[bytes.size() / 2] ^= 0x20;
        dir.writeBytes("DataFiles/change-in-progress.txt", bytes);
        const auto before = folder();
        PosixFileOps real;
        AppContext again(dir.path(), real, clock, prompt);
        const std::vector<std::string> said = again.changes->recover();
        EXPECT_TRUE(again.changes->recoveryStopped());
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("cannot be read"), std::string::npos) << said[0];
        EXPECT_EQ(folder(), before);
    }
    EXPECT_GT(damaged, 0) << "some process ends must leave a commit record";
}

TEST_F(ChangePathTest, UndoNamesTheStepAndIsRefusedWhenTheRecordChangedOutside)
{
    start();
    ASSERT_TRUE(addExpense("Gifts", "Flowers", "20"));
    EXPECT_EQ(app->changes->undoText(), "Undo Add Expense \u201CFlowers\u201D 20.00");
    ASSERT_TRUE(app->gBudget->Load(1));
    ASSERT_TRUE(app->gBudget->Delete(1) && app->gBudget->Save());
    EXPECT_EQ(app->changes->undoText(), "Undo Delete Budget Line \u201CFood\u201D February 2004");

    // Another program changes the expense just added; the step before it is taken back first, as usual.
    ASSERT_TRUE(isDone(app->changes->undo()));
    std::string bytes = dir.readBytes("DataFiles/expense.txt");
    bytes.replace(bytes.find("Flowers"), 7, "Roses");
    dir.writeBytes("DataFiles/expense.txt", bytes);
    const State outside = onDisk();
    const Done refusedUndo = app->changes->undo();
    ASSERT_FALSE(refusedUndo.ok());
    const std::string& error = refusedUndo.message();
    EXPECT_NE(error.find("Flowers"), std::string::npos) << error;
    EXPECT_NE(error.find("outside Pursekin"), std::string::npos) << error;
    EXPECT_EQ(show(stateOf(*app)), show(outside));
    EXPECT_EQ(show(onDisk()), show(outside));
    EXPECT_EQ(app->changes->undoText(), "Undo Add Expense \u201CFlowers\u201D 20.00");
}

TEST_F(ChangePathTest, UndoAfterAStepTakesBackEveryLaterStepAsOneStep)
{
    start();
    ASSERT_TRUE(addExpense("Food", "One", "1"));
    const State first = stateOf(*app);
    const std::uint64_t firstStep = app->changes->history().entries().back().id;
    ASSERT_TRUE(addExpense("Gifts", "Two", "2"));
    ASSERT_TRUE(app->gExpense->Load(2));
    app->gExpense->setTrxAmt(money("5"));
    ASSERT_TRUE(app->gExpense->Save());
    const State last = stateOf(*app);

    ASSERT_TRUE(isDone(app->changes->undoAfter(firstStep)));
    EXPECT_EQ(show(stateOf(*app)), show(first));
    EXPECT_EQ(app->changes->undoText(), "Undo Undo Everything After \u201CAdd Expense \u201COne\u201D 1.00\u201D");
    ASSERT_TRUE(isDone(app->changes->undo()));
    EXPECT_EQ(show(stateOf(*app)), show(last));
}

TEST_F(ChangePathTest, ATornOrDamagedHistoryNeverStopsTheProgramNorTouchesTheTables)
{
    start();
    ASSERT_TRUE(addExpense("Food", "One", "1"));
    ASSERT_TRUE(addExpense("Food", "Two", "2"));
    const State tables = stateOf(*app);
    const std::string whole = dir.readBytes("DataFiles/history.txt");

    // A crash while the last line was written: that step is gone from the history, the one before it is not.
    dir.writeBytes("DataFiles/history.txt", whole.substr(0, whole.size() - 5));
    start();
    EXPECT_EQ(historyProblem, "");
    EXPECT_EQ(app->changes->history().entries().size(), 1u);
    EXPECT_EQ(show(stateOf(*app)), show(tables));
    ASSERT_TRUE(addExpense("Food", "Three", "3"));
    start();
    EXPECT_EQ(app->changes->history().entries().size(), 2u);

    // A line altered in the middle: the history is put aside, a new one begins, the tables are as they were.
    std::string damaged = dir.readBytes("DataFiles/history.txt");
    damaged[damaged.find("One")] = 'X';
    dir.writeBytes("DataFiles/history.txt", damaged);
    const State withThree = stateOf(*app);
    start();
    EXPECT_NE(historyProblem.find("damaged"), std::string::npos) << historyProblem;
    EXPECT_FALSE(app->changes->undoText());
    EXPECT_EQ(dir.readBytes("DataFiles/history.txt.damaged"), damaged);
    EXPECT_EQ(show(stateOf(*app)), show(withThree));
    ASSERT_TRUE(addExpense("Food", "Four", "4"));
    start();
    EXPECT_EQ(app->changes->undoText(), "Undo Add Expense \u201CFour\u201D 4.00");
}

TEST_F(ChangePathTest, TrimmingKeepsAThousandStepsOrAYearWhicheverIsMore)
{
    struct Case
    {
        int oldSteps;    ///< steps two years old
        int recentSteps; ///< steps of this week
        std::size_t kept;
    };
    for (const Case& c : {Case{5, 10, 15}, Case{1500, 10, 1000}, Case{20, 1200, 1200}}) {
        std::string file;
        std::uint64_t id = 1;
        const std::int64_t today = static_cast<std::int64_t>(clock.today().serial()) * 86400;
        for (int i = 0; i < c.oldSteps + c.recentSteps; ++i, ++id) {
            Step step{id, i < c.oldSteps ? today - 730 * 86400 : today, "Step", {}};
            step.changes.push_back({TableKind::Category, 1, RecordValues{{"ID", "1"}, {"CatDesc", "A"}},
                                    RecordValues{{"ID", "1"}, {"CatDesc", "B"}}});
            file += History::stepLine(step);
        }
        PosixFileOps real;
        History history(real, dir.path() / "DataFiles" / "history.txt");
        dir.writeBytes("DataFiles/history.txt", file);
        EXPECT_EQ(history.load(today), "");
        EXPECT_EQ(history.entries().size(), c.kept);
        History again(real, dir.path() / "DataFiles" / "history.txt");
        again.load(today);
        EXPECT_EQ(again.entries().size(), c.kept);
        EXPECT_EQ(again.entries().back().id, id - 1);
    }
}

TEST_F(ChangePathTest, ARefusedBudgetLineTakesItsNewCategoryBackToo)
{
    start();
    const State before = stateOf(*app);
    cBudget& b = *app->gBudget;
    b.AddNew();
    b.setMnth(2);
    b.setYr(2004);
    b.setCatDesc("Food"); // the month has a line for Food already
    b.setAmount(money("5"));
    EXPECT_FALSE(b.Save());
    EXPECT_EQ(b.ErrDesc(), "Category already exists for this month/year");

    b.AddNew();
    b.setMnth(2);
    b.setYr(2004);
    b.setCatDesc(std::string(51, 'x')); // refused by the category table: too long
    b.setAmount(money("5"));
    EXPECT_FALSE(b.Save());
    EXPECT_EQ(show(stateOf(*app)), show(before));
    EXPECT_EQ(show(onDisk()), show(before));
    EXPECT_FALSE(app->changes->undoText());
}

} // namespace
} // namespace pursekin
