// SPDX-License-Identifier: MIT
#include "guisupport/GuiHarness.h"

#include "change/ChangePath.h"

#include "shell/Startup.h"
#include "shell/Ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace pursekin::test {

// Each call takes the next scripted answer; an empty deque or a scripted nullopt answers as
// Cancel.
std::optional<QColor> ScriptedDialogs::chooseColor(const QColor&, QWidget*)
{
    if (colors.empty()) {
        return std::nullopt;
    }
    auto c = colors.front();
    colors.pop_front();
    return c;
}

bool ScriptedDialogs::setUpPrinter(QPrinter& printer, QWidget*)
{
    // Counted first, so a cancelled print dialog still counts.
    ++printDialogs;
    // An empty printToPdf cancels; otherwise printing goes to that PDF file.
    if (printToPdf.isEmpty()) {
        return false;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printToPdf);
    return true;
}

bool ScriptedDialogs::openFolder(const QString& folder, QWidget*)
{
    openedFolders << folder;
    return folderOpens;
}

std::optional<QString> ScriptedDialogs::choosePdfFile(const QString& suggestedName, QWidget*)
{
    // savePdfAs is not consumed: every such dialog gets the same answer until a test changes it.
    suggestedPdfNames << suggestedName;
    return savePdfAs;
}

std::optional<QString> ScriptedDialogs::chooseStatementFile(QWidget*)
{
    // The front answer is used once; an empty deque means Cancel.
    if (statementFiles.empty()) {
        return std::nullopt;
    }
    QString file = statementFiles.front();
    statementFiles.pop_front();
    return file;
}

std::optional<QString> ScriptedDialogs::chooseExportFile(const QString&, QWidget*)
{
    if (exportFiles.empty()) {
        return std::nullopt;
    }
    QString file = exportFiles.front();
    exportFiles.pop_front();
    return file;
}

std::optional<QString> ScriptedDialogs::chooseBackupFolder(QWidget*)
{
    if (backupFolders.empty()) {
        return std::nullopt;
    }
    QString folder = backupFolders.front();
    backupFolders.pop_front();
    return folder;
}

namespace {

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& info : source.entryInfoList(QDir::Files)) {
        // Only top-level plain files are copied; each copy gets owner read and write so tests and
        // the program can overwrite it.
        QFile::copy(info.filePath(), to + "/" + info.fileName());
        QFile(to + "/" + info.fileName()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

} // namespace

GuiHarness::GuiHarness(Date today) : clock(today)
{
    const QString dist = QStringLiteral(PURSEKIN_DIST_DIR);
    // Each harness gets its own copy of the installed files, so nothing a test writes reaches the
    // dist folder.
    for (const char* folder : {"DataFiles", "Text", "html"}) {
        copyFolder(dist + "/" + folder, dir_.filePath(folder));
    }
    writeSettings({"[Variables]", "AGREEMENT=1", "MAIN_COLOR=16115932", "FONT_COLOR=5253140", "FONT_SIZE=10",
                   "FONT_NAME=DejaVu Sans"});
}

GuiHarness::~GuiHarness()
{
    // The window was built over *app_, so it goes first.
    main_.reset();
    app_.reset();
}

void GuiHarness::writeTable(const QString& fileName, const QStringList& lines)
{
    QFile f(dir_.filePath("DataFiles/" + fileName));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Each line is stored in Latin-1 with code 1 for '|' and CRLF at its end.
    for (QString line : lines) {
        line.replace('|', QChar(1));
        f.write(line.toLatin1() + "\r\n");
    }
}

QStringList GuiHarness::readTable(const QString& fileName) const
{
    QFile f(dir_.filePath("DataFiles/" + fileName));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines;
    // Chopping the CR after splitting on LF undoes writeTable's line ends; empty lines, such as
    // the one after the final CRLF, are skipped, and a missing file reads as an empty list.
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
            lines << QString::fromLatin1(line).replace(QChar(1), '|');
        }
    }
    return lines;
}

void GuiHarness::writeSettings(const QStringList& lines)
{
    QFile f(dir_.filePath("DataFiles/appdat.dat"));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& line : lines) {
        f.write(line.toLatin1() + "\r\n");
    }
}

QString GuiHarness::readSettings() const
{
    QFile f(dir_.filePath("DataFiles/appdat.dat"));
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

AppContext& GuiHarness::context()
{
    // The old window refers to the old context, so it is dropped before that context is replaced.
    main_.reset();
    app_ = std::make_unique<AppContext>(dir_.path().toStdString(), files, clock, prompt);
    return *app_;
}

Main& GuiHarness::start()
{
    context();
    // As the program starts: an interrupted change (settings included) is finished before the settings are read.
    for (const std::string& text : app_->changes->recover()) {
        // Each recovery message is an information prompt, so a test that leaves an interrupted
        // change must script its answer.
        prompt.show(text, "", PromptButtons::Ok, PromptIcon::Information);
    }
    app_->readSettings();
    applyFontFallback(*app_);
    app_->createTables();
    // A problem opening the change history becomes a warning prompt; the window is built either
    // way.
    if (const std::string problem = app_->changes->openHistory(); !problem.empty()) {
        prompt.show(problem, "", PromptButtons::Ok, PromptIcon::Warning);
    }
    main_ = std::make_unique<Main>(*app_, dialogs);
    main_->resize(1200, 900);
    return *main_;
}

Main* GuiHarness::startActive()
{
    Main& window = start();
    window.show();
    window.activateWindow();
    // nullptr tells the test that focus-driven steps cannot run.
    return QTest::qWaitForWindowActive(&window) ? &window : nullptr;
}

void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("PURSEKIN_SCREENSHOTS");
    // Without the variable or a widget nothing is saved.
    if (folder.isEmpty() || !widget) {
        return;
    }
    QDir().mkpath(folder);
    widget->grab().save(folder + "/" + name + ".png");
}

void whenModalShown(std::function<void(QWidget*)> action)
{
    // Polls every 10 ms because the action must run inside the modal's own event loop, once the
    // test's exec() call blocks; the first tick that finds a modal stops and frees the timer, so
    // the action runs once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

} // namespace pursekin::test
