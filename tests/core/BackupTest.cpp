// SPDX-License-Identifier: MIT
// Backups: the names rotation works from, what rotation keeps, a backup with each of its file operations failing,
// damaged archives, and restoring exactly what was backed up.
#include "backup/Backup.h"
#include "backup/Rotation.h"
#include "backup/Sha256.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "change/History.h"
#include "support/AppFixture.h"
#include "support/FaultyFileOps.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace pursekin {
namespace {

using test::FaultyFileOps;

// Checks backups from the small pieces up: reading backup file names, the SHA-256 hasher and the
// rotation rule that picks what to delete, then whole backups made from and restored into a
// fixture data folder. The fixture sets the clock to 2004-03-15 10:00. Fault tests run an
// operation cleanly under FaultyFileOps to count its file operations, then rerun it with each one
// failing in turn. Damage tests repack archives with edited files or manifests. iso dereferences
// parseIsoDate without a check, so it is given only valid dates.
Date iso(const char* text)
{
    return *parseIsoDate(text);
}

TEST(BackupNameTest, ReadsOnlyItsOwnNames)
{
    struct Case
    {
        const char* file;
        bool read;
        const char* time;
        BackupReason reason;
        int sequence;
    };
    // A name is read only with the prefix, a real date and time, a known reason and the .tar.gz
    // ending. 2003-02-29 is no date because 2003 is not a leap year, hour 24 is out of range,
    // weekly is no reason, and a _TEMP suffix marks an unfinished file. Without a -N suffix the
    // sequence is 1, while before-restore-3 gives 3.
    const Case cases[] = {
        {"pursekin-2004-03-15-102201-daily.tar.gz", true, "2004-03-15 10:22:01", BackupReason::Daily, 1},
        {"pursekin-2004-03-15-235959-before-restore-3.tar.gz", true, "2004-03-15 23:59:59", BackupReason::BeforeRestore,
         3},
        {"pursekin-2004-02-29-000000-manual.tar.gz", true, "2004-02-29 00:00:00", BackupReason::Manual, 1},
        {"pursekin-2004-03-15-102201-daily.tar.gz_TEMP", false, "", BackupReason::Daily, 1},
        {"pursekin-2003-02-29-000000-daily.tar.gz", false, "", BackupReason::Daily, 1},
        {"pursekin-2004-03-15-246000-daily.tar.gz", false, "", BackupReason::Daily, 1},
        {"pursekin-2004-03-15-102201-weekly.tar.gz", false, "", BackupReason::Daily, 1},
        {"budget-copy.tar.gz", false, "", BackupReason::Daily, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto name = parseBackupFileName(c.file);
        // ASSERT stops at a wrong verdict, so the fields below are compared only for names that
        // were read; the unread cases' time, reason and sequence are never looked at.
        ASSERT_EQ(name.has_value(), c.read);
        if (name) {
            EXPECT_EQ(name->timeText(), c.time);
            EXPECT_EQ(name->reason, c.reason);
            EXPECT_EQ(name->sequence, c.sequence);
            // fileName() must rebuild the exact text, the default sequence included, so a name
            // read and written again comes out unchanged.
            EXPECT_EQ(name->fileName(), c.file);
        }
    }
}

TEST(BackupChecksumTest, MatchesPublishedDigests)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the last block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& [bytes, digest] : cases) {
        EXPECT_EQ(sha256Hex(bytes), digest) << bytes.size() << " bytes";
        // Taken piece by piece, as a file is hashed while it is read: pieces that end inside a block, fill one
        // exactly and span several.
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{150}}) {
            Sha256 hash;
            // substr stops at the end, so the last piece can be shorter: 1000 bytes in pieces of
            // 150 go in as six of 150 and one of 100. The empty string adds no piece at all, so
            // its digest comes from an untouched hash.
            for (std::size_t at = 0; at < bytes.size(); at += piece) {
                hash.add(std::string_view(bytes).substr(at, piece));
            }
            EXPECT_EQ(hash.hex(), digest) << bytes.size() << " bytes in pieces of " << piece;
        }
    }
}

/// "2004-03-15" or "2004-03-15 manual": the names rotation gets.
std::vector<BackupName> names(std::initializer_list<const char*> texts)
{
    std::vector<BackupName> out;
    for (std::string text : texts) {
        BackupName n;
        n.date = iso(text.substr(0, 10).c_str());
        // Only the date, the trailing manual and a '+' are taken from the text; anything else in
        // it is ignored.
        n.reason = text.ends_with("manual") ? BackupReason::Manual : BackupReason::Daily;
        // A '+' marks a second backup on the same day, one hour later in seconds. dates() writes
        // it back with the '+', so expected lists read like the inputs.
        n.seconds = text.find('+') != std::string::npos ? 3600 : 0;
        out.push_back(n);
    }
    return out;
}

std::vector<std::string> dates(const std::vector<BackupName>& list)
{
    std::vector<std::string> out;
    for (const BackupName& n : list) {
        // The reverse of names(): the date, a '+' when seconds are non-zero and " manual" for
        // hand-made backups, so results compare as plain strings.
        out.push_back(isoDate(n.date) + (n.seconds ? "+" : "") + (n.reason == BackupReason::Manual ? " manual" : ""));
    }
    return out;
}

