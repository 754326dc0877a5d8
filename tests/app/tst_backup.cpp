// SPDX-License-Identifier: MIT
// File > Back Up Now… and File > Restore Backup… driven as a user would, and the backup commands of the command
// line refusing a folder that a running Pursekin holds.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#ifndef Q_MOC_RUN
#include "backup/Backup.h"
#include "budget/cExpense.h"
#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "shell/BackupCommand.h"
#include "shell/CommandLine.h"
#include "shell/Main.h"
#include "shell/fRestoreBackup.h"
#include "storage/DataFolderLock.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

void writeFixture(GuiHarness& h)
{
    h.writeTable("category.txt", {"1|Food", "2|Rent"});
    h.writeTable("budget.txt", {"1|3|2004|1|200", "2|3|2004|2|800"});
    h.writeTable("expense.txt", {"1|3/1/2004|1|Corner Shop|5", "2|3/9/2004|1|Market|7"});
    h.writeTable("income.txt", {"1|3/1/2004|Salary|1000"});
}

// Lists the backup archives in the folder, sorted by file name. The name carries the date and time
// after pursekin-, so within one day name order is also the order of making.
QStringList backupsIn(const QString& folder)
{
    return QDir(folder).entryList({"pursekin-*.tar.gz"}, QDir::Files, QDir::Name);
}

} // namespace

class tst_Backup : public GuiTestBase
{
    Q_OBJECT
private slots:
    void backUpNowHereOrToAChosenFolder();
    void restoreListsSaysWhatChangesAndRestores();
    void commandsRefuseAFolderInUse();
    void commandsSayWhenTheyCloseTheDataFolder();
};

void tst_Backup::backUpNowHereOrToAChosenFolder()
{
    GuiHarness& h = harness();
    writeFixture(h);
    Main& main = h.start();
    QAction* backUp = main.findChild<QAction*>("mnuBackUpNow");
    QVERIFY(backUp);

    // Yes to the first question keeps the backup in Backups under the data folder, and Ok closes
    // the message that follows. The name carries the harness clock's date and time and the reason
    // manual.
    h.prompt.answer(PromptAnswer::Yes);
    h.prompt.answer(PromptAnswer::Ok);
    backUp->trigger();
    QCOMPARE(backupsIn(h.path("Backups")), QStringList{"pursekin-2004-03-15-000000-manual.tar.gz"});

    QTemporaryDir stick;
    // No sends the backup to a folder chosen through the harness's dialogs, here a temporary
    // directory, and the closing message names that folder.
    h.dialogs.backupFolders.push_back(stick.path());
    h.prompt.answer(PromptAnswer::No);
    h.prompt.answer(PromptAnswer::Ok);
    backUp->trigger();
    QCOMPARE(backupsIn(stick.path()).size(), 1);
    QVERIFY(QString::fromStdString(h.prompt.prompts().back().text).contains(stick.path()));

    // Cancelled at either question: nothing is written.
    h.prompt.answer(PromptAnswer::Cancel);
    backUp->trigger();
    h.prompt.answer(PromptAnswer::No);
    backUp->trigger();
    QCOMPARE(backupsIn(h.path("Backups")).size(), 1);
    QCOMPARE(backupsIn(stick.path()).size(), 1);
}

