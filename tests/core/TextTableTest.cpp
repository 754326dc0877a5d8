// SPDX-License-Identifier: MIT
#include "storage/cTextTable.h"

#include "support/FaultyFileOps.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace pursekin {
namespace {

using test::FaultyFileOps;
using test::TempDir;

/// One data-file line of the expense table (ID, TrxDate, CatID, TrxDesc, TrxAmt) with its CR LF.
std::string line(std::initializer_list<std::string_view> pieces)
{
    // Joins the pieces with FieldSep between them but not before the first or after the last, then
    // ends the line with CR LF, so {"1", "A"} gives "1", the separator, "A", CR, LF.
    std::string out;
    bool first = true;
    for (const auto piece : pieces) {
        if (!first) {
            out += FieldSep;
        }
        first = false;
        out += piece;
    }
    return out + "\r\n";
}

/// Raw file text written with "|" where the file has the separator, code 1.
std::string sep(std::string text)
{
    // Every '|' becomes the separator, so a case written this way cannot hold a literal '|' of its
    // own.
    std::replace(text.begin(), text.end(), '|', FieldSep);
    return text;
}

/// The declared fields of every record in the record set's order, "|"-separated, as a test can compare them.
std::vector<std::string> dump(cTextTable& table)
{
    // Walks the record set from MoveFirst to Eof, so it leaves the set at Eof; a test that reads
    // the current record must do so before calling dump or move back first.
    std::vector<std::string> rows;
    RecordView& rs = table.rs();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::string row;
        // Only the five declared fields: RowNumber, New and Modified are left out, so a comparison
        // of dumps ignores them.
        for (const char* field : {"ID", "TrxDate", "CatID", "TrxDesc", "TrxAmt"}) {
            if (!row.empty()) {
                row += '|';
            }
            // A field holding an empty value adds nothing between its separators, as in
            // "2|12/31/2004|1||-3".
            row += rs.Get(field).toText();
        }
        rows.push_back(row);
    }
    return rows;
}

class TextTableTest : public ::testing::Test
{
protected:
    // Only sets the two paths and does not load, so a test that expects the load to fail can call
    // LoadData itself, and a test that counts file operations can pass its own FileOps.
    std::unique_ptr<cTextTable> open(FileOps& ops)
    {
        auto table = std::make_unique<cTextTable>(ops);
        table->setDataFile(data);
        table->setFormatFile(format);
        return table;
    }
    // Loads through the real `files` and expects both a successful load and a complete one; the
    // checks are EXPECTs, so the table is returned even when they fail.
    std::unique_ptr<cTextTable> load()
    {
        auto table = open(files);
        EXPECT_TRUE(table->LoadData()) << table->errorText();
        EXPECT_TRUE(table->loadedCompletely()) << table->errorText();
        return table;
    }
    void writeData(std::string_view bytes) { dir.writeBytes(data, bytes); }
    std::string dataBytes() { return dir.readBytes(data); }
    // Checked after a save or a load, when neither the temporary file nor the backup may remain
    // beside the data file.
    void expectNoLeftovers()
    {
        EXPECT_FALSE(dir.exists(temp)) << temp;
        EXPECT_FALSE(dir.exists(bk)) << bk;
    }

    // Members are set up in the order they are declared, so `dir` must come before `folder`, which
    // needs it, and `folder` before the paths built from it; gtest builds a new fixture for each
    // test, so every test gets its own folder.
    TempDir dir;
    fs::path folder = dir.installFormatFiles();
    fs::path data = folder / "expense.txt";
    fs::path format = folder / "expense_format.txt";
    // The two names the save uses beside the data file: the interrupted-save and fault tests put
    // old or new content in them and check that neither outlives a load or a save.
    fs::path temp = folder / "expense.txt_TEMP";
    fs::path bk = folder / "expense.txtbk";
    PosixFileOps files;
};