TEST(BackupRotationTest, KeepsDaysWeeksAndMonths)
{
    struct Case
    {
        const char* what;
        const char* today;
        std::vector<BackupName> backups;
        std::vector<std::string> deleted;
        bool newestIsVerified = true;
    };
    // 2004-03-15 is a Monday.
    const std::vector<Case> cases = {
        {"every backup of the last seven days, two on one day included",
         "2004-03-15",
         names({"2004-03-09", "2004-03-10", "2004-03-12", "2004-03-12+", "2004-03-15"}),
         {}},
        {"older than a week: the newest of each week",
         "2004-03-15",
         names({"2004-03-01", "2004-03-03", "2004-03-05", "2004-03-08", "2004-03-15"}),
         {"2004-03-01", "2004-03-03"}},
        {"beyond eight weeks: the newest of each month",
         "2004-06-30",
         names({"2004-01-05", "2004-01-20", "2004-02-02", "2004-02-27", "2004-06-30"}),
         {"2004-01-05", "2004-02-02"}},
        {"beyond 24 months: gone, however many there were",
         "2006-03-15",
         names({"2004-02-10", "2004-03-10", "2004-04-10", "2006-03-15"}),
         {"2004-02-10", "2004-03-10"}},
        {"a two-year gap: the lone old backup is the newest of its month, out of reach, the new one is kept",
         "2006-06-01",
         names({"2004-01-31", "2004-05-31", "2006-06-01"}),
         {"2004-01-31", "2004-05-31"}},
        {"a clock set back: backups dated after today are kept and do not count",
         "2004-03-01",
         names({"2004-01-10", "2004-01-20", "2004-03-01", "2004-03-20", "2004-03-25"}),
         {"2004-01-10"}},
        {"hand-made backups stay, however old",
         "2006-03-15",
         names({"2003-01-01 manual", "2003-01-02", "2004-03-10 manual", "2006-03-15"}),
         {"2003-01-02"}},
        {"the newest verified backup is never deleted, even when out of reach",
         "2010-01-01",
         names({"2004-03-10", "2004-03-11"}),
         {"2004-03-10"}},
    };
    // Worked through: with today Monday 2004-03-15, everything from 03-08 on is in the last seven
    // days; 03-01, 03-03 and 03-05 share the week before, so only 03-05 stays. On 2004-06-30,
    // January keeps 01-20 and February keeps 02-27. On 2010-01-01 both backups are out of reach,
    // yet 03-11 stays as the newest verified one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last listed backup stands in as the newest verified one, so every case lists its
        // backups oldest first; an empty list passes nullopt.
        const std::optional<BackupName> newest = c.backups.empty() ? std::nullopt : std::optional(c.backups.back());
        EXPECT_EQ(dates(backupsToDelete(c.backups, iso(c.today), newest)), c.deleted);
    }
}

/// A data folder with a small budget and its settings, for writing and restoring backups.
class BackupTest : public test::AppFixture
{
protected:
    // Writes the four tables, settings with CRLF line ends and a history of one step adding the
    // category Food, so history.txt is a non-empty file for a backup to hold.
    BackupTest()
    {
        table("category.txt", {"1|Rent", "2|Food"});
        table("budget.txt", {"1|3|2004|1|800", "2|3|2004|2|250"});
        table("expense.txt", {"1|3/2/2004|2|Groceries|12.5", "2|3/14/2004|2|Market|7.25"});
        table("income.txt", {"1|3/1/2004|Salary|2000"});
        dir.writeBytes("DataFiles/appdat.dat", "[Variables]\r\nAGREEMENT=True\r\nFONT_NAME=Arial\r\n");
        Step step{1,
                  0,
                  "Add Category \u201CFood\u201D",
                  {{TableKind::Category, 1, std::nullopt, RecordValues{{"ID", "1"}, {"CatDesc", "Food"}}}}};
        dir.writeBytes("DataFiles/history.txt", History::stepLine(step));
        // What a save leaves behind, and a table's lock-free neighbours that are no part of the budget.
        dir.writeBytes("DataFiles/expense.txt_TEMP", "half");
        dir.writeBytes("DataFiles/expense.txtbk", "old");
        dir.writeBytes("pursekin.lock", "");
        dir.writeBytes("Report.dat", "a report");
        // 10 * 3600 seconds is 10:00:00, so backups made on this clock are named
        // -2004-03-15-100000-.
        clock.set(Date::fromYmd(2004, 3, 15), 10 * 3600);
    }

