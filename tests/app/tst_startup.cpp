// SPDX-License-Identifier: MIT
// Qt before the project headers: moc reads this file too and needs the Qt configuration seen first.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "shell/CommandLine.h"
#include "shell/Icon.h"
#include "shell/Startup.h"
#include "shell/fAbout.h"
#include "storage/DataFolderLock.h"

#include <filesystem>

using namespace pursekin;
using namespace pursekin::test;

namespace {

/// Runs the real start-up and returns its exit code with the text of the one message box it showed, closed at once.
std::pair<int, QString> runAndReadTheBox(const QString& dataDirOption)
{
    QString shown;
    // The handler catches the modal that start-up shows. A message box has its text kept and is
    // accepted, so start-up can run on to its exit. Any other modal is just closed.
    whenModalShown([&shown](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown = box->text();
            box->accept();
        } else {
            modal->close();
        }
    });
    // The test's own QApplication is reused. The returned code is what the program would exit
    // with.
    const int code = runPursekin(*qApp, dataDirOption);
    return {code, shown};
}

} // namespace

class tst_Startup : public GuiTestBase
{
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void aboutShowsAndOpensTheDataFolder();
    void icon();
    void anUnusableDataFolderIsNamedNotACrash();
    void aSecondStartOnAnOpenFolderEnds();
};

// Each row gives the arguments, the expected action, a fragment of the output text (empty means no
// output at all) and the expected data folder.
void tst_Startup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text"); // contained in the output
    QTest::addColumn<QString>("dataDir");

    // The actions are carried as int, so the data column needs no metatype for the enum.
    const int run = int(CommandLine::Action::Run);
    const int print = int(CommandLine::Action::Print);
    const int fail = int(CommandLine::Action::Fail);
    QTest::newRow("nothing") << QStringList{"pursekin"} << run << ""
                             << "";
    // A full program path in the first argument makes no difference to the output.
    QTest::newRow("--version") << QStringList{"/usr/bin/pursekin", "--version"} << print << "Pursekin 1.2."
                               << "";
    QTest::newRow("-v") << QStringList{"pursekin", "-v"} << print << "Pursekin 1.2."
                        << "";
    QTest::newRow("--help") << QStringList{"/usr/bin/pursekin", "--help"} << print << "Usage: pursekin [options]"
                            << "";
    // The short -h prints the same help, and that help names --data-dir with its value.
    QTest::newRow("--help names --data-dir") << QStringList{"pursekin", "-h"} << print << "--data-dir <dir>"
                                             << "";
    QTest::newRow("--data-dir") << QStringList{"pursekin", "--data-dir", "/srv/budget"} << run << ""
                                << "/srv/budget";
    // Both "--data-dir value" and "--data-dir=value" are read. A relative folder is kept as typed.
    QTest::newRow("--data-dir=") << QStringList{"pursekin", "--data-dir=rel/dir"} << run << ""
                                 << "rel/dir";
    // An empty value after "=" fails instead of running on an empty folder.
    QTest::newRow("empty --data-dir") << QStringList{"pursekin", "--data-dir="} << fail << "needs a folder"
                                      << "";
    // Qt's own options, with their values, are not counted as unknown or stray arguments.
    QTest::newRow("Qt's own options pass") << QStringList{"pursekin", "-platform", "offscreen", "-reverse"} << run << ""
                                           << "";
    QTest::newRow("unknown option") << QStringList{"pursekin", "--bogus"} << fail << "Unknown option 'bogus'"
                                    << "";
    QTest::newRow("stray argument") << QStringList{"pursekin", "budget.txt"} << fail
                                    << "unexpected argument 'budget.txt'"
                                    << "";
    const int backup = int(CommandLine::Action::Backup);
    QTest::newRow("--backup") << QStringList{"pursekin", "--backup"} << backup << ""
                              << "";
    // --backup takes an optional folder, which becomes its target.
    QTest::newRow("--backup DIR") << QStringList{"pursekin", "--backup", "/media/stick"} << backup << ""
                                  << "";
    // --list-backups combines with --data-dir, and the folder is still recorded.
    QTest::newRow("--list-backups") << QStringList{"pursekin", "--data-dir", "/srv/b", "--list-backups"}
                                    << int(CommandLine::Action::ListBackups) << ""
                                    << "/srv/b";
    QTest::newRow("--restore FILE") << QStringList{"pursekin", "--restore", "b.tar.gz"}
                                    << int(CommandLine::Action::Restore) << ""
                                    << "";
    QTest::newRow("--restore needs a file") << QStringList{"pursekin", "--restore"} << fail << "Missing value"
                                            << "";
    // The three backup forms exclude one another.
    QTest::newRow("two backup forms") << QStringList{"pursekin", "--backup", "--list-backups"} << fail
                                      << "one of --backup, --list-backups and --restore"
                                      << "";
    // Only one folder follows --backup. The first extra one is named as unexpected.
    QTest::newRow("--backup with two folders")
        << QStringList{"pursekin", "--backup", "a", "b"} << fail << "unexpected argument 'a'"
        << "";
}

