// SPDX-License-Identifier: MIT
#include "storage/DataFolder.h"

#include "common/Paths.h"
#include "support/FaultyFileOps.h"
#include "support/GTestReport.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pursekin {
namespace {

using test::FaultyFileOps;
using test::RecordedPrompt;
using test::reportToGTest;
using test::ScriptedPrompt;
using test::TempDir;

/// Every file under `root` with its bytes, by path relative to `root`.
std::map<std::string, std::string> snapshot(const TempDir& dir, const fs::path& root)
{
    // Keys are relative to root; the bytes are read through dir, so root must lie inside the
    // temporary folder.
    std::map<std::string, std::string> files;
    std::error_code ec;
    // The error_code overloads stop the walk at the first error instead of throwing, so a root
    // that does not exist yields an empty map.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()) {
            // readBytes takes a path relative to the temporary folder, hence the second
            // relative().
            files[fs::relative(it->path(), root).string()] = dir.readBytes(fs::relative(it->path(), dir.path()));
        }
    }
    return files;
}

/// The real folders, except those named unwritable.
class TestFolderOps final : public FolderOps
{
public:
    bool exists(const fs::path& path) override { return real.exists(path); }
    bool isDirectory(const fs::path& path) override { return real.isDirectory(path); }
    // Only folders listed in unwritable are refused, with a permission-denied message that names
    // them. Every other call goes to the real POSIX operations.
    bool isWritable(const fs::path& folder, std::string& error) override
    {
        if (unwritable.count(folder) != 0) {
            error = "Cannot write to " + folder.string() + ": Permission denied";
            return false;
        }
        return real.isWritable(folder, error);
    }
    bool createDirectories(const fs::path& folder, std::string& error) override
    {
        return real.createDirectories(folder, error);
    }
    bool makePrivate(const fs::path& folder, bool& tightened, std::string& error) override
    {
        return real.makePrivate(folder, tightened, error);
    }
    bool removeAll(const fs::path& folder, std::string& error) override { return real.removeAll(folder, error); }
    // Matched by exact path: listing a folder does not cover the folders inside it.
    std::set<fs::path> unwritable;

private:
    PosixFolderOps real;
};

// ---------------------------------------------------------------------------------------------------------------
// The lock