// IDs 1 to 5 in ascending order, so a record's ID is also its line number and its RowNumber after
// a load.
const std::string FiveExpenses =
    line({"1", "3/1/2004", "2", "Rent", "500"}) + line({"2", "3/2/2004", "1", "Lunch", "12.5"}) +
    line({"3", "3/3/2004", "3", "Bus", "2.25"}) + line({"4", "3/4/2004", "1", "Dinner", "30"}) +
    line({"5", "3/5/2004", "2", "Books", "45.99"});

// For each form of file, the load must give the expected rows in file order, leave the last line
// current, number the rows from 1, and mark none of them New or Modified.
TEST_F(TextTableTest, LoadsEveryFormOfDataFile)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows;
    };
    // An empty file loads as zero records; a bare LF ends a line as CR LF does, and empty lines at
    // the end are skipped; pieces past the fifth are dropped; Windows-1252 bytes come back as the
    // matching UTF-8 characters.
    const Case cases[] = {
        {"empty", "", {}},
        {"CR LF lines",
         line({"1", "3/15/2004", "2", "Lunch", "12.5"}) + line({"2", "12/31/2004", "1", "", "-3"}),
         {"1|3/15/2004|2|Lunch|12.5", "2|12/31/2004|1||-3"}},
        {"bare LF and trailing empty lines",
         sep("1|3/15/2004|2|A|1\n2|3/16/2004|2|B|2\r\n\r\n\n"),
         {"1|3/15/2004|2|A|1", "2|3/16/2004|2|B|2"}},
        {"extra pieces dropped", line({"1", "3/15/2004", "2", "A", "1", "extra", "more"}), {"1|3/15/2004|2|A|1"}},
        {"Windows-1252 text",
         line({"1", "3/15/2004", "2", "Caf\xE9 \x80 \x93", "1"}),
         {"1|3/15/2004|2|Caf\u00E9 \u20AC \u201C|1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeData(c.bytes);
        auto table = load();
        EXPECT_EQ(table->RecordCount(), static_cast<long long>(c.rows.size()));
        if (!c.rows.empty()) {
            // This check holds only because each case's IDs run 1..n; it runs before dump, which
            // moves the current record to Eof.
            EXPECT_EQ(table->rs().GetInt("ID"), static_cast<long long>(c.rows.size())) << "the last line is current";
        }
        EXPECT_EQ(dump(*table), c.rows);
        RecordView& rs = table->rs();
        long long n = 0;
        // RowNumber is the 1-based position in the file, so the n-th record read must report n.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            EXPECT_EQ(rs.GetInt("RowNumber"), ++n);
            EXPECT_FALSE(rs.GetBool("New"));
            EXPECT_FALSE(rs.GetBool("Modified"));
        }
    }
}