    /// Every file of DataFiles with its bytes.
    std::map<std::string, std::string> dataFiles()
    {
        std::map<std::string, std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "DataFiles")) {
            // Keyed by the bare file name rather than the path. Tests compare two such snapshots
            // to show that a failed or refused operation changed no byte.
            out[entry.path().filename().string()] = dir.readBytes(entry.path());
        }
        return out;
    }

    std::vector<std::string> backupFiles()
    {
        // Empty when there is no Backups folder; the sort keeps comparisons with expected lists
        // independent of directory order.
        std::vector<std::string> out;
        if (std::filesystem::exists(dir / "Backups")) {
            for (const auto& entry : std::filesystem::directory_iterator(dir / "Backups")) {
                out.push_back(entry.path().filename().string());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void addExpense(const char* description)
    {
        // Adds and saves a 3.00 Food expense dated 3/15/2004. An ASSERT in this void helper ends
        // only the helper, not the test that calls it.
        cExpense& e = *app->gExpense;
        e.AddNew();
        e.setTrxDate(*Date::parse("3/15/2004"));
        e.setCatDesc("Food");
        e.setTrxAmt(*Money::parse("3"));
        e.setTrxDesc(description);
        ASSERT_TRUE(e.Save()) << e.ErrorDescription();
    }
};

TEST_F(BackupTest, HoldsTheTablesAndSettingsWithTheirCountsAndNothingElse)
{
    start();
    const BackupOutcome made = makeBackup(*app, BackupReason::Manual);
    ASSERT_EQ(made.status, BackupOutcome::Status::Written) << made.message;
    EXPECT_EQ(made.file.filename(), "pursekin-2004-03-15-100000-manual.tar.gz");
    std::string error;
    const auto contents = readBackup(files, made.file, error);
    ASSERT_TRUE(contents) << error;
    std::vector<std::string> held;
    for (const ArchiveFile& f : contents->files) {
        held.push_back(f.name);
        EXPECT_EQ(f.bytes, dir.readBytes(f.name));
    }
    // Exactly the four tables plus the recurring and split tables, each with its _format file,
    // along with appdat.dat and history.txt, in name order. The _TEMP and bk files, the lock and
    // Report.dat stay out, and each held file matches the disk byte for byte.
    EXPECT_EQ(held, (std::vector<std::string>{
                        "DataFiles/appdat.dat", "DataFiles/budget.txt", "DataFiles/budget_format.txt",
                        "DataFiles/category.txt", "DataFiles/category_format.txt", "DataFiles/expense.txt",
                        "DataFiles/expense_format.txt", "DataFiles/history.txt", "DataFiles/income.txt",
                        "DataFiles/income_format.txt", "DataFiles/recurring.txt", "DataFiles/recurring_format.txt",
                        "DataFiles/split.txt", "DataFiles/split_format.txt"}));
    const Manifest& m = contents->manifest;
    EXPECT_EQ(m.records("DataFiles/expense.txt"), 2);
    EXPECT_EQ(m.records("DataFiles/income.txt"), 1);
    EXPECT_EQ(m.records("DataFiles/budget.txt"), 2);
    // 3/14 is the later of the fixture's two expenses.
    EXPECT_EQ(m.lastExpense, Date::fromYmd(2004, 3, 14));
    EXPECT_EQ(m.when.reason, BackupReason::Manual);
}

TEST_F(BackupTest, AutomaticBackupsOnceADayAndNotWhenNothingChanged)
{
    enableAutomaticBackups(start());
    addExpense("First");
    addExpense("Second");
    // Two saves on one day leave a single daily backup.
    EXPECT_EQ(backupFiles(), std::vector<std::string>{"pursekin-2004-03-15-100000-daily.tar.gz"});
    // The backup came before the day's first change.
    std::string error;
    const auto first = readBackup(files, dir / "Backups" / backupFiles()[0], error);
    ASSERT_TRUE(first) << error;
    // 2 and not 3 or 4: the fixture's two expenses, without First or Second.
    EXPECT_EQ(first->manifest.records("DataFiles/expense.txt"), 2);

    // The next morning at 9:00, the first change makes a second daily backup.
    clock.set(Date::fromYmd(2004, 3, 16), 9 * 3600);
    addExpense("Next day");
    EXPECT_EQ(backupFiles().size(), 2u);

    // A second import with nothing changed since the first writes no backup.
    EXPECT_EQ(makeBackup(*app, BackupReason::Import).status, BackupOutcome::Status::Written);
    EXPECT_EQ(makeBackup(*app, BackupReason::Import).status, BackupOutcome::Status::Unchanged);
    // Three files: the two daily backups and the one import backup that was written.
    EXPECT_EQ(backupFiles().size(), 3u);
}

// A backup that cannot be made is said once a day, a restart included: the day it was said is kept in the data
// folder, and a start that finds today there goes on without a word.
TEST_F(BackupTest, AFailedBackupIsSaidOnceADayAcrossRestarts)
{
    // A file where the Backups folder belongs: no backup can be made.
    dir.writeBytes("Backups", "in the way");
    struct Case
    {
        const char* what;
        const char* kept; ///< what the data folder holds of the day it was said; nothing when absent
        bool said;
    };
    const Case cases[] = {
        {"never said", nullptr, true},
        {"said earlier today, before a restart", "2004-03-15\n", false},
        {"said yesterday", "2004-03-14\n", true},
        {"a record that cannot be read", "not a day", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // backup-failure-said.txt sits at the folder root; it is removed and rewritten for each
        // case, so no case sees the one before it.
        std::filesystem::remove(dir / "backup-failure-said.txt");
        if (c.kept) {
            dir.writeBytes("backup-failure-said.txt", c.kept);
        }
        enableAutomaticBackups(start());
        prompt.clearRecorded();
        if (c.said) {
            prompt.answer(PromptAnswer::Ok);
        }
        addExpense("First");
        addExpense("Second"); // the day's failure is behind it, whatever was said
        // At most one message for the two changes, and none when today was already recorded. A
        // record that cannot be read counts as never said.
        ASSERT_EQ(prompt.prompts().size(), c.said ? 1u : 0u);
        if (c.said) {
            EXPECT_NE(prompt.prompts()[0].text.find("could not be made"), std::string::npos);
        }
        // Every case ends with today recorded, whether the message was given now or earlier.
        EXPECT_EQ(dir.readBytes("backup-failure-said.txt"), "2004-03-15\n");
    }
}

TEST_F(BackupTest, AFailureAtAnyFileOperationLeavesNoBackupThatDoesNotRestoreAndTheDataUntouched)
{
    FaultyFileOps faulty;
    start(faulty);
    const auto before = dataFiles();
    // The count restarts after start(), so only the backup's own operations are counted.
    faulty.restartCount();
    ASSERT_TRUE(makeBackup(*app, BackupReason::Daily).ok());
    const int operations = faulty.count();
    // Each run below starts the count anew, so the operations are named from the run without faults.
    const std::vector<FaultyFileOps::Call> calls = faulty.calls();
    ASSERT_GE(operations, 5);
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) +
                     " fails: " + toString(calls[static_cast<std::size_t>(n - 1)].op));
        // Each run starts with no Backups folder, so anything found afterwards was left by this
        // run.
        std::filesystem::remove_all(dir / "Backups");
        faulty.restartCount();
        faulty.failAt(n);
        const BackupOutcome outcome = makeBackup(*app, BackupReason::Daily);
        faulty.failAt(0);
        EXPECT_EQ(dataFiles(), before);
        // Any file left, after success or failure, must carry a backup name and read back whole,
        // so no _TEMP file or broken archive survives.
        for (const std::string& name : backupFiles()) {
            std::string error;
            EXPECT_TRUE(parseBackupFileName(name)) << name << " left behind";
            EXPECT_TRUE(readBackup(files, dir / "Backups" / name, error)) << error;
        }
        // A failed backup leaves the folder empty, and its message says the backup could not be
        // made.
        if (!outcome.ok()) {
            EXPECT_TRUE(backupFiles().empty());
            EXPECT_NE(outcome.message.find("could not be made"), std::string::npos) << outcome.message;
        }
    }
}