TEST(DataFolderLockTest, OneHolderAtATimeAndReleasedWithTheHolder)
{
    TempDir dir;
    std::string error;
    DataFolderLock first;
    // take reports the outcome as a Result, and fills error when it fails.
    ASSERT_EQ(first.take(dir.path(), error), DataFolderLock::Result::Taken) << error;

    // A second open of the lock file, in this process or in another, finds it taken.
    DataFolderLock second;
    // A second lock object in the same process is refused too, so the lock holds between handles,
    // not only between processes.
    EXPECT_EQ(second.take(dir.path(), error), DataFolderLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    // The child tries the same lock and reports through its exit status: 0 means it found the lock
    // held.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        DataFolderLock other;
        std::string why;
        // _exit ends the forked child without running the parent's exit handlers or flushing
        // copied stdio buffers.
        _exit(other.take(dir.path(), why) == DataFolderLock::Result::HeldElsewhere ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could take a held lock";

    // Once the first holder lets go, the object that was refused can take the lock.
    first.release();
    EXPECT_EQ(second.take(dir.path(), error), DataFolderLock::Result::Taken) << error;
}

TEST(DataFolderLockTest, AHolderThatDiesLeavesNoStaleLock)
{
    TempDir dir;
    // The child takes the lock and is killed without giving it back, as a crash would end it.
    int ready[2];
    // The pipe lets the parent wait until the child really holds the lock, instead of racing it.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        DataFolderLock lock;
        std::string why;
        const char taken = lock.take(dir.path(), why) == DataFolderLock::Result::Taken ? 'y' : 'n';
        (void)!write(ready[1], &taken, 1);
        // The child sleeps holding the lock until it is killed.
        for (;;) {
            pause();
        }
    }
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');
    std::string error;
    DataFolderLock mine;
    EXPECT_EQ(mine.take(dir.path(), error), DataFolderLock::Result::HeldElsewhere);

    // SIGKILL gives the child no chance to release anything, as in a crash.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    close(ready[1]);
    // The file is still there, yet the next take succeeds: a lock file that exists does not count
    // as a held lock.
    EXPECT_TRUE(dir.exists(std::string(DataFolderLock::FileName))) << "the crashed run's lock file stays behind";
    EXPECT_EQ(mine.take(dir.path(), error), DataFolderLock::Result::Taken) << error;
}

TEST(DataFolderLockTest, AFolderThatCannotHoldTheLockFileIsAFailureNamingIt)
{
    TempDir dir;
    std::string error;
    DataFolderLock lock;
    // The folder does not exist, so the lock file cannot be opened. The error must give the full
    // path of the lock file.
    EXPECT_EQ(lock.take(dir / "missing", error), DataFolderLock::Result::Failed);
    EXPECT_NE(error.find((dir / "missing" / "pursekin.lock").string()), std::string::npos) << error;
    EXPECT_FALSE(lock.held());
}

// ---------------------------------------------------------------------------------------------------------------
// Choosing and opening the folder

class DataFolderTest : public ::testing::Test
{
public: // the table-driven cases arrange the fixture from lambdas
    // SetUp builds a build-tree layout with the shipped files beside the executable, and points
    // HOME into the temporary folder.
    void SetUp() override
    {
        // A build tree: the executable with the installed files beside it.
        installShippedFiles(exeDir);
        env["HOME"] = (dir / "home").string();
    }

    void installShippedFiles(const fs::path& into) const
    {
        // Each shipped entry is written as "shipped " followed by its entry, so a test can tell
        // which copy a file came from: help.html holds "shipped /html/help.html".
        for (std::string_view shipped : datafolder::ShippedFiles) {
            const fs::path relative = fs::relative(programPath(into, shipped), dir.path());
            dir.writeBytes(relative, "shipped " + std::string(shipped));
        }
    }

    // Collects the fixture's option, environment, executable folder and current folder into the
    // inputs that choosing and opening the folder take.
    DataFolderInputs inputs() const
    {
        DataFolderInputs in;
        in.dataDirOption = option;
        // The lambda captures this and reads env when it is called, so changes to env after
        // inputs() are seen. It must not outlive the fixture.
        in.environment = [this](const std::string& name) -> std::optional<std::string> {
            const auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        in.executableDir = exeDir;
        // A relative --data-dir resolves against this folder: "../opt/./x" becomes dir/opt/x.
        in.currentDir = dir / "cwd";
        return in;
    }

    DataFolderOpening open()
    {
        // The lock is released first, so each call starts as a new run would, with no lock held by
        // this fixture.
        lock.release();
        return openDataFolder(inputs(), folders, files, lock);
    }

    TempDir dir;
    fs::path exeDir = dir / "src" / "build" / "bin";
    // The folder that the default choice gives when HOME is dir/home and XDG_DATA_HOME is not set.
    fs::path perUser = dir / "home" / ".local" / "share" / "pursekin";
    std::map<std::string, std::string> env;
    std::optional<fs::path> option;
    TestFolderOps folders;
    // Counts file operations and can fail the nth one; failAt(0) switches the failure off.
    FaultyFileOps files;
    DataFolderLock lock;
};

TEST_F(DataFolderTest, ChoosesTheFolderInTheDocumentedOrder)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> option;
        std::map<std::string, std::string> env; // added to HOME
        bool marker;
        std::string expected; // relative to the temporary folder; empty: no folder
        DataFolderSource source;
    };
    // The cases fix the order: --data-dir, then PURSEKIN_DATA_DIR, then the portable marker beside
    // the executable, then XDG_DATA_HOME/pursekin, then HOME/.local/share/pursekin. A relative
    // XDG_DATA_HOME and an empty PURSEKIN_DATA_DIR are ignored. With an empty HOME there is no
    // folder, only an error that points at --data-dir.
    const std::vector<Case> cases = {
        {"per user, by default", {}, {}, false, "home/.local/share/pursekin", DataFolderSource::PerUser},
        {"XDG_DATA_HOME",
         {},
         {{"XDG_DATA_HOME", (dir / "xdg").string()}},
         false,
         "xdg/pursekin",
         DataFolderSource::PerUser},
        {"a relative XDG_DATA_HOME is ignored",
         {},
         {{"XDG_DATA_HOME", "xdg"}},
         false,
         "home/.local/share/pursekin",
         DataFolderSource::PerUser},
        {"no HOME at all", {}, {{"HOME", ""}}, false, "", DataFolderSource::PerUser},
        {"the environment variable",
         {},
         {{"PURSEKIN_DATA_DIR", (dir / "env").string()}},
         false,
         "env",
         DataFolderSource::Environment},
        {"an empty environment variable is unset",
         {},
         {{"PURSEKIN_DATA_DIR", ""}},
         false,
         "home/.local/share/pursekin",
         DataFolderSource::PerUser},
        {"--data-dir before the variable",
         (dir / "opt/").string(),
         {{"PURSEKIN_DATA_DIR", (dir / "env").string()}},
         false,
         "opt",
         DataFolderSource::CommandLine},
        {"--data-dir, relative to the current folder", "../opt/./x", {}, false, "opt/x", DataFolderSource::CommandLine},
        {"the portable marker",
         {},
         {{"XDG_DATA_HOME", (dir / "xdg").string()}},
         true,
         "src/build/bin",
         DataFolderSource::Portable},
        {"the variable before the marker",
         {},
         {{"PURSEKIN_DATA_DIR", (dir / "env").string()}},
         true,
         "env",
         DataFolderSource::Environment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // env is rebuilt for each case, so one case's variables do not carry over. An empty HOME
        // in a case overrides the default set here.
        env = {{"HOME", (dir / "home").string()}};
        for (const auto& [k, v] : c.env) {
            env[k] = v;
        }
        option = c.option ? std::optional<fs::path>(*c.option) : std::nullopt;
        // The marker is removed before each case and written back only where the case asks for it.
        fs::remove(exeDir / "pursekin-portable");
        if (c.marker) {
            dir.writeBytes("src/build/bin/pursekin-portable", "");
        }
        const DataFolderPlace place = chooseDataFolder(inputs(), folders);
        if (c.expected.empty()) {
            EXPECT_TRUE(place.dataDir.empty());
            EXPECT_NE(place.error.find("--data-dir"), std::string::npos) << place.error;
        } else {
            // For the "opt/" option, the trailing separator must be dropped for the path to equal
            // dir/opt.
            EXPECT_EQ(place.dataDir, dir / c.expected);
            EXPECT_EQ(place.source, c.source);
        }
        // The shipped files sit beside the executable, so that folder is the shipped folder in
        // every case.
        EXPECT_EQ(place.shippedDir, exeDir);
    }
}

TEST_F(DataFolderTest, InstalledFilesComeFromShareWhenInstalled)
{
    // The new executable folder has no shipped files beside it, since SetUp put them in the build
    // tree. The only copy is in the share folder.
    exeDir = dir / "usr" / "bin";
    installShippedFiles(dir / "usr" / "share" / "pursekin");
    const DataFolderOpening opening = open();
    ASSERT_EQ(opening.status, DataFolderOpening::Status::Ready) << opening.message;
    EXPECT_EQ(opening.place.shippedDir, dir / "usr" / "share" / "pursekin");
    // The per-user copy of help.html came from the share folder.
    EXPECT_EQ(dir.readBytes("home/.local/share/pursekin/html/help.html"), "shipped /html/help.html");
}

TEST_F(DataFolderTest, FirstStartMakesTheFolderFromTheInstalledFiles)
{
    const auto installed = snapshot(dir, exeDir);
    const DataFolderOpening opening = open();
    ASSERT_EQ(opening.status, DataFolderOpening::Status::Ready) << opening.message;
    EXPECT_EQ(opening.place.dataDir, perUser);
    EXPECT_EQ(opening.message, "");
    EXPECT_TRUE(lock.held());

    auto made = snapshot(dir, perUser);
    // The lock file is the only file in the new folder that was not shipped; erase returning 1
    // shows it was there.
    EXPECT_EQ(made.erase("pursekin.lock"), 1u);
    EXPECT_EQ(made, installed);
    for (const char* folder : {"DataFiles", "Text", "html"}) {
        EXPECT_TRUE(fs::is_directory(perUser / folder)) << folder;
    }
    // Copying the shipped files leaves the files beside the executable untouched.
    EXPECT_EQ(snapshot(dir, exeDir), installed);
}

TEST_F(DataFolderTest, NeverReplacesAFileThatExistsButPutsBackOneThatIsMissing)
{
    ASSERT_EQ(open().status, DataFolderOpening::Status::Ready);
    dir.writeBytes("home/.local/share/pursekin/DataFiles/appdat.dat", "the user's settings");
    dir.writeBytes("home/.local/share/pursekin/Text/EULA.rtf", "edited");
    fs::remove(perUser / "html" / "help.html");
    // A newer version's installed files.
    for (std::string_view shipped : datafolder::ShippedFiles) {
        dir.writeBytes(fs::relative(programPath(exeDir, shipped), dir.path()), "newer");
    }

    ASSERT_EQ(open().status, DataFolderOpening::Status::Ready);
    EXPECT_EQ(dir.readBytes("home/.local/share/pursekin/DataFiles/appdat.dat"), "the user's settings");
    EXPECT_EQ(dir.readBytes("home/.local/share/pursekin/Text/EULA.rtf"), "edited");
    // An existing file keeps its first copy even when the shipped file has changed; only the
    // missing help.html is taken from the new files.
    EXPECT_EQ(dir.readBytes("home/.local/share/pursekin/DataFiles/budget_format.txt"),
              "shipped \\DataFiles\\budget_format.txt");
    EXPECT_EQ(dir.readBytes("home/.local/share/pursekin/html/help.html"), "newer");
}

TEST_F(DataFolderTest, DeletingAndRebuildingTheBuildTreeLeavesTheBudgetAlone)
{
    ASSERT_EQ(open().status, DataFolderOpening::Status::Ready);
    dir.writeBytes("home/.local/share/pursekin/DataFiles/budget.txt", "1\x01"
                                                                      "3\x01"
                                                                      "2004\x01"
                                                                      "1\x01"
                                                                      "150\r\n");
    dir.writeBytes("home/.local/share/pursekin/DataFiles/appdat.dat", "[Variables]\r\nAGREEMENT=1\r\n");
    const auto budget = snapshot(dir, perUser);
    lock.release();

    // The build tree is deleted and the shipped files put back. The data folder outside it must
    // come through byte for byte.
    fs::remove_all(dir / "src" / "build");
    installShippedFiles(exeDir);
    ASSERT_EQ(open().status, DataFolderOpening::Status::Ready);
    EXPECT_EQ(snapshot(dir, perUser), budget);
    // Nothing is written into the new build tree either.
    EXPECT_FALSE(dir.exists("src/build/bin/DataFiles/budget.txt"));
}

TEST_F(DataFolderTest, TheCommandLineAndTheVariableNameTheFolderToUse)
{
    for (const bool viaOption : {true, false}) {
        SCOPED_TRACE(viaOption ? "--data-dir" : "PURSEKIN_DATA_DIR");
        const fs::path chosen = dir / (viaOption ? "by option" : "by variable");
        if (viaOption) {
            // The option is cleared in the second pass, so the variable alone picks the folder.
            option = chosen;
        } else {
            option.reset();
            env["PURSEKIN_DATA_DIR"] = chosen.string();
        }
        const DataFolderOpening opening = open();
        ASSERT_EQ(opening.status, DataFolderOpening::Status::Ready) << opening.message;
        EXPECT_EQ(opening.place.dataDir, chosen);
        EXPECT_EQ(dir.readBytes(chosen / "DataFiles" / "appdat.dat"), "shipped \\DataFiles\\appdat.dat");
        // A folder named by the user is used instead of the per-user folder, which is never
        // created.
        EXPECT_FALSE(fs::exists(perUser));
    }
}

TEST_F(DataFolderTest, ThePortableMarkerKeepsTheOneFolderLayoutAsItIs)
{
    dir.writeBytes("src/build/bin/pursekin-portable", "");
    dir.writeBytes("src/build/bin/DataFiles/budget.txt", "the budget");
    const DataFolderOpening opening = open();
    ASSERT_EQ(opening.status, DataFolderOpening::Status::Ready) << opening.message;
    EXPECT_EQ(opening.place.dataDir, exeDir);
    EXPECT_EQ(opening.message, "");
    // The portable folder is used as it is; no file operation runs in it.
    EXPECT_EQ(files.count(), 0) << "nothing is copied into a portable folder";
    EXPECT_FALSE(fs::exists(perUser));

    // Its DataFiles must be writable, like any data folder.
    folders.unwritable.insert(exeDir / "DataFiles");
    const DataFolderOpening refused = open();
    EXPECT_EQ(refused.status, DataFolderOpening::Status::Failed);
    EXPECT_NE(refused.message.find(exeDir.string()), std::string::npos) << refused.message;
}

TEST_F(DataFolderTest, TheBudgetInTheOldPlaceIsCopiedOverOnceAndLeftWhereItWas)
{
    const std::string oldSettings = "[Variables]\r\nAGREEMENT=1\r\nFONT_NAME=DejaVu Sans\r\n";
    dir.writeBytes("src/build/bin/DataFiles/appdat.dat", oldSettings);
    dir.writeBytes("src/build/bin/DataFiles/category.txt", "1\x01"
                                                           "Food\r\n");
    dir.writeBytes("src/build/bin/DataFiles/expense.txt", "1\x01"
                                                          "3/15/2004\x01"
                                                          "1\x01"
                                                          "Bread\x01"
                                                          "2\r\n");
    dir.writeBytes("src/build/bin/DataFiles/budget.txtbk", "a save cut short");
    const auto old = snapshot(dir, exeDir);

    ScriptedPrompt prompt{reportToGTest};
    // The single prompt expected, an information notice, is answered with Ok.
    prompt.answer({PromptAnswer::Ok});
    const std::optional<fs::path> opened = openDataFolderForUser(inputs(), folders, files, lock, prompt);
    ASSERT_EQ(opened, perUser);
    prompt.expectNoMorePrompts();
    ASSERT_EQ(prompt.prompts().size(), 1u);
    const RecordedPrompt& told = prompt.prompts()[0];
    EXPECT_EQ(told.icon, PromptIcon::Information);
    // The notice names both the new per-user folder and the old DataFiles folder.
    EXPECT_NE(told.text.find("now keeps your budget in " + perUser.string()), std::string::npos) << told.text;
    EXPECT_NE(told.text.find((exeDir / "DataFiles").string()), std::string::npos) << told.text;

    // Every old file, including the .txtbk backup, comes over with its bytes unchanged.
    for (const char* name : {"appdat.dat", "category.txt", "expense.txt", "budget.txtbk"}) {
        EXPECT_EQ(dir.readBytes(perUser / "DataFiles" / name), old.at(fs::path("DataFiles") / name)) << name;
    }
    // A table the old folder did not have is not made in the new one.
    EXPECT_FALSE(fs::exists(perUser / "DataFiles" / "income.txt"));
    // The old files are copied, not moved: the old folder is unchanged.
    EXPECT_EQ(snapshot(dir, exeDir), old);

    // Shown once: from now on the per-user folder has tables of its own.
    lock.release();
    prompt.clearRecorded();
    EXPECT_EQ(openDataFolderForUser(inputs(), folders, files, lock, prompt), perUser);
    EXPECT_TRUE(prompt.prompts().empty());
}

TEST_F(DataFolderTest, TheOldBudgetComesOverWholeOrNotAtAllAndAStartCutShortTriesAgain)
{
    const std::map<std::string, std::string> old = {{"category.txt", "1\x01"
                                                                     "Food\r\n"},
                                                    {"budget.txt", "1\x01"
                                                                   "3\x01"
                                                                   "2004\x01"
                                                                   "1\x01"
                                                                   "150\r\n"},
                                                    {"expense.txt", "1\x01"
                                                                    "3/15/2004\x01"
                                                                    "1\x01"
                                                                    "Bread\x01"
                                                                    "2\r\n"},
                                                    {"appdat.dat", "[Variables]\r\nAGREEMENT=1\r\n"}};
    for (const auto& [name, bytes] : old) {
        dir.writeBytes(fs::relative(exeDir / "DataFiles" / name, dir.path()), bytes);
    }
    // Lists which of the old files are now in the per-user DataFiles, with their bytes.
    const auto moved = [&] {
        std::map<std::string, std::string> found;
        for (const auto& [name, bytes] : old) {
            if (fs::exists(perUser / "DataFiles" / name)) {
                found[name] = dir.readBytes(perUser / "DataFiles" / name);
            }
        }
        return found;
    };
    // A clean migration is counted first; steps is the number of file operations it needs.
    files.restartCount();
    ASSERT_EQ(open().status, DataFolderOpening::Status::Ready);
    const int steps = files.count();
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(steps) + " fails");
        // Removing home makes every pass migrate again from an empty per-user folder.
        fs::remove_all(dir / "home");
        files.restartCount();
        files.failAt(n);
        const DataFolderOpening cut = open();
        files.failAt(0);
        EXPECT_EQ(cut.status, DataFolderOpening::Status::Failed);
        const auto found = moved();
        // After a failure at any step, either none of the old files has come over or all of them
        // have, never part of them.
        EXPECT_TRUE(found.empty() || found == old) << found.size() << " of the " << old.size() << " files came over";

        // The next start must finish the migration in full.
        const DataFolderOpening again = open();
        ASSERT_EQ(again.status, DataFolderOpening::Status::Ready) << again.message;
        EXPECT_EQ(moved(), old);
        // No DataFiles.moving folder may be left behind after the retry.
        EXPECT_FALSE(fs::exists(perUser / "DataFiles.moving"));
    }
}