// A table that loads must save to a file that loads the same values: anything else loses the table at the next
// start. Each case is a value the saver once wrote in a form the loader refused or read differently.
TEST_F(TextTableTest, EveryValueThatLoadsSavesToAFileThatLoadsItBack)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string saved;
    };
    // The expected saved bytes equal the input, so the year must be written back with its leading
    // zero as 0150.
    const Case cases[] = {
        {"a year before 1000", line({"1", "1/2/0150", "2", "Old", "1"}), line({"1", "1/2/0150", "2", "Old", "1"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Load, save, compare the bytes, then load the saved file again and compare its values
        // with the first load.
        writeData(c.bytes);
        auto first = load();
        const auto loaded = dump(*first);
        ASSERT_TRUE(first->Save()) << first->errorText();
        EXPECT_EQ(dataBytes(), c.saved);
        auto second = load();
        EXPECT_EQ(dump(*second), loaded);
    }
}

TEST_F(TextTableTest, ALineThatCannotLoadStopsTheLoadAndBlocksSave)
{
    struct Case
    {
        const char* name;
        std::string badLine;
    };
    const Case cases[] = {
        {"too few pieces", sep("3|3/3/2004|1|Bus\r\n")},
        {"empty date", line({"3", "", "1", "Bus", "2"})},
        {"word in a number field", line({"3", "3/3/2004", "one", "Bus", "2"})},
        {"bad amount", line({"3", "3/3/2004", "1", "Bus", "2..5"})},
        // a bare CR does not end a line, but the saver would refuse it and the table could never be saved
        {"carriage return inside a text", line({"3", "3/3/2004", "1", "Bus\rstop", "2"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = line({"1", "3/1/2004", "1", "A", "1"}) + line({"2", "3/2/2004", "1", "B", "2"}) +
                                  c.badLine + line({"4", "3/4/2004", "1", "D", "4"});
        writeData(bytes);
        cTextTable table(files);
        table.setDataFile(data);
        table.setFormatFile(format);
        EXPECT_FALSE(table.LoadData());
        EXPECT_NE(table.errorText().find(data.string() + ", line 3"), std::string::npos) << table.errorText();
        EXPECT_FALSE(table.loadedCompletely());
        EXPECT_EQ(table.RecordCount(), 2) << "the lines before the bad one";

        EXPECT_FALSE(table.Save());
        EXPECT_NE(table.errorText().find("did not load completely"), std::string::npos) << table.errorText();
        EXPECT_EQ(dataBytes(), bytes);
        expectNoLeftovers();
    }
}

// The missing format file is reported by setFormatFile itself, before any load; LoadData still
// returns true, but the table has no fields and no records, AddNew and Save refuse, and the data
// file keeps its bytes.
TEST_F(TextTableTest, MissingFormatFileLoadsNothingAndNeverSaves)
{
    writeData(FiveExpenses);
    const fs::path missing = folder / "nothing_format.txt";
    cTextTable table(files);
    table.setDataFile(data);
    table.setFormatFile(missing);
    EXPECT_EQ(table.errorText(), "The format file, " + missing.string() + " does not exist.");

    EXPECT_TRUE(table.LoadData());
    EXPECT_EQ(table.rs().FieldCount(), 0);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_FALSE(table.loadedCompletely());
    EXPECT_FALSE(table.AddNew());
    EXPECT_FALSE(table.Save());
    EXPECT_EQ(dataBytes(), FiveExpenses);
}

TEST_F(TextTableTest, AFormatFileItCannotUseFailsTheLoad)
{
    // Format lines are name, type and size pieces, as in "ID|3|0"; each case breaks one rule: a
    // line with too few pieces, a type that is not a number or is not known, a size that is not a
    // number, no ID field, or a field that takes the name of a hidden field.
    const std::string cases[] = {
        sep("ID|3\r\nName|200|50\r\n"), // too few pieces
        sep("ID|three|0\r\n"),          // type not a number
        sep("ID|99|0\r\n"),             // no such type
        sep("ID|3|x\r\n"),              // size not a number
        sep("Name|200|50\r\n"),         // no ID key
        sep("ID|3|0\r\nNew|11|0\r\n"),  // a hidden field's name
    };
    for (const auto& content : cases) {
        SCOPED_TRACE(content);
        // Overwrites this test's installed expense format for this case only; the next case
        // overwrites it again.
        dir.writeBytes(format, content);
        writeData(line({"1", "A"}));
        auto table = open(files);
        EXPECT_FALSE(table->LoadData());
        // The error must name the format file, which places the failure on the format and not on
        // the two-piece data line.
        EXPECT_NE(table->errorText().find(format.string()), std::string::npos) << table->errorText();
        EXPECT_FALSE(table->Save());
        EXPECT_EQ(dataBytes(), line({"1", "A"}));
    }
}

// On an empty table AddNew gives ID 1 at row 1, marked New and Modified.
TEST_F(TextTableTest, AddNewDeleteAndFindKeepIdsAndRowNumbers)
{
    auto empty = load();
    ASSERT_TRUE(empty->AddNew());
    EXPECT_EQ(empty->rs().GetInt("ID"), 1);
    EXPECT_EQ(empty->rs().GetInt("RowNumber"), 1);
    EXPECT_TRUE(empty->rs().GetBool("New"));
    EXPECT_TRUE(empty->rs().GetBool("Modified"));

    writeData(FiveExpenses);
    auto table = load();
    // With 5 deleted the highest ID left is 4, so AddNew gives 4 + 1 = 5 again.
    ASSERT_TRUE(table->Delete(5));
    ASSERT_TRUE(table->AddNew());
    EXPECT_EQ(table->rs().GetInt("ID"), 5) << "the highest ID is given again once deleted";

    // Deleting ID 2 renumbers the rows: IDs 1, 3, 4 and the new 5 become rows 1 to 4.
    ASSERT_TRUE(table->Delete(2));
    std::vector<std::pair<long long, long long>> idToRow;
    for (table->rs().MoveFirst(); !table->rs().Eof(); table->rs().MoveNext()) {
        idToRow.emplace_back(table->rs().GetInt("ID"), table->rs().GetInt("RowNumber"));
    }
    EXPECT_EQ(idToRow, (std::vector<std::pair<long long, long long>>{{1, 1}, {3, 2}, {4, 3}, {5, 4}}));
    ASSERT_TRUE(table->Find(4));
    EXPECT_EQ(table->rs().GetText("TrxDesc"), "Dinner");

    // A Find miss returns false with no error text, while a Delete miss returns false and sets
    // "Could not find the ID.".
    EXPECT_FALSE(table->Find(2));
    EXPECT_EQ(table->errorText(), "") << "a missing ID is no failure of the platform";
    EXPECT_FALSE(table->Delete(99));
    EXPECT_EQ(table->errorText(), "Could not find the ID.");
    // RecordCount counts only the records that pass the filter in force.
    table->rs().SetFilter("ID = 99");
    EXPECT_EQ(table->RecordCount(), 0);
}

// Under each sort, IDs, row numbers and Find must give the same results as without a sort.
TEST_F(TextTableTest, FindAndAddNewHoldUnderAnySortOrder)
{
    // Callers sort the table by other fields and leave that order in force.
    for (const char* sort : {"", "ID", "ID desc", "CatID", "TrxAmt desc", "CatID desc, TrxDesc"}) {
        SCOPED_TRACE(sort);
        writeData(FiveExpenses);
        auto table = load();
        RecordSet& rs = table->records();
        rs.SetSort(sort);
        ASSERT_TRUE(table->AddNew());
        EXPECT_EQ(rs.GetInt("ID"), 6);
        EXPECT_EQ(rs.GetInt("RowNumber"), 6);
        // CatID 0 is below every loaded category (1 to 3) and 1000 is above every loaded amount
        // (at most 45.99), so the new record sits at one end of the CatID and TrxAmt sorts.
        rs.Set("CatID", 0);
        rs.Set("TrxAmt", "1000");
        ASSERT_TRUE(table->Delete(3));
        for (const int id : {1, 2, 4, 5, 6}) {
            ASSERT_TRUE(table->Find(id));
            EXPECT_EQ(rs.GetInt("ID"), id);
            EXPECT_EQ(rs.Filter(), "");
            // Row numbers do not follow the sort: with ID 3 gone, ID 4 is row 3 and ID 6 is row 5.
            EXPECT_EQ(rs.GetInt("RowNumber"), id < 3 ? id : id - 1);
        }
        EXPECT_FALSE(table->Find(3));
        // The highest ID is now 6, so the next one is 7; five records plus the new one make it row
        // 6.
        ASSERT_TRUE(table->AddNew());
        EXPECT_EQ(rs.GetInt("ID"), 7);
        EXPECT_EQ(rs.GetInt("RowNumber"), 6);
    }
}

// The file holds ID 3 before ID 1, and the new record gets ID 4, one above the highest.
TEST_F(TextTableTest, SaveWritesAscendingIdsReadOnlyWithoutLeftovers)
{
    writeData(line({"3", "3/3/2004", "1", "Caf\xE9", "2.25"}) + line({"1", "3/1/2004", "2", "Rent", "500.10"}));
    auto table = load();
    ASSERT_TRUE(table->AddNew());
    table->records().Set("TrxDate", "03/05/2004");
    table->records().Set("CatID", 4);
    table->records().Set("TrxDesc", "\u20AC note");
    table->records().Set("TrxAmt", "-7.50");

    ASSERT_TRUE(table->Save()) << table->errorText();
    // Save writes the records in ascending ID order and writes values in their plain form:
    // "03/05/2004" becomes 3/5/2004, 500.10 becomes 500.1 and -7.50 becomes -7.5, while € is
    // written as its Windows-1252 byte \x80.
    EXPECT_EQ(dataBytes(), line({"1", "3/1/2004", "2", "Rent", "500.1"}) +
                               line({"3", "3/3/2004", "1", "Caf\xE9", "2.25"}) +
                               line({"4", "3/5/2004", "4", "\x80 note", "-7.5"}));
    EXPECT_TRUE(dir.isReadOnly(data));
    expectNoLeftovers();
    // After the save, the record set is at Eof and sorted by ID, so a caller must move to a record
    // before reading one.
    EXPECT_TRUE(table->rs().Eof());
    EXPECT_EQ(table->rs().Sort(), "ID");

    // The first save left the data file read-only, and a second save must still replace it.
    ASSERT_TRUE(table->Save()) << "saves again over its own read-only file: " << table->errorText();
    EXPECT_EQ(dump(*load()).size(), 3u);
}

TEST_F(TextTableTest, ARecordLeftEmptyIsWrittenButFailsTheNextLoad)
{
    auto table = load();
    ASSERT_TRUE(table->AddNew());
    ASSERT_TRUE(table->Save());
    EXPECT_EQ(dataBytes(), line({"1", "", "", "", ""}));

    auto again = open(files);
    EXPECT_FALSE(again->LoadData());
    EXPECT_NE(again->errorText().find("line 1"), std::string::npos) << again->errorText();
}

TEST_F(TextTableTest, SaveRefusesTextTheFileCannotHold)
{
    struct Case
    {
        const char* description;
        const char* named; // what the failure text must name
    };
    // The separator and line breaks cannot be written inside a field, and the emoji and the
    // Japanese text have no Windows-1252 byte, so the error must name the character itself.
    const Case cases[] = {
        {"tab\x01sep", "separator"},
        {"two\nlines", "line break"},
        {"carriage\rreturn", "line break"},
        {"Pizza \U0001F355", "\U0001F355"},
        {"\u65E5\u672C", "\u65E5\u672C"},
        // far into the record and at its very end, where records are checked by other means than at the start
        {"a rather long description\x01", "separator"},
        {"x\r", "line break"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        writeData(FiveExpenses);
        auto table = load();
        ASSERT_TRUE(table->Find(2));
        table->records().Set("TrxDesc", c.description);
        EXPECT_FALSE(table->Save());
        // The error must name the field, the record's ID and the reason, and the data file must
        // keep its old bytes with no temporary file or backup left behind.
        for (const std::string& part : {std::string("TrxDesc"), std::string("ID 2"), std::string(c.named)}) {
            EXPECT_NE(table->errorText().find(part), std::string::npos) << table->errorText();
        }
        EXPECT_EQ(dataBytes(), FiveExpenses);
        expectNoLeftovers();
    }
}

TEST_F(TextTableTest, LoadAndSaveClearWhatAnInterruptedSaveLeft)
{
    // Each case sets up the three files that a save stopped at one point would leave, then checks
    // which content the load takes and that only the data file remains.
    const std::string older = line({"1", "3/1/2004", "1", "old", "1"});
    const std::string newer = line({"1", "3/1/2004", "1", "new", "1"});
    struct Case
    {
        const char* name;
        const char* dataFile; // nullptr: absent
        const char* bkFile;
        const char* tempFile;
        std::vector<std::string> rows;
    };
    // With no data file, the backup's old content wins and the temp file's new content is dropped;
    // with a data file, the data wins and a partial temp file is ignored; with none of the three,
    // the load gives an empty table and creates the data file.
    const Case cases[] = {
        {"stopped between the renames", nullptr, "old", "new", {"1|3/1/2004|1|old|1"}},
        {"stopped before deleting bk", "new", "old", nullptr, {"1|3/1/2004|1|new|1"}},
        {"stopped while writing", "old", nullptr, "partial", {"1|3/1/2004|1|old|1"}},
        {"never saved", nullptr, nullptr, nullptr, {}},
    };
    const auto content = [&](std::string_view which) {
        // Any other name gives a line cut short after its date, which no load accepts.
        return which == "old" ? older : which == "new" ? newer : sep("1|3/1");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case's save left, so each case starts from only the files it
        // writes.
        for (const fs::path& p : {data, bk, temp}) {
            fs::remove(p);
        }
        if (c.dataFile) {
            writeData(content(c.dataFile));
        }
        if (c.bkFile) {
            dir.writeBytes(bk, content(c.bkFile));
            // The backup is made read-only, so the cleanup must remove a file that has no write
            // permission.
            fs::permissions(bk, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
        if (c.tempFile) {
            dir.writeBytes(temp, content(c.tempFile));
        }
        auto table = load();
        EXPECT_EQ(dump(*table), c.rows);
        EXPECT_FALSE(dir.exists(bk));
        EXPECT_TRUE(dir.exists(data));
        // A record is added and saved after each recovery, and the next load must find one row
        // more than the recovery gave.
        ASSERT_TRUE(table->AddNew());
        table->records().Set("TrxDate", "1/1/2005");
        table->records().Set("CatID", 1);
        table->records().Set("TrxAmt", "1");
        ASSERT_TRUE(table->Save()) << table->errorText();
        expectNoLeftovers();
        EXPECT_EQ(dump(*load()).size(), c.rows.size() + 1);
    }
}

TEST_F(TextTableTest, SaveRemovesAStaleBkBesideTheDataFile)
{
    writeData(FiveExpenses);
    auto table = load();
    // Stale files are planted after the load, and the temp file is read-only, so the save itself
    // must clear both before it writes.
    dir.writeBytes(bk, "stale");
    dir.writeBytes(temp, "stale");
    fs::permissions(temp, fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_TRUE(table->Save()) << table->errorText();
    expectNoLeftovers();
    // Nothing was changed, so the save writes back exactly the bytes that were loaded.
    EXPECT_EQ(dataBytes(), FiveExpenses);
}

// Every mutating file operation of one save, failed in turn and cut short by a crash in turn: the next load
// must find exactly the old table or exactly the new one, never a mixture, a partial file or nothing.
class SaveFaultTest : public TextTableTest
{
protected:
    // Makes one clean save through FaultyFileOps to record the save's file operations, which the
    // tests then fail or crash at one by one; when SetUp ends, the data file holds the new table.
    void SetUp() override
    {
        writeData(FiveExpenses);
        oldRows = dump(*load());

        FaultyFileOps ops;
        auto table = changedTable(ops);
        // Counting restarts here, so only the save's operations are numbered, starting at 1; the
        // tests do the same before they call failAt or callAfter.
        ops.restartCount();
        ASSERT_TRUE(table->Save()) << table->errorText();
        operations = ops.calls();
        for (std::size_t i = 0; i < operations.size(); ++i) {
            // The loop keeps the last rename of the temp file, and that 1-based index marks when
            // the new file takes the data file's place.
            if (operations[i].op == FaultyFileOps::Op::Rename && operations[i].path == temp) {
                finalRename = static_cast<int>(i) + 1;
            }
        }
        ASSERT_GT(finalRename, 0);
        newRows = dump(*load());
        ASSERT_NE(oldRows, newRows);
    }

    /// The old table, loaded, with one record changed, one deleted and one added: the new content.
    std::unique_ptr<cTextTable> changedTable(FileOps& ops)
    {
        auto table = open(ops);
        EXPECT_TRUE(table->LoadData()) << table->errorText();
        EXPECT_TRUE(table->Find(2));
        table->records().Set("TrxDesc", "Lunch with Zo\u00EB");
        EXPECT_TRUE(table->Delete(4));
        EXPECT_TRUE(table->AddNew());
        table->records().Set("TrxDate", "3/6/2004");
        table->records().Set("CatID", 3);
        table->records().Set("TrxDesc", "Train");
        table->records().Set("TrxAmt", "19.75");
        return table;
    }

    // Removes all three files, so any file a faulted save left behind is gone before the old
    // content is written again.
    void restoreOldTable()
    {
        for (const fs::path& p : {data, bk, temp}) {
            fs::remove(p);
        }
        writeData(FiveExpenses);
    }

    /// The table on disk is exactly `expected`, and a load and save leave no temporary or backup file.
    void expectTableOnDisk(const std::vector<std::string>& expected)
    {
        auto table = load();
        EXPECT_EQ(dump(*table), expected);
        EXPECT_TRUE(table->Save()) << table->errorText();
        expectNoLeftovers();
    }

    std::string describe(int n) const
    {
        // n is 1-based, as failAt and callAfter count, so the call sits at n - 1.
        const auto& call = operations[static_cast<std::size_t>(n - 1)];
        return "operation " + std::to_string(n) + ": " + test::toString(call.op) + " " + call.path.string();
    }

    std::vector<std::string> oldRows;
    std::vector<std::string> newRows;
    std::vector<FaultyFileOps::Call> operations;
    int finalRename = 0;
};

// n == finalRename counts as not landed: a failed rename did not put the new file in place.
TEST_F(SaveFaultTest, AFailedOperationLeavesTheOldOrTheNewTable)
{
    for (int n = 1; n <= static_cast<int>(operations.size()); ++n) {
        SCOPED_TRACE(describe(n));
        restoreOldTable();
        FaultyFileOps ops;
        auto table = changedTable(ops);
        ops.restartCount();
        ops.failAt(n);
        if (n <= finalRename) {
            // The change did not land: it is gone from memory too, and the text names the failed operation.
            EXPECT_FALSE(table->Save());
            EXPECT_NE(table->errorText().find("Injected failure"), std::string::npos) << table->errorText();
            EXPECT_NE(table->errorText().find("Nothing was changed"), std::string::npos) << table->errorText();
            EXPECT_EQ(dump(*table), oldRows);
        } else {
            // Once the new file is in place the save has happened; what failed after it only tidied up.
            EXPECT_TRUE(table->Save()) << table->errorText();
            EXPECT_EQ(dump(*table), newRows);
        }
        expectTableOnDisk(n <= finalRename ? oldRows : newRows);
    }
}

// Unlike the failure test, a crash after operation finalRename must leave the new table, since
// that rename has completed; hence n < finalRename here but n <= finalRename above.
TEST_F(SaveFaultTest, ACrashAfterAnyOperationLeavesTheOldOrTheNewTable)
{
    for (int n = 1; n <= static_cast<int>(operations.size()); ++n) {
        SCOPED_TRACE(describe(n));
        restoreOldTable();
        std::fflush(nullptr); // the child must not write the parent's buffered output again
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FaultyFileOps ops;
            auto table = changedTable(ops);
            ops.restartCount();
            // _exit ends the child at once, without running destructors or the rest of the save,
            // as a crash would; exit code 0 tells the parent that the crash came.
            ops.callAfter(n, [] { _exit(0); });
            table->Save();
            _exit(1); // the crash never came
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Any exit other than a normal exit with code 0 means the hook never fired or the child
        // failed some other way.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        expectTableOnDisk(n < finalRename ? oldRows : newRows);
    }
}

} // namespace
} // namespace pursekin
