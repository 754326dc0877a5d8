// SPDX-License-Identifier: MIT
#include "shell/Startup.h"
#include "change/ChangePath.h"

#include "backup/Backup.h"
#include "budget/AppContext.h"
#include "common/Clock.h"
#include "common/ScopeExit.h"
#include "shell/Dialogs.h"
#include "shell/FaultBoundary.h"
#include "shell/Icon.h"
#include "shell/Main.h"
#include "shell/PursekinApplication.h"
#include "shell/QtPrompt.h"
#include "shell/Ui.h"
#include "storage/DataFolder.h"
#include "storage/FileOps.h"
#include "storage/FolderOps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <cstdlib>

namespace pursekin {

void applyFontFallback(AppContext& app)
{
    // The name must match an installed family exactly, letter case included.
    const QString wanted = qs(app.gFontName);
    const QStringList families = QFontDatabase::families();
    if (!families.contains(wanted, Qt::CaseSensitive)) {
        app.gFontName = "Arial";
    }
}

std::unique_ptr<Main> openMainWindow(AppContext& context, Dialogs& dialogs, QtPromptService* boxes)
{
    PromptService& prompt = context.prompt;
    // A change that a process end interrupted is finished, or taken back, before any table or setting is read.
    for (const std::string& text : context.changes->recover()) {
        prompt.show(text, "", PromptButtons::Ok,
                    context.changes->recoveryStopped() ? PromptIcon::Critical : PromptIcon::Information);
    }
    if (context.changes->recoveryStopped()) {
        return nullptr;
    }
    context.readSettings();
    applyFontFallback(context);
    context.createTables();
    if (const std::string problem = context.changes->openHistory(); !problem.empty()) {
        prompt.show(problem, "", PromptButtons::Ok, PromptIcon::Warning);
    }
    if (const auto problems = context.tableLoadProblems(); !problems.empty()) {
        std::string text = "Pursekin could not read all of its data:\n";
        for (const std::string& problem : problems) {
            text += "\n" + problem;
        }
        text += "\n\nChanges to these tables will not be saved until their files are repaired, so nothing in the "
                "files is lost.";
        prompt.show(text, "", PromptButtons::Ok, PromptIcon::Warning);
    }

    auto window = std::make_unique<Main>(context, dialogs);
    if (boxes) {
        boxes->setParent(window.get());
    }
    window->ApplyMainWindowStyle();
    // The agreement comes before the main window is seen; a refusal ends the program with nothing opened.
    if (!window->askForAgreement()) {
        if (boxes) {
            boxes->setParent(nullptr);
        }
        return nullptr;
    }
    window->showMaximized();
    window->completeStartUp();
    return window;
}

namespace {

std::filesystem::path localPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

int runPursekin(QApplication& app, const QString& dataDirOption)
{
    app.setWindowIcon(pursekinIcon());
    PosixFileOps files;
    PosixFolderOps folders;
    SystemClock clock;
    QtPromptService prompt;
    QtDialogs dialogs;
    auto* pursekin = qobject_cast<PursekinApplication*>(&app);
    if (pursekin) {
        pursekin->setPromptService(&prompt);
    }
    const ScopeExit detach([pursekin] {
        if (pursekin) {
            pursekin->setPromptService(nullptr);
        }
    });

    DataFolderInputs inputs;
    if (!dataDirOption.isEmpty()) {
        inputs.dataDirOption = localPath(dataDirOption);
    }
    inputs.environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    inputs.executableDir = localPath(QCoreApplication::applicationDirPath());
    inputs.currentDir = localPath(QDir::currentPath());
    // Held until the program ends; the system drops it however the program ends.
    DataFolderLock lock;
    const std::optional<std::filesystem::path> dataDir = openDataFolderForUser(inputs, folders, files, lock, prompt);
    if (!dataDir) {
        return 1;
    }
    AppContext context(*dataDir, files, clock, prompt);
    enableAutomaticBackups(context);
    if (pursekin) {
        pursekin->setChangePath(context.changes.get());
    }
    const ScopeExit unhook([pursekin] {
        if (pursekin) {
            pursekin->setChangePath(nullptr);
        }
    });
    std::unique_ptr<Main> window;
    // The steps guard their own queries; this is the last net, for a fault before there is a window to go on with.
    if (!runGuarded(prompt, [&] { window = openMainWindow(context, dialogs, &prompt); }) || !window) {
        return 0;
    }
    return app.exec();
}

} // namespace pursekin
