// SPDX-License-Identifier: MIT
#pragma once

// Qt's headers come first: moc, which reads the tests that include this file, stumbles on C++20 standard
// headers unless Qt has set up its own definitions before them.
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include "budget/AppContext.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "shell/Dialogs.h"
#include "shell/Main.h"
#include "storage/FileOps.h"
#include "support/FaultyFileOps.h"
#include "support/ScriptedPrompt.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pursekin::test {

/// Colour, print and file dialogs answered from a script.
class ScriptedDialogs final : public Dialogs
{
public:
    std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent) override;
    bool setUpPrinter(QPrinter& printer, QWidget* parent) override;
    bool openFolder(const QString& folder, QWidget* parent) override;
    std::optional<QString> choosePdfFile(const QString& suggestedName, QWidget* parent) override;
    std::optional<QString> chooseStatementFile(QWidget* parent) override;
    std::optional<QString> chooseExportFile(const QString& suggested, QWidget* parent) override;
    std::optional<QString> chooseBackupFolder(QWidget* parent) override;
    std::deque<std::optional<QColor>> colors;
    /// Answers of the file dialogs, in order; an empty deque means the dialog is cancelled.
    std::deque<QString> statementFiles;
    std::deque<QString> exportFiles;
    std::deque<QString> backupFolders;
    /// Printing in tests goes to this PDF file; an empty path means the dialog is cancelled.
    QString printToPdf;
    int printDialogs = 0;
    /// The folders shown in the file manager, in order; `folderOpens` says whether that works.
    QStringList openedFolders;
    bool folderOpens = true;
    /// The answer of the next "Save as PDF" dialog: the chosen path, or nothing for Cancel.
    std::optional<QString> savePdfAs;
    /// The file names the "Save as PDF" dialogs suggested, in order.
    QStringList suggestedPdfNames;
};

/// A fresh program folder (the installed files copied from dist/), a fixed clock, a scripted prompt and dialogs,
/// and the application-wide values built over them, as a test of the screens needs them.
class GuiHarness
{
public:
    /// today defaults to 15 March 2004; the settings file holds the accepted agreement unless told otherwise.
    explicit GuiHarness(Date today = Date::fromYmd(2004, 3, 15));
    ~GuiHarness();

    QString programDir() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    /// Writes a table's data file ("budget.txt") from lines whose fields are separated by '|' (stored as code 1).
    void writeTable(const QString& fileName, const QStringList& lines);
    /// Reads a table's data file back as lines with '|' between fields.
    QStringList readTable(const QString& fileName) const;
    /// Replaces the settings file with these lines.
    void writeSettings(const QStringList& lines);
    QString readSettings() const;

    /// readSettings + font fallback + createTables, then the main window (not yet shown).
    Main& start();
    /// Fresh application-wide values over the folder, nothing read yet: for the real start-up path.
    AppContext& context();
    /// start(), then shows the main window and waits until it is the active window (what focus-driven behaviour of
    /// the screens needs); nullptr when the window never became active.
    Main* startActive();
    AppContext& app() { return *app_; }
    /// False until context() or start() made the application-wide values.
    bool hasContext() const { return app_ != nullptr; }
    Main& main() { return *main_; }

    FixedClock clock;
    /// The real disk, unless a test makes an operation fail.
    FaultyFileOps files;
    /// Failures are kept, not reported: GuiTestBase checks them when each test ends.
    ScriptedPrompt prompt;
    ScriptedDialogs dialogs;

private:
    QTemporaryDir dir_;
    std::unique_ptr<AppContext> app_;
    std::unique_ptr<Main> main_;
};

/// Saves a picture of the widget to $PURSEKIN_SCREENSHOTS/<name>.png when that variable is set.
void saveScreenshot(QWidget* widget, const QString& name);

/// Runs `action` once the next modal dialog or message box is up (for exec() calls that block the test).
void whenModalShown(std::function<void(QWidget*)> action);

} // namespace pursekin::test