TEST_F(DataFolderTest, TheFolderAndWhatIsWrittenInItAreTheUsersAlone)
{
    // With umask 022, new files would be readable by group and others unless the code narrows them
    // itself.
    const mode_t umaskBefore = ::umask(022);
    // Keeps only the permission bits, leaving out setuid, setgid and sticky.
    const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    const auto expectPrivate = [&] {
        EXPECT_EQ(mode(perUser), fs::perms::owner_all);
        EXPECT_EQ(mode(perUser / "DataFiles"), fs::perms::owner_all);
        EXPECT_EQ(mode(perUser / "DataFiles" / "appdat.dat"), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(mode(perUser / "pursekin.lock"), fs::perms::owner_read | fs::perms::owner_write);
    };
    DataFolderOpening opening = open();
    ASSERT_EQ(opening.status, DataFolderOpening::Status::Ready);
    // A folder made private when it is created leads to no message.
    EXPECT_EQ(opening.message, "") << "a folder made private as it is made needs no word";
    expectPrivate();

    // As an earlier version left it: open to every local user. Closed once, and the user told.
    fs::permissions(perUser, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
    fs::permissions(perUser / "DataFiles" / "appdat.dat",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    opening = open();
    ASSERT_EQ(opening.status, DataFolderOpening::Status::Ready);
    EXPECT_NE(opening.message.find("readable by you alone"), std::string::npos) << opening.message;
    expectPrivate();
    EXPECT_EQ(open().message, "");

    // A file appended to (the history of changes) is made the user's alone too.
    {
        // A file opened for append through PosixFileOps is also created owner read-write only,
        // despite umask 022.
        PosixFileOps writer;
        std::string why;
        const fs::path appended = perUser / "DataFiles" / "appended.txt";
        const auto handle = writer.openForAppend(appended, why);
        ASSERT_NE(handle, FileOps::InvalidHandle) << why;
        ASSERT_TRUE(writer.write(handle, "line\r\n", why) && writer.close(handle, why)) << why;
        EXPECT_EQ(mode(appended), fs::perms::owner_read | fs::perms::owner_write);
    }

    // A file the user puts into the private folder with the usual permissions was never readable by others: it is
    // closed without a word.
    for (const fs::path& put : {perUser / "notes.txt", perUser / "DataFiles" / "export.csv"}) {
        std::ofstream(put) << "mine";
        fs::permissions(put, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
        opening = open();
        EXPECT_EQ(opening.message, "") << put;
        EXPECT_EQ(mode(put), fs::perms::owner_read | fs::perms::owner_write) << put;
    }
    ::umask(umaskBefore);
}

TEST_F(DataFolderTest, NothingIsCopiedOverWhenTheUserChoseTheFolderOrItHasTablesAlready)
{
    dir.writeBytes("src/build/bin/DataFiles/category.txt", "1\x01"
                                                           "Old\r\n");
    // An empty budget.txt is enough for the per-user folder to count as having tables.
    dir.writeBytes("home/.local/share/pursekin/DataFiles/budget.txt", "");
    // The permissions are made private in advance, so the open gives no privacy message and an
    // empty message means nothing was copied.
    fs::permissions(perUser, fs::perms::owner_all);
    fs::permissions(perUser / "DataFiles", fs::perms::owner_all);
    fs::permissions(perUser / "DataFiles" / "budget.txt", fs::perms::owner_read | fs::perms::owner_write);
    DataFolderOpening opening = open();
    ASSERT_EQ(opening.status, DataFolderOpening::Status::Ready);
    EXPECT_EQ(opening.message, "");
    EXPECT_FALSE(fs::exists(perUser / "DataFiles" / "category.txt"));

    // Old tables are not copied into a folder named with --data-dir either.
    option = dir / "chosen";
    opening = open();
    ASSERT_EQ(opening.status, DataFolderOpening::Status::Ready);
    EXPECT_EQ(opening.message, "");
    EXPECT_FALSE(fs::exists(dir / "chosen" / "DataFiles" / "category.txt"));
}

TEST_F(DataFolderTest, ASecondStartOnAnOpenFolderChangesNothing)
{
    // This first open holds the fixture's lock for the rest of the test.
    ASSERT_EQ(open().status, DataFolderOpening::Status::Ready);
    fs::remove(perUser / "html" / "help.html"); // a start that went on would put it back
    // The snapshot covers the whole temporary folder, so any write anywhere would show.
    const auto before = snapshot(dir, dir.path());

    DataFolderLock second;
    files.restartCount();
    ScriptedPrompt prompt{reportToGTest};
    prompt.answer({PromptAnswer::Ok});
    // A second lock object finds the folder held. The user gets one warning and no folder is
    // returned.
    EXPECT_EQ(openDataFolderForUser(inputs(), folders, files, second, prompt), std::nullopt);
    prompt.expectNoMorePrompts();
    ASSERT_EQ(prompt.prompts().size(), 1u);
    EXPECT_EQ(prompt.prompts()[0].text,
              "Your budget in " + perUser.string() +
                  " is already open in another Pursekin window.\n\nUse that window, or close it and start Pursekin "
                  "again. Two at once would overwrite each other's changes, so this one ends without changing "
                  "anything.");
    EXPECT_EQ(prompt.prompts()[0].icon, PromptIcon::Warning);
    // Not a single file operation was even tried.
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(snapshot(dir, dir.path()), before);
    // A refused take leaves the lock object holding nothing.
    EXPECT_FALSE(second.held());
}

TEST_F(DataFolderTest, AFolderThatCannotBeUsedIsNamedAndNothingStarts)
{
    struct Case
    {
        const char* name;
        std::function<void(DataFolderTest&)> arrange;
        std::string folder; // named in the message
        std::string reason; // also in the message
    };
    const std::vector<Case> cases = {
        {"cannot be made", [](DataFolderTest& t) { t.dir.writeBytes("home/.local", "a file in the way"); },
         "home/.local/share/pursekin", "Could not create the folder"},
        {"read-only folder", [](DataFolderTest& t) { t.folders.unwritable.insert(t.perUser); },
         "home/.local/share/pursekin", "Permission denied"},
        {"read-only DataFiles", [](DataFolderTest& t) { t.folders.unwritable.insert(t.perUser / "DataFiles"); },
         "home/.local/share/pursekin", "DataFiles: Permission denied"},
        {"copy fails", [](DataFolderTest& t) { t.files.failAt(1); }, "home/.local/share/pursekin",
         "category_format.txt_TEMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arrange functions are given the fixture as a reference.
        DataFolderTest& self = *this;
        // The shared state is reset for each case: no per-user folder, no unwritable folders, no
        // failing step and no lock held.
        fs::remove_all(dir / "home");
        folders.unwritable.clear();
        files.restartCount();
        files.failAt(0);
        c.arrange(self);
        ScriptedPrompt prompt{reportToGTest};
        prompt.answer({PromptAnswer::Ok});
        lock.release();
        EXPECT_EQ(openDataFolderForUser(inputs(), folders, files, lock, prompt), std::nullopt);
        prompt.expectNoMorePrompts();
        ASSERT_EQ(prompt.prompts().size(), 1u);
        const RecordedPrompt& told = prompt.prompts()[0];
        EXPECT_EQ(told.icon, PromptIcon::Critical);
        // rfind(..., 0) == 0 checks that the message begins with this sentence naming the folder.
        EXPECT_EQ(told.text.rfind("Pursekin cannot use its data folder " + (dir / c.folder).string() + ".", 0), 0u)
            << told.text;
        EXPECT_NE(told.text.find(c.reason), std::string::npos) << told.text;
        // Every failure points the user at --data-dir.
        EXPECT_NE(told.text.find("--data-dir"), std::string::npos) << told.text;
        // A failed open does not keep the lock.
        EXPECT_FALSE(lock.held());
    }
}

TEST(DataFolderShippedFilesTest, TheListMatchesTheFilesInstalledWithTheProgram)
{
    std::set<fs::path> listed;
    // PURSEKIN_DIST_DIR is the folder of files installed with the program. The check runs both
    // ways: nothing listed is missing, and nothing installed is left off the list.
    for (std::string_view shipped : datafolder::ShippedFiles) {
        listed.insert(programPath(PURSEKIN_DIST_DIR, shipped));
    }
    std::set<fs::path> installed;
    for (const auto& entry : fs::recursive_directory_iterator(PURSEKIN_DIST_DIR)) {
        if (entry.is_regular_file()) {
            installed.insert(entry.path());
        }
    }
    EXPECT_EQ(listed, installed);
}

} // namespace
} // namespace pursekin
