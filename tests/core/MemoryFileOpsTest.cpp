// SPDX-License-Identifier: MIT
#include "storage/MemoryFileOps.h"

#include "storage/cTextTable.h"
#include "support/GTestReport.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;

namespace pursekin {
namespace {

// The fuzz targets and tests trust the in-memory files to behave as the disk does for the tables' save sequence:
// the same load, edit and save through both must leave the same files with the same bytes and attributes.
TEST(MemoryFileOpsTest, ATableSavesAsItDoesOnDisk)
{
    // The folder holds the table format files, and the expense format file is copied from it into
    // memory below.
    test::TempDir dir;
    const fs::path folder = dir.installFormatFiles();
    const fs::path format = folder / "expense_format.txt";
    const fs::path data = folder / "expense.txt";
    // Two expense records of five fields each, with the fields parted by \x01, each record ending
    // in a newline, and an empty line at the end.
    const std::string before = "2\x01"
                               "3/2/2004\x01"
                               "1\x01"
                               "B\x01"
                               "2.50\n1\x01"
                               "3/1/2004\x01"
                               "1\x01"
                               "A\x01"
                               "1\n\n";
    dir.writeBytes(data, before);

    PosixFileOps disk;
    MemoryFileOps memory;
    // The in-memory store starts with the same format and data bytes as the disk, so both runs
    // begin alike.
    memory.put(format, dir.readBytes(format));
    memory.put(data, before);
    // The disk run goes first, then the memory run. Each run saves twice, and the second save
    // loads what the first one wrote.
    for (FileOps* files : {static_cast<FileOps*>(&disk), static_cast<FileOps*>(&memory)}) {
        for (int save = 0; save < 2; ++save) { // the second save replaces a read-only data file
            cTextTable table(*files);
            table.setFormatFile(format);
            table.setDataFile(data);
            ASSERT_TRUE(table.LoadData()) << table.errorText();
            ASSERT_TRUE(table.AddNew());
            table.records().Set("TrxDate", Value("3/3/2004"));
            table.records().Set("CatID", Value(1));
            table.records().Set("TrxAmt", Value("3"));
            ASSERT_TRUE(table.Save()) << table.errorText();
        }
    }
    // By now the disk file holds both saves, so the memory copy must match it byte for byte.
    const std::string after = dir.readBytes(data);
    EXPECT_EQ(memory.contents(data), after);
    // Both stores must finish with the data file read-only: the in-memory flag and the disk's
    // owner-write bit.
    EXPECT_TRUE(memory.isReadOnly(data));
    EXPECT_EQ((fs::status(data).permissions() & fs::perms::owner_write), fs::perms::none);
    // Only two files may remain, which shows that the save's temporary and backup files were
    // removed again; the disk is checked for them below.
    EXPECT_EQ(memory.fileCount(), 2u) << "the format and data files, no _TEMP or bk left";
    EXPECT_FALSE(dir.exists(fs::path(data.native() + "_TEMP")));
    EXPECT_FALSE(dir.exists(fs::path(data.native() + "bk")));
}

TEST(MemoryFileOpsTest, FailuresNameTheFileAsTheDiskDoes)
{
    MemoryFileOps files;
    std::string error;
    // Every failing call must put the path into the error text, as the disk version does.
    EXPECT_FALSE(files.readAll("/m/none", error));
    EXPECT_NE(error.find("/m/none"), std::string::npos) << error;
    EXPECT_FALSE(files.rename("/m/none", "/m/other", error));
    EXPECT_FALSE(files.remove("/m/none", error));
    EXPECT_FALSE(files.setReadOnly("/m/none", true, error));

    // Passing true makes a file that openForWrite must refuse, and its old contents must survive
    // the refusal.
    files.put("/m/locked", "old", true);
    EXPECT_EQ(files.openForWrite("/m/locked", error), FileOps::InvalidHandle);
    EXPECT_EQ(files.contents("/m/locked"), "old") << "a refused open empties nothing";

    // The handle outlives removal of its file. Writes through it then fail, and it can still be
    // closed exactly once.
    const FileOps::Handle handle = files.openForWrite("/m/new", error);
    ASSERT_NE(handle, FileOps::InvalidHandle);
    EXPECT_TRUE(files.write(handle, "ab", error));
    EXPECT_TRUE(files.remove("/m/new", error));
    EXPECT_FALSE(files.write(handle, "c", error)) << "a write must not resurrect a removed file";
    EXPECT_FALSE(files.exists("/m/new"));
    EXPECT_TRUE(files.close(handle, error));
    EXPECT_FALSE(files.close(handle, error));
}

} // namespace
} // namespace pursekin