void tst_Startup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, text);
    QFETCH(QString, dataDir);

    const CommandLine line = readCommandLine(arguments);
    QCOMPARE(int(line.action), action);
    // contains("") is true for any text, so rows with an empty fragment depend on the next check
    // to require empty output.
    QVERIFY2(line.text.contains(text), qPrintable(line.text));
    QCOMPARE(line.text.isEmpty(), text.isEmpty());
    QCOMPARE(line.dataDir, dataDir);
    // What the backup forms work on: the last argument, when one is given.
    if (line.action == CommandLine::Action::Backup || line.action == CommandLine::Action::Restore) {
        // For example, "pursekin --backup /media/stick" has three arguments and targets
        // "/media/stick", while bare "pursekin --backup" has an empty target.
        QCOMPARE(line.target, arguments.size() > 2 ? arguments.last() : QString());
    }
}

void tst_Startup::aboutShowsAndOpensTheDataFolder()
{
    GuiHarness& h = harness();
    Main& main = h.start();
    const QString folder = h.programDir();

    // The first pass lets the file manager open the folder. The second makes it fail and expects
    // the Ok message that names the folder.
    for (const bool opens : {true, false}) {
        // The recorded opens are cleared, so each pass checks only its own click.
        h.dialogs.openedFolders.clear();
        h.dialogs.folderOpens = opens;
        if (!opens) {
            h.prompt.answer(PromptAnswer::Ok, "The folder " + folder.toStdString() +
                                                  " could not be opened in a file manager. Open it there by hand.");
        }
        QString shownFolder;
        QString title;
        // The handler runs while About is shown as a modal. It reads both labels, asks to open the
        // folder, saves a screenshot and closes with OK.
        whenModalShown([&](QWidget* modal) {
            auto* about = qobject_cast<fAbout*>(modal);
            QVERIFY(about);
            title = about->findChild<QLabel*>("lblAboutTitle")->text();
            shownFolder = about->findChild<QLabel*>("lblDataFolder")->text();
            QTest::mouseClick(about->findChild<QPushButton*>("cmdOpenDataFolder"), Qt::LeftButton);
            saveScreenshot(about, "about");
            QTest::mouseClick(about->findChild<QPushButton*>("cmdAboutOk"), Qt::LeftButton);
        });
        // The checks after this run once the handler has closed the dialog.
        main.findChild<QAction*>("mnuAbout")->trigger();
        QCOMPARE(title, QString("Pursekin " PURSEKIN_VERSION));
        // The label shows the folder with the platform's native separators.
        QCOMPARE(shownFolder, QDir::toNativeSeparators(folder));
        // The open is requested for the folder in both passes, even when it fails.
        QCOMPARE(h.dialogs.openedFolders, QStringList{folder});
    }
}

void tst_Startup::icon()
{
    const QImage image = pursekinIcon().pixmap(64, 64).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    // Transparent at the corner, drawn in the middle.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // Near the middle, the drawn mark is fully opaque.
    QCOMPARE(qAlpha(image.pixel(32, 40)), 255);
}

void tst_Startup::anUnusableDataFolderIsNamedNotACrash()
{
    QTemporaryDir dir;
    // A plain file takes the place of a folder, so a data folder below it cannot be created.
    QFile blocker(dir.filePath("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString wanted = dir.filePath("not-a-folder/budget");

    const auto [code, text] = runAndReadTheBox(wanted);
    // Start-up shows a message that names the folder and ends with code 1, instead of crashing.
    QCOMPARE(code, 1);
    QVERIFY2(text.startsWith("Pursekin cannot use its data folder " + wanted + "."), qPrintable(text));
    // The blocking file is left as it was. Start-up did not remove it or turn it into a folder.
    QVERIFY(QFileInfo(dir.filePath("not-a-folder")).isFile());
}

void tst_Startup::aSecondStartOnAnOpenFolderEnds()
{
    QTemporaryDir dir;
    // Holding the lock in this test stands for another running window that has this folder open.
    DataFolderLock firstRun;
    std::string error;
    QCOMPARE(firstRun.take(dir.path().toStdString(), error), DataFolderLock::Result::Taken);
    // The entries are listed after the lock is taken, so the lock's own files are included. The
    // second start must add and remove nothing.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const auto [code, text] = runAndReadTheBox(dir.path());
    // The second start ends with code 1 after telling the user the budget is already open.
    QCOMPARE(code, 1);
    QVERIFY2(text.startsWith("Your budget in " + dir.path() + " is already open in another Pursekin window."),
             qPrintable(text));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