TEST_F(BackupTest, NothingIsDeletedWhenTheNewBackupFails)
{
    FaultyFileOps faulty;
    start(faulty);
    // Three daily backups on the first days of 2003, with an expense saved after each so every
    // backup holds new data.
    for (int day = 1; day <= 3; ++day) {
        clock.set(Date::fromYmd(2003, 1, day), 0);
        ASSERT_TRUE(makeBackup(*app, BackupReason::Daily).ok());
        addExpense(("Day " + std::to_string(day)).c_str());
    }
    const auto old = backupFiles();
    // In 2006 all three are more than 24 months old and due for deletion, but the new backup's
    // _TEMP write is made to fail first.
    clock.set(Date::fromYmd(2006, 1, 1), 0);
    faulty.failPath(dir / "Backups" / "pursekin-2006-01-01-000000-daily.tar.gz_TEMP");
    EXPECT_FALSE(makeBackup(*app, BackupReason::Daily).ok());
    // Rotation never ran, so the three old backups are all still there.
    EXPECT_EQ(backupFiles(), old);
    faulty.failPath({});
    ASSERT_TRUE(makeBackup(*app, BackupReason::Daily).ok());
    // With faults cleared, the new backup is written and rotation deletes the three old ones.
    EXPECT_EQ(backupFiles(), std::vector<std::string>{"pursekin-2006-01-01-000000-daily.tar.gz"});
}

/// The archive `files` would make with `m` for a manifest, true or not.
std::string packed(const Manifest& m, const std::vector<ArchiveFile>& files)
{
    std::string bytes;
    std::string error;
    // EXPECT records a failure but still lets the helper return whatever bytes were made, so the
    // case list can be built.
    EXPECT_TRUE(packArchive(m, files, bytes, error)) << error;
    return bytes;
}

