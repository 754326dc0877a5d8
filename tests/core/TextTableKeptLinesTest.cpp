// SPDX-License-Identifier: MIT
// The text table's kept file bytes: a save that formats only changed records must write what formatting every
// record writes, and opening a table again reads it only when its files changed.
#include "storage/MemoryFileOps.h"
#include "storage/cTextTable.h"

#include "support/FaultyFileOps.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace pursekin {
namespace {

using test::FaultyFileOps;
using test::TempDir;

/// "|" stands for the field separator and "~" for CR LF.
std::string bytesOf(std::string text)
{
    // For example, "1|A~" becomes "1", FieldSep, "A", then CR LF.
    std::string out;
    for (const char c : text) {
        if (c == '|') {
            out += FieldSep;
        } else if (c == '~') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Walks the records from first to end in their order and joins five fields, each followed by "|";
// it leaves the cursor past the last record.
std::vector<std::string> dump(cTextTable& table)
{
    std::vector<std::string> rows;
    RecordView& rs = table.rs();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::string row;
        for (const char* field : {"ID", "TrxDate", "CatID", "TrxDesc", "TrxAmt"}) {
            row += rs.Get(field).toText() + "|";
        }
        rows.push_back(row);
    }
    return rows;
}

std::string withBareLineFeeds(std::string bytes)
{
    // Removes every CR, so each CR LF becomes a bare LF.
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    return bytes;
}

class KeptLinesTest : public ::testing::Test
{
public:
    // A failed load is reported without stopping the test, and the table is still returned, so
    // callers can inspect a table that did not load.
    std::unique_ptr<cTextTable> open(FileOps& ops, const fs::path& dataPath, const fs::path& formatPath)
    {
        auto table = std::make_unique<cTextTable>(ops);
        table->setDataFile(dataPath);
        table->setFormatFile(formatPath);
        EXPECT_TRUE(table->LoadData()) << table->errorText();
        return table;
    }

    /// What saving `bytes` writes when no line of it is kept: read with bare LF line ends (which no save writes,
    /// so every record is formatted again) and saved.
    std::string fullRewrite(const std::string& bytes)
    {
        // Done in memory with a copy of the format file, so building the comparison never touches
        // the data file on disk.
        MemoryFileOps memory;
        memory.put("f", dir.readBytes(format));
        memory.put("d", withBareLineFeeds(bytes));
        auto table = open(memory, "d", "f");
        EXPECT_TRUE(table->Save()) << table->errorText();
        // An empty string stands for a save that left no data file behind.
        return memory.contents("d").value_or("");
    }

    std::string formatBytes() { return dir.readBytes(format); }

    TempDir dir;
    // Members are set up in the order they are declared, so the temporary directory exists before
    // the format files are installed in it, and the data and format paths are built from that
    // folder.
    fs::path folder = dir.installFormatFiles();
    fs::path data = folder / "expense.txt";
    fs::path format = folder / "expense_format.txt";
};

/// Drives one table through a script, checking every save against a full rewrite.
struct Script
{
    KeptLinesTest& test;
    FaultyFileOps& ops;
    cTextTable& table;
    const fs::path& data;
    // Supplied by the test: the full rewrite of given bytes, and the rows of the data file as a
    // separate table loads them.
    std::function<std::string(const std::string&)> fullRewrite;
    std::function<std::vector<std::string>()> fileRows;

    void edit(int id, const char* field, const Value& value)
    {
        // A fatal assertion in this helper returns from the helper only; the script goes on with
        // the next step.
        ASSERT_TRUE(table.Find(id));
        table.records().Set(field, value);
    }
    void add(const char* date, int cat, const char* desc, const char* amount)
    {
        ASSERT_TRUE(table.AddNew());
        table.records().Set("TrxDate", date);
        table.records().Set("CatID", cat);
        table.records().Set("TrxDesc", desc);
        table.records().Set("TrxAmt", amount);
    }
    void remove(int id) { ASSERT_TRUE(table.Delete(id)) << table.errorText(); }
    void save()
    {
        // Every save is checked twice: against a table that formats every record, and against what
        // a fresh load of the file holds.
        ASSERT_TRUE(table.Save()) << table.errorText();
        const std::string written = test.dir.readBytes(data);
        EXPECT_EQ(written, fullRewrite(written)) << "the bytes are what formatting every record writes";
        EXPECT_EQ(fileRows(), dump(table)) << "and they hold the records in memory";
    }
    /// A save whose nth file operation fails: the file keeps its bytes and memory is put back as the file holds it.
    void failedSave(int n)
    {
        const std::string before = test.dir.readBytes(data);
        // The count restarts, so n counts the file operations of this save alone.
        ops.restartCount();
        ops.failAt(n);
        EXPECT_FALSE(table.Save());
        // Clears the planned failure, so later saves run normally.
        ops.failAt(0);
        EXPECT_EQ(test.dir.readBytes(data), before);
        // The file is reloaded and compared with memory, so edits made before the failed save must
        // be gone from the table too.
        EXPECT_EQ(fileRows(), dump(table));
    }
};

TEST_F(KeptLinesTest, ASaveWritesWhatFormattingEveryRecordWrites)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::function<void(Script&)> run;
    };
    // Five records in ID order, each line ending in CR LF, which is the form a save writes.
    const std::string plain = "1|3/1/2004|2|Rent|500~2|3/2/2004|1|Lunch|12.5~3|3/3/2004|3|Bus|2.25~"
                              "4|3/4/2004|1|Dinner|30~5|3/5/2004|2|Books|45.99~";
    const Case cases[] = {
        {"edit one record", plain, [](Script& s) { s.edit(3, "TrxAmt", "7"), s.save(); }},
        {"edit the first and the last", plain,
         [](Script& s) { s.edit(1, "TrxDesc", "Flat"), s.edit(5, "CatID", 3), s.save(); }},
        {"add, delete, edit over several saves", plain,
         [](Script& s) {
             // The added record gets ID 6, which is the record the next save's step deletes again.
             s.add("3/6/2004", 2, "Train", "19.75"), s.save();
             s.remove(1), s.edit(4, "TrxDate", "2/29/2004"), s.save();
             s.remove(6), s.add("3/7/2004", 1, "Tea", "3"), s.remove(3), s.save();
             // A save with nothing changed must still write the same bytes.
             s.save();
         }},
        // The lines between the changes move towards the end of the file and towards its start in the same save.
        {"lines that grow and shrink in one save", plain,
         [](Script& s) {
             s.edit(1, "TrxDesc", "A much longer rent"), s.edit(4, "TrxDesc", "D"), s.save();
             s.edit(1, "TrxDesc", "R"), s.remove(3), s.edit(5, "TrxDesc", "Books and more books"), s.save();
             s.edit(2, "TrxDesc", "A lunch long enough to move every line after it"), s.save();
         }},
        {"a value set back to what it was", plain, [](Script& s) { s.edit(2, "TrxAmt", "12.5"), s.save(); }},
        {"Windows-1252 text, before and after an edit", "1|3/1/2004|2|Caf\xE9|5~2|3/2/2004|1|Tea|2~",
         [](Script& s) {
             s.edit(2, "TrxAmt", "3"), s.save();
             s.edit(1, "TrxDesc", "Cr\u00E8me \u20AC"), s.save();
         }},
        // Kept as read (they are what the save writes), so an edit elsewhere copies them; 0x81 is no character.
        {"Windows-1252 lines copied past an edit",
         "1|3/1/2004|2|Cr\xE8me br\xFBl\xE9"
         "e \x80|5~2|3/2/2004|1|Odd\x81|2~3|3/3/2004|1|T|1~",
         [](Script& s) { s.edit(3, "TrxAmt", "4"), s.save(), s.edit(2, "TrxAmt", "3"), s.save(); }},
        {"lines not in the form a save writes",
         "3|03/03/2004|3| Bus |2.250\n1|3/1/2004|2|Rent|500~2|3/2/2004|1|Lunch|12.50",
         [](Script& s) { s.edit(1, "TrxAmt", "501"), s.save(); }},
        {"lines out of ID order", "4|3/4/2004|1|D|4~2|3/2/2004|1|B|2~9|3/9/2004|1|I|9~1|3/1/2004|1|A|1~",
         [](Script& s) { s.add("3/10/2004", 1, "J", "10"), s.edit(9, "TrxDesc", "Nine"), s.save(); }},
        {"an empty table", "", [](Script& s) { s.add("3/1/2004", 1, "First", "1"), s.save(), s.remove(1), s.save(); }},
        {"a failed save, then one that succeeds", plain,
         [](Script& s) {
             s.edit(2, "TrxAmt", "99"), s.save();
             // Each pass makes changes that are lost when the save fails at the 1st, 3rd or 5th
             // file operation.
             for (const int n : {1, 3, 5}) {
                 s.edit(3, "TrxDesc", "Lost"), s.remove(5), s.add("3/9/2004", 2, "Lost too", "8");
                 s.failedSave(n);
             }
             // The save after the failures writes only the changes made since, which the full
             // rewrite confirms.
             s.edit(4, "TrxDesc", "Kept"), s.add("3/9/2004", 2, "Kept too", "8"), s.save();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data file and the two side files named from its path are removed, so no case starts
        // from what the previous one left.
        for (const fs::path& p : {data, fs::path(data.native() + "bk"), fs::path(data.native() + "_TEMP")}) {
            fs::remove(p);
        }
        dir.writeBytes(data, bytesOf(c.file));
        // New fault injection for each case, so no failure plan carries over.
        FaultyFileOps ops;
        auto table = open(ops, data, format);
        Script script{*this,
                      ops,
                      *table,
                      data,
                      [this](const std::string& bytes) { return fullRewrite(bytes); },
                      [this] {
                          // The file is read through plain file operations, so the fault injection
                          // used for saving never affects the check.
                          PosixFileOps files;
                          return dump(*open(files, data, format));
                      }};
        c.run(script);
    }
}

/// File operations that count the reads of one file, passing everything through.
class CountingFileOps final : public FileOps
{
public:
    CountingFileOps(FileOps& inner, fs::path counted) : inner_(inner), counted_(std::move(counted)) {}
    int reads = 0;

    bool exists(const fs::path& p) override { return inner_.exists(p); }
    std::optional<std::string> readAll(const fs::path& p, std::string& e) override
    {
        // The whole path is compared, so a read of the format file is not counted.
        reads += p == counted_ ? 1 : 0;
        return inner_.readAll(p, e);
    }
    Handle openForWrite(const fs::path& p, std::string& e) override { return inner_.openForWrite(p, e); }
    Handle openForAppend(const fs::path& p, std::string& e) override { return inner_.openForAppend(p, e); }
    bool write(Handle h, std::string_view d, std::string& e) override { return inner_.write(h, d, e); }
    bool sync(Handle h, std::string& e) override { return inner_.sync(h, e); }
    bool close(Handle h, std::string& e) override { return inner_.close(h, e); }
    bool rename(const fs::path& f, const fs::path& t, std::string& e) override { return inner_.rename(f, t, e); }
    bool setReadOnly(const fs::path& p, bool r, std::string& e) override { return inner_.setReadOnly(p, r, e); }
    bool remove(const fs::path& p, std::string& e) override { return inner_.remove(p, e); }
    bool syncDirectory(const fs::path& f, std::string& e) override { return inner_.syncDirectory(f, e); }
    std::optional<FileStamp> stamp(const fs::path& p) override { return inner_.stamp(p); }

private:
    FileOps& inner_;
    fs::path counted_;
};

// Opening a table again must give what a fresh load gives; the record set is read again (a new one takes its
// place) only when a file changed, and an unchanged file with a settled stamp is not even read.
TEST_F(KeptLinesTest, RefreshReadsTheTableOnlyWhenAFileChanged)
{
    const std::string plain = bytesOf("1|3/1/2004|2|Rent|500~2|3/2/2004|1|Lunch|12.5~3|3/3/2004|3|Bus|2.25~");
    struct Case
    {
        const char* name;
        bool onDisk; ///< the real file system (stamps of files just written are never settled) or memory
        std::function<void(cTextTable&, const std::function<void(const fs::path&, std::string)>&)> between;
        bool reread;
        int dataReads; ///< in memory only
    };
    // Nothing happens between the load and the refresh.
    const auto nothing = [](cTextTable&, const auto&) {};
    // Only 2.25 becomes 2.75, so the file keeps its size and a size check alone cannot see the
    // change.
    const auto sameSizeRewrite = [&](cTextTable&, const auto& put) {
        put("DataFiles/expense.txt", bytesOf("1|3/1/2004|2|Rent|500~2|3/2/2004|1|Lunch|12.5~3|3/3/2004|3|Bus|2.75~"));
    };
    const Case cases[] = {
        {"unchanged, settled stamp", false, nothing, false, 0},
        {"unchanged, stamp not settled: compared", true, nothing, false, 0},
        {"saved by the table", true,
         [](cTextTable& t, const auto&) {
             ASSERT_TRUE(t.Find(2));
             t.records().Set("TrxAmt", "13");
             ASSERT_TRUE(t.Save());
         },
         false, 0},
        {"rewritten behind its back, same size", false, sameSizeRewrite, true, 1},
        {"rewritten behind its back, same size, on disk", true, sameSizeRewrite, true, 0},
        {"format file rewritten", false,
         [&](cTextTable&, const auto& put) { put("DataFiles/expense_format.txt", formatBytes()); }, true, 1},
        {"changed in memory and not saved", false,
         [](cTextTable& t, const auto&) {
             // An unsaved edit in memory is also expected to be dropped by a new read.
             ASSERT_TRUE(t.Find(1));
             t.records().Set("TrxDesc", "Not saved");
         },
         true, 1},
        {"damaged behind its back", true,
         [&](cTextTable&, const auto& put) { put("DataFiles/expense.txt", plain + bytesOf("4|3/4/2004~")); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir disk;
        // In memory, the root is only a path prefix the memory file operations key on.
        const fs::path root = c.onDisk ? disk.path() : fs::path("/memory");
        MemoryFileOps memory;
        PosixFileOps posix;
        const auto put = [&](const fs::path& name, std::string bytes) {
            if (c.onDisk) {
                disk.writeBytes(name, bytes);
            } else {
                memory.put(root / name, std::move(bytes));
            }
        };
        put("DataFiles/expense_format.txt", formatBytes());
        put("DataFiles/expense.txt", plain);
        // The cast gives both branches of the conditional the same type, a reference to FileOps.
        CountingFileOps counting(c.onDisk ? static_cast<FileOps&>(posix) : memory, root / "DataFiles/expense.txt");
        auto table = open(counting, root / "DataFiles/expense.txt", root / "DataFiles/expense_format.txt");
        c.between(*table, put);
        // Both the record set's identity and its address are taken before the refresh: a new read
        // changes the identity but must keep the address.
        const std::uint64_t before = table->rs().Identity();
        const RecordView* object = &table->rs();
        // Reads made while loading are cleared, so only the refresh's own reads are counted.
        counting.reads = 0;
        const bool loaded = table->Refresh();
        // Taken before the fresh table below loads through the same counting operations.
        const int reads = counting.reads;

        // A fresh load of the same files is the reference the refreshed table must match in
        // outcome, errors, current record and rows.
        auto fresh = std::make_unique<cTextTable>(counting);
        fresh->setDataFile(root / "DataFiles/expense.txt");
        fresh->setFormatFile(root / "DataFiles/expense_format.txt");
        EXPECT_EQ(fresh->LoadData(), loaded);
        EXPECT_EQ(&table->rs(), object) << "every holder keeps the same record set";
        EXPECT_EQ(table->rs().Identity() != before, c.reread);
        if (!c.onDisk) {
            EXPECT_EQ(reads, c.dataReads);
        }
        EXPECT_EQ(table->loadedCompletely(), fresh->loadedCompletely());
        EXPECT_EQ(table->loadProblem(), fresh->loadProblem());
        EXPECT_EQ(table->errorText(), fresh->errorText());
        // A table with no records has no current record to compare.
        if (fresh->rs().RecordCount() > 0) {
            EXPECT_EQ(table->rs().GetInt("ID"), fresh->rs().GetInt("ID")) << "the same record is current";
        }
        EXPECT_EQ(dump(*table), dump(*fresh));
        // A table whose refresh failed must refuse to save.
        if (!loaded) {
            EXPECT_FALSE(table->Save()) << "a table that did not load never writes over its file";
        }
    }
}

} // namespace
} // namespace pursekin