void tst_Backup::restoreListsSaysWhatChangesAndRestores()
{
    GuiHarness& h = harness();
    writeFixture(h);
    Main& main = h.start();
    AppContext& app = h.app();
    // A daily backup of the fixture, with its two expenses, is made before anything changes. Its
    // name ends 000000-daily, as the read below shows.
    QVERIFY(makeBackup(app, BackupReason::Daily).ok());
    const QStringList before = h.readTable("expense.txt");
    // The clock moves on so that the backup made first by the restore is newer than the three
    // archives below and lists at the top.
    h.clock.set(Date::fromYmd(2004, 3, 15), 3600);
    // A damaged backup beside it, newer.
    QFile damaged(h.path("Backups/pursekin-2004-03-15-003000-import.tar.gz"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not an archive");
    damaged.close();
    // And one whole but for its budget lines, which a restore would leave as they are now.
    std::string error;
    // The daily backup is read back, and every budget entry is removed from its files, its
    // manifest's file list and its manifest's tables, then packed again. Written under a later
    // name, it sorts between the damaged archive and the daily one.
    auto contents =
        readBackup(app.files, h.path("Backups/pursekin-2004-03-15-000000-daily.tar.gz").toStdString(), error);
    QVERIFY2(contents, error.c_str());
    std::erase_if(contents->files, [](const ArchiveFile& f) { return f.name.starts_with("DataFiles/budget"); });
    std::erase_if(contents->manifest.files,
                  [](const Manifest::File& f) { return f.name.starts_with("DataFiles/budget"); });
    std::erase_if(contents->manifest.tables,
                  [](const Manifest::Table& t) { return t.name.starts_with("DataFiles/budget"); });
    std::string lacking;
    QVERIFY(packArchive(contents->manifest, contents->files, lacking, error));
    QFile partial(h.path("Backups/pursekin-2004-03-15-002000-import.tar.gz"));
    QVERIFY(partial.open(QIODevice::WriteOnly));
    partial.write(lacking.data(), static_cast<qint64>(lacking.size()));
    partial.close();
    // A third expense is saved after the backup, so the restore would leave one fewer than now.
    cExpense& e = *app.gExpense;
    e.AddNew();
    e.setTrxDate(*Date::parse("3/14/2004"));
    e.setCatDesc("Food");
    e.setTrxAmt(*Money::parse("9"));
    e.setTrxDesc("Later");
    QVERIFY(e.Save());

    main.findChild<QAction*>("mnuRestoreBackup")->trigger();
    auto* dialog = main.findChild<fRestoreBackup*>();
    QVERIFY(dialog);
    auto* list = dialog->findChild<QTableWidget*>("grdBackups");
    auto* restore = dialog->findChild<QPushButton*>("cmdRestore");
    auto* changes = dialog->findChild<QLabel*>("lblRestoreChanges");
    // Rows go newest first: the damaged archive, the one lacking budget lines, then the daily one.
    // Before any selection, the restore button is off and the label reports the damaged archive.
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->item(0, 2)->text(), QString("damaged"));
    QVERIFY(!restore->isEnabled());
    QVERIFY(changes->text().contains("damaged"));

    list->selectRow(1);
    QCOMPARE(list->item(1, 2)->text(), QString("cannot be restored"));
    QVERIFY(!restore->isEnabled());
    QVERIFY2(changes->text().contains("lacks the budget lines"), qPrintable(changes->text()));

    list->selectRow(2);
    QCOMPARE(list->item(2, 2)->text(), QString("daily"));
    // Column 3 counts the backup's expenses and column 6 shows its latest expense date, Market's
    // 3/9/2004. Against the three expenses now, that is 0 more and 1 fewer.
    QCOMPARE(list->item(2, 3)->text(), QString("2"));
    QCOMPARE(list->item(2, 6)->text(), QString("03/09/2004"));
    QVERIFY2(changes->text().contains("expenses: 2 (0 more, 1 fewer than now)"), qPrintable(changes->text()));
    QVERIFY(restore->isEnabled());

    // Yes confirms the restore and Ok closes its report. The expense file then matches what it
    // held at the backup, and the loaded table holds 2 records again.
    h.prompt.answer(PromptAnswer::Yes);
    h.prompt.answer(PromptAnswer::Ok);
    QTest::mouseClick(restore, Qt::LeftButton);
    QCOMPARE(h.readTable("expense.txt"), before);
    QCOMPARE(app.gExpense->table().RecordCount(), 2);
    // The list now holds the backup made before the restore as well.
    QCOMPARE(list->rowCount(), 4);
    QCOMPARE(list->item(0, 2)->text(), QString("before restore"));
}

void tst_Backup::commandsRefuseAFolderInUse()
{
    GuiHarness& h = harness();
    writeFixture(h);
    // A lock taken by this process on the data folder stands for a running Pursekin. Both commands
    // must stop with exit code 1 before any Backups folder is made.
    DataFolderLock running;
    std::string error;
    QCOMPARE(running.take(h.programDir().toStdString(), error), DataFolderLock::Result::Taken);
    for (const char* option : {"--backup", "--list-backups"}) {
        const CommandLine line = readCommandLine({"pursekin", "--data-dir", h.programDir(), option});
        const CommandResult result = runBackupCommand(line, QCoreApplication::applicationDirPath());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("Pursekin is running on the data folder"), qPrintable(result.err));
    }
    QVERIFY(!QDir(h.path("Backups")).exists());
    // Once the lock is released, the same backup command succeeds and writes one archive.
    running.release();
    const CommandLine line = readCommandLine({"pursekin", "--data-dir", h.programDir(), "--backup"});
    const CommandResult result = runBackupCommand(line, QCoreApplication::applicationDirPath());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(backupsIn(h.path("Backups")).size(), 1);
}

// Each command-line form makes a data folder left open to other users private, as a start does, and says so as a
// start does: once, on standard error, so that a script reading the output gets only what it asked for.
void tst_Backup::commandsSayWhenTheyCloseTheDataFolder()
{
    GuiHarness& h = harness();
    writeFixture(h);
    const QString data = h.programDir();
    // Runs one command-line form against the data folder and returns its exit code, standard
    // output and standard error.
    const auto run = [&data](const QStringList& form) {
        return runBackupCommand(readCommandLine(QStringList{"pursekin", "--data-dir", data} + form),
                                QCoreApplication::applicationDirPath());
    };
    // A first backup gives the restore form an archive to name.
    QCOMPARE(run({"--backup"}).exitCode, 0);
    const QString backup = h.path("Backups/" + backupsIn(h.path("Backups")).front());
    const QStringList forms[] = {{"--backup"}, {"--list-backups"}, {"--restore", backup}};
    for (const QStringList& form : forms) {
        // Group and others get read and search rights again before each form, so every form starts
        // on a folder open to others.
        std::filesystem::permissions(data.toStdString(),
                                     std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        // The first run closes the folder and says so on standard error. The second finds it
        // closed already and says nothing. Neither run writes it to standard output.
        for (int time = 1; time <= 2; ++time) {
            const CommandResult result = run(form);
            const QString what = form.front() + " run " + QString::number(time) + ": " + result.err;
            QVERIFY2(result.exitCode == 0, qPrintable(what));
            QVERIFY2(result.err.contains("readable by you alone") == (time == 1), qPrintable(what));
            QVERIFY2(!result.out.contains("readable by you alone"), qPrintable(what));
        }
        // After the two runs, others hold no right at all on the folder.
        QCOMPARE(std::filesystem::status(data.toStdString()).permissions() & std::filesystem::perms::others_all,
                 std::filesystem::perms::none);
    }
}

QTEST_MAIN(tst_Backup)
#include "tst_backup.moc"