/// `bytes` as one more gzip stream, such as a tool may append to a file: a reader goes on into it.
std::string gzipped(const std::string& bytes)
{
    std::string out;
    struct archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    // The raw format with a gzip filter writes the bytes as a bare gzip stream with no tar header,
    // so appending it to a good archive adds a second gzip member.
    archive_write_set_format_raw(a);
    archive_write_open2(
        a, &out, nullptr,
        [](struct archive*, void* target, const void* buffer, size_t length) -> la_ssize_t {
            static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
            return static_cast<la_ssize_t>(length);
        },
        nullptr, nullptr);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_filetype(entry, AE_IFREG);
    // The raw writer still takes one entry, whose size is the byte count.
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_write_header(a, entry);
    archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

TEST_F(BackupTest, DamagedBackupsAreListedAsDamagedAndNotRestored)
{
    start();
    const BackupOutcome made = makeBackup(*app, BackupReason::Manual);
    ASSERT_TRUE(made.ok());
    const std::string good = dir.readBytes(made.file);
    std::string error;
    const auto contents = readBackup(files, made.file, error);
    ASSERT_TRUE(contents) << error;
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* why = ""; ///< a part of the reason given, when it matters
    };
    std::string flipped = good;
    // XOR with 0x10 flips one bit of the middle byte.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    // Megabytes of zeros that compress to a few kilobytes: what the reader must not take in whole.
    const std::string zeros(4 << 20, '\0');
    // The expense file is replaced by the 4 << 20 = 4,194,304 zeros, while the manifest keeps its
    // old size.
    std::vector<ArchiveFile> swollen = contents->files;
    for (std::size_t i = 0; i < swollen.size(); ++i) {
        if (swollen[i].name == "DataFiles/expense.txt") {
            swollen[i].bytes = zeros;
        }
    }
    std::vector<ArchiveFile> doubled = contents->files;
    // The last file is held twice.
    doubled.push_back(doubled.back());
    std::vector<ArchiveFile> extra = contents->files;
    // One file more than the manifest lists.
    extra.push_back({"DataFiles/extra.txt", "not listed"});
    const Case cases[] = {
        {"a flipped bit", flipped},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"not an archive", "just some text"},
        {"a file that unpacks to far more than its stated size", packed(contents->manifest, swollen),
         "DataFiles/expense.txt in the backup is larger than its manifest states"},
        {"zeros going on after the archive's end", good + gzipped(zeros), "unpacks to more than its manifest states"},
        {"a file held twice", packed(contents->manifest, doubled), "twice"},
        {"a file the manifest does not list", packed(contents->manifest, extra),
         "holds DataFiles/extra.txt, which its manifest does not list"},
    };
    const auto before = dataFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.writeBytes(made.file, c.bytes);
        // Each damaged copy replaces the good file, so the list always has exactly one entry. A
        // case without a why matches any problem, because finding an empty string returns 0.
        const auto list = listBackups(*app);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(list[0].damaged);
        EXPECT_FALSE(list[0].problem.empty());
        EXPECT_NE(list[0].problem.find(c.why), std::string::npos) << list[0].problem;
        // A damaged backup is refused, and the data folder keeps every byte.
        const RestoreOutcome restored = restoreBackup(*app, made.file);
        EXPECT_FALSE(restored.done);
        EXPECT_NE(restored.message.find("damaged"), std::string::npos) << restored.message;
        EXPECT_EQ(dataFiles(), before);
    }
}

// However much a backup's manifest states, no more than the limit is read: the sizes are refused before a file.
TEST_F(BackupTest, AManifestStatingMoreThanTheLimitIsNotRead)
{
    start();
    const BackupOutcome made = makeBackup(*app, BackupReason::Manual);
    ASSERT_TRUE(made.ok());
    const std::string bytes = dir.readBytes(made.file);
    std::string error;
    const auto whole = unpackArchive(bytes, error);
    ASSERT_TRUE(whole) << error;
    std::uint64_t stated = 0;
    for (const Manifest::File& f : whole->manifest.files) {
        // stated is the sum of every file size in the manifest, which is the least limit that
        // still lets the backup be read.
        stated += f.size;
    }
    // A limit equal to the stated total reads, while one byte less or zero is refused, so only a
    // stated total above the limit is turned away.
    const std::pair<std::uint64_t, bool> cases[] = {{stated, true}, {stated - 1, false}, {0, false}};
    for (const auto& [limit, read] : cases) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        error.clear();
        EXPECT_EQ(unpackArchive(bytes, error, limit).has_value(), read) << error;
        if (!read) {
            EXPECT_EQ(error, "The backup's manifest states more than the " + std::to_string(limit) +
                                 " bytes a backup may hold, so Pursekin does not read it.");
        }
    }
}

TEST_F(BackupTest, AChangedChecksumIsFoundEvenInAWellFormedArchive)
{
    start();
    std::string error;
    auto held = readFilesToBackUp(dir.path(), files, error);
    ASSERT_TRUE(held);
    Manifest m;
    m.version = "1.2";
    m.when.date = clock.today();
    for (const ArchiveFile& f : *held) {
        m.files.push_back({f.name, f.bytes.size(), sha256Hex(f.bytes)});
    }
    (*held)[0].bytes[0] = 'x';
    // The manifest holds the true sizes and checksums. The first held file, appdat.dat in name
    // order, then has its first byte changed, so the sizes still agree and only the checksum
    // differs.
    std::string bytes;
    // packArchive accepts it: the archive is well formed, and only the checksum check finds the
    // change.
    ASSERT_TRUE(packArchive(m, *held, bytes, error)) << error;
    // Written under a proper backup name, so listBackups picks it up.
    dir.writeBytes("Backups/pursekin-2004-03-15-100000-manual.tar.gz", bytes);
    const auto list = listBackups(*app);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0].problem.find("checksum of DataFiles/appdat.dat"), std::string::npos) << list[0].problem;
}

// Only the budget goes into a backup and comes out of one: a file beside it in the data folder (an export, a
// note) is not carried, a file an archive lists besides the budget is not written by a restore, and a backup a
// process left half-written is cleared away by the next one.
TEST_F(BackupTest, OnlyTheBudgetIsBackedUpAndRestoredAndHalfWrittenBackupsGo)
{
    start();
    // Files beside the budget in DataFiles, plus two unfinished backups in Backups, one with a
    // backup name and one without.
    dir.writeBytes("DataFiles/notes.txt", "my notes");
    dir.writeBytes("DataFiles/report.dat", "a report");
    dir.writeBytes("Backups/pursekin-2004-03-14-090000-manual.tar.gz_TEMP", "half");
    dir.writeBytes("Backups/holiday.tar.gz_TEMP", "not ours");
    const BackupOutcome made = makeBackup(*app, BackupReason::Manual);
    ASSERT_TRUE(made.ok()) << made.message;
    EXPECT_FALSE(dir.exists("Backups/pursekin-2004-03-14-090000-manual.tar.gz_TEMP"));
    EXPECT_TRUE(dir.exists("Backups/holiday.tar.gz_TEMP")) << "a file of another name is the user's";

    std::string error;
    auto contents = readBackup(files, made.file, error);
    ASSERT_TRUE(contents) << error;
    for (const ArchiveFile& f : contents->files) {
        EXPECT_TRUE(f.name != "DataFiles/notes.txt" && f.name != "DataFiles/report.dat") << f.name;
    }

    // An archive that lists more than the budget, as a hostile or an older one may.
    std::vector<ArchiveFile> held = contents->files;
    for (int i = 0; i < 3; ++i) {
        held.push_back({"DataFiles/stray" + std::to_string(i) + ".txt", "stray"});
    }
    // The manifest is rebuilt over every held file, so sizes and checksums match and the strays
    // are listed too; only their names can keep them out.
    Manifest m = contents->manifest;
    m.files.clear();
    for (const ArchiveFile& f : held) {
        m.files.push_back({f.name, f.bytes.size(), sha256Hex(f.bytes)});
    }
    std::string bytes;
    ASSERT_TRUE(packArchive(m, held, bytes, error)) << error;
    dir.writeBytes("Backups/pursekin-2004-03-15-120000-manual.tar.gz", bytes);
    std::filesystem::remove(dir / "DataFiles" / "notes.txt");
    const RestoreOutcome restored = restoreBackup(*app, dir / "Backups" / "pursekin-2004-03-15-120000-manual.tar.gz");
    // The restore goes through, yet it writes none of the strays.
    ASSERT_TRUE(restored.done) << restored.message;
    for (const char* stray : {"DataFiles/stray0.txt", "DataFiles/stray1.txt", "DataFiles/stray2.txt"}) {
        EXPECT_FALSE(dir.exists(stray)) << stray;
    }
}

// The list and the restore judge a backup alike: one listed as sound is restored, and one listed as not is refused
// for the reason the list gives, with the budget untouched.
TEST_F(BackupTest, TheListAndTheRestoreAgreeOnEveryBackup)
{
    start();
    const BackupOutcome made = makeBackup(*app, BackupReason::Manual);
    ASSERT_TRUE(made.ok()) << made.message;
    std::string error;
    const auto contents = readBackup(files, made.file, error);
    ASSERT_TRUE(contents) << error;
    // An expense is saved after the backup, so a restore that goes through changes the data, and a
    // refused one must leave it unchanged.
    addExpense("After the backup");
    // The bytes the income-format case writes in place of income_format.txt.
    const std::string wideDescriptions = "ID\x01"
                                         "3\x01"
                                         "0\r\nIncDate\x01"
                                         "7\x01"
                                         "0\r\nIncDesc\x01"
                                         "200\x01"
                                         "60\r\nIncAmt\x01"
                                         "6\x01"
                                         "0\r\n";
    struct Case
    {
        const char* what;
        std::function<void(Manifest&, std::vector<ArchiveFile>&)> alter;
        const char* why; ///< a part of the reason both give; empty for a backup that is restored
    };
    // drop removes the named files and their table counts in the manifest.
    const auto drop = [](std::vector<std::string> names) {
        return [names](Manifest& m, std::vector<ArchiveFile>& held) {
            for (const std::string& name : names) {
                std::erase_if(held, [&name](const ArchiveFile& f) { return f.name == name; });
                std::erase_if(m.tables, [&name](const Manifest::Table& t) { return t.name == name; });
            }
        };
    };
    const Case cases[] = {
        {"a file that climbs out of the budget's folder",
         [](Manifest&, std::vector<ArchiveFile>& held) {
             held.push_back({"DataFiles/../../outside.txt", "x"});
         },
         "does not restore: DataFiles/../../outside.txt"},
        {"a record count the expenses do not have",
         [](Manifest& m, std::vector<ArchiveFile>&) {
             for (Manifest::Table& t : m.tables) {
                 // The manifest claims three more expense records than the file holds.
                 t.records += t.name == "DataFiles/expense.txt" ? 3 : 0;
             }
         },
         "DataFiles/expense.txt in the backup does not load as it did"},
        {"a table whose fields differ from this Pursekin's",
         [&wideDescriptions](Manifest&, std::vector<ArchiveFile>& held) {
             for (ArchiveFile& f : held) {
                 if (f.name == "DataFiles/income_format.txt") {
                     f.bytes = wideDescriptions;
                 }
             }
         },
         "The backup's income have fields other than this Pursekin's."},
        {"the budget lines missing", drop({"DataFiles/budget.txt", "DataFiles/budget_format.txt"}),
         "lacks the budget lines (DataFiles/budget.txt)"},
        {"the recurring items' data missing beside their format", drop({"DataFiles/recurring.txt"}),
         "lacks the recurring items (DataFiles/recurring.txt)"},
        {"made before there were recurring items or splits: restored with none",
         drop({"DataFiles/recurring.txt", "DataFiles/recurring_format.txt", "DataFiles/split.txt",
               "DataFiles/split_format.txt"}),
         ""},
        {"made before there were split payments: restored with none",
         drop({"DataFiles/split.txt", "DataFiles/split_format.txt"}), ""},
        {"the split payments' data missing beside their format", drop({"DataFiles/split.txt"}),
         "lacks the split payments (DataFiles/split.txt)"},
        {"a table its manifest does not count",
         [](Manifest& m, std::vector<ArchiveFile>&) {
             std::erase_if(m.tables, [](const Manifest::Table& t) { return t.name == "DataFiles/category.txt"; });
         },
         "The backup's manifest does not count its categories."},
        {"the settings missing", drop({"DataFiles/appdat.dat"}), "lacks the settings (DataFiles/appdat.dat)"},
        {"the backup as it was made", [](Manifest&, std::vector<ArchiveFile>&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manifest m = contents->manifest;
        std::vector<ArchiveFile> held = contents->files;
        // After alter, the file list is rebuilt from what is held, so sizes and checksums always
        // match and each case is judged only on its own change.
        c.alter(m, held);
        m.files.clear();
        for (const ArchiveFile& f : held) {
            m.files.push_back({f.name, f.bytes.size(), sha256Hex(f.bytes)});
        }
        // Backups is cleared, so listBackups finds only this one archive.
        std::filesystem::remove_all(dir / "Backups");
        const std::filesystem::path file = dir / "Backups" / made.file.filename();
        dir.writeBytes(file, packed(m, held));
        const auto list = listBackups(*app);
        ASSERT_EQ(list.size(), 1u);
        const auto before = dataFiles();
        const RestoreOutcome restored = restoreBackup(*app, file);
        // In every case, the list's restorable() and the restore's done must agree.
        EXPECT_EQ(list[0].restorable(), restored.done) << restored.message;
        // An empty why marks a backup that must be restored.
        if (*c.why == '\0') {
            EXPECT_TRUE(restored.done) << restored.message;
            continue;
        }
        EXPECT_NE(list[0].problem.find(c.why), std::string::npos) << list[0].problem;
        // A refusal repeats the list's reason and adds that nothing was changed, and the data
        // folder keeps every byte.
        EXPECT_EQ(restored.message, list[0].refusal() + "\n\nNothing was changed.");
        EXPECT_EQ(dataFiles(), before);
    }
}

// A folder opened without its tables read, as the command line's --backup opens it, may lack the data file of a
// table never written: the backup holds it as the empty table it is, and so can be restored.
TEST_F(BackupTest, ATableNeverWrittenIsHeldEmptySoTheBackupRestores)
{
    // income.txt is deleted and the context is built directly, without start().
    std::filesystem::remove(dir / "DataFiles" / "income.txt");
    app = std::make_unique<AppContext>(dir.path(), files, clock, prompt);
    const BackupOutcome made = makeBackup(*app, BackupReason::Manual);
    ASSERT_TRUE(made.ok()) << made.message;
    // Making the backup does not create the missing file in the data folder.
    EXPECT_FALSE(dir.exists("DataFiles/income.txt"));
    const BackupVerdict verdict = judgeBackup(*app, made.file);
    ASSERT_TRUE(verdict.restorable()) << verdict.problem;
    // The manifest counts the absent table as 0 records.
    EXPECT_EQ(verdict.contents->manifest.records("DataFiles/income.txt"), 0);
    // A one-record income file and a full start give the restore something to empty.
    table("income.txt", {"1|3/1/2004|Salary|2000"});
    start();
    const RestoreOutcome restored = restoreBackup(*app, made.file);
    ASSERT_TRUE(restored.done) << restored.message;
    // The restore writes income back as the empty table it was, with 0 records.
    EXPECT_EQ(app->gIncome->table().RecordCount(), 0);
}

TEST_F(BackupTest, RestoreGivesBackExactlyTheSameBytesAndSaysWhatItChanges)
{
    start();
    // then is the folder as the backup will hold it.
    const auto then = dataFiles();
    const BackupOutcome made = makeBackup(*app, BackupReason::Manual);
    ASSERT_TRUE(made.ok());
    addExpense("After the backup");
    // The data now differs from the backup: one expense added, expense 1 deleted and settings with
    // AGREEMENT=False.
    ASSERT_TRUE(app->gExpense->Delete(1));
    ASSERT_TRUE(app->gExpense->Save());
    dir.writeBytes("DataFiles/appdat.dat", "[Variables]\r\nAGREEMENT=False\r\n");

    std::string error;
    const auto contents = readBackup(files, made.file, error);
    ASSERT_TRUE(contents) << error;
    const auto differences = restoreDifferences(*app, *contents);
    // Six differences are listed. The backup holds expenses 1 and 2, while now there are 2 and the
    // new one, so the backup has 2 with 1 more and 1 fewer; income is the same single record.
    ASSERT_EQ(differences.size(), 6u);
    EXPECT_EQ(describe(differences[0]), "expenses: 2 (1 more, 1 fewer than now)");
    EXPECT_EQ(describe(differences[1]), "income: 1 (as now)");

    // At eleven o'clock the before-restore backup is named -110000- and does not share the 10:00
    // backup's name.
    clock.set(clock.today(), 11 * 3600);
    const RestoreOutcome restored = restoreBackup(*app, made.file);
    ASSERT_TRUE(restored.done) << restored.message;
    auto now = dataFiles();
    // Every file as it was, but the history, which now holds the restore as a step of its own.
    for (const auto& [name, bytes] : then) {
        // The _TEMP and bk files and the history are left out of the comparison.
        if (!name.ends_with("_TEMP") && !name.ends_with("bk") && name != "history.txt") {
            EXPECT_EQ(now[name], bytes) << name;
        }
    }
    // The tables in memory are what the files hold.
    EXPECT_EQ(app->gExpense->table().RecordCount(), 2);

    // Undo takes the restore back, and Redo does it again.
    const std::string afterRestore = dir.readBytes("DataFiles/expense.txt");
    EXPECT_EQ(app->changes->undoText(), "Undo Restore Backup pursekin-2004-03-15-100000-manual.tar.gz");
    // Undo brings back the expense written after the backup.
    ASSERT_TRUE(isDone(app->changes->undo()));
    EXPECT_NE(dir.readBytes("DataFiles/expense.txt").find("After the backup"), std::string::npos);
    // The settings come back with the records: as they were before the restore, and the values with them.
    EXPECT_EQ(dir.readBytes("DataFiles/appdat.dat"), "[Variables]\r\nAGREEMENT=False\r\n");
    EXPECT_FALSE(app->AgreementAccepted);
    ASSERT_TRUE(isDone(app->changes->redo()));
    // Redo writes the same restored bytes again, the settings included.
    EXPECT_EQ(dir.readBytes("DataFiles/expense.txt"), afterRestore);
    EXPECT_EQ(dir.readBytes("DataFiles/appdat.dat"), then.at("appdat.dat"));

    // The state before the restore was kept, and restoring it goes back there.
    EXPECT_EQ(restored.beforeRestore.filename(), "pursekin-2004-03-15-110000-before-restore.tar.gz");
    // Restoring the before-restore backup gives two expenses, 2 and the new one, along with the
    // AGREEMENT=False settings.
    ASSERT_TRUE(restoreBackup(*app, restored.beforeRestore).done);
    EXPECT_EQ(app->gExpense->table().RecordCount(), 2);
    EXPECT_EQ(dir.readBytes("DataFiles/appdat.dat"), "[Variables]\r\nAGREEMENT=False\r\n");
}

TEST_F(BackupTest, ARestoreThatFailsAnywhereLeavesTheDataAsItWas)
{
    FaultyFileOps faulty;
    start(faulty);
    const BackupOutcome made = makeBackup(*app, BackupReason::Manual);
    ASSERT_TRUE(made.ok());
    addExpense("After the backup");
    clock.set(clock.today(), 11 * 3600);
    // before holds three expenses: the fixture's two and the one added after the backup.
    const auto before = dataFiles();
    faulty.restartCount();
    // A clean restore counts the operations that are then failed one by one.
    ASSERT_TRUE(restoreBackup(*app, made.file).done);
    const int operations = faulty.count();
    // Each run below starts the count anew, so the operations are named from the run without faults.
    const std::vector<FaultyFileOps::Call> calls = faulty.calls();
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) +
                     " fails: " + toString(calls[static_cast<std::size_t>(n - 1)].op));
        // Back to the state before the restore, with no backup made before it.
        for (const auto& [name, bytes] : before) {
            // The data files are written back and before-restore backups removed, so every run
            // starts from the same state and makes its own before-restore backup.
            dir.writeBytes("DataFiles/" + name, bytes);
        }
        for (const std::string& name : backupFiles()) {
            if (name.find("before-restore") != std::string::npos) {
                std::filesystem::remove(dir / "Backups" / name);
            }
        }
        // Reopen reads the rewritten expense file, so memory matches the disk before the next
        // restore.
        app->gExpense->Reopen();
        faulty.restartCount();
        faulty.failAt(n);
        const RestoreOutcome outcome = restoreBackup(*app, made.file);
        faulty.failAt(0);
        // A failed restore leaves files and memory with three expenses and says why; one that
        // still succeeds holds the backup's two.
        if (!outcome.done) {
            EXPECT_EQ(dataFiles(), before);
            EXPECT_EQ(app->gExpense->table().RecordCount(), 3);
            EXPECT_FALSE(outcome.message.empty());
        } else {
            EXPECT_EQ(app->gExpense->table().RecordCount(), 2);
        }
    }
}

} // namespace
} // namespace pursekin
