// SPDX-License-Identifier: MIT
#include "shell/Startup.h"

#include "budget/AppContext.h"
#include "common/Clock.h"
#include "common/ScopeExit.h"
#include "shell/Dialogs.h"
#include "shell/FaultBoundary.h"
#include "shell/Main.h"
#include "shell/PursekinApplication.h"
#include "shell/QtPrompt.h"
#include "shell/Ui.h"
#include "storage/FileOps.h"

#include <QApplication>
#include <QFontDatabase>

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
    context.readSettings();
    applyFontFallback(context);
    context.createTables();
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

int runPursekin(QApplication& app)
{
    PosixFileOps files;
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
    AppContext context(QCoreApplication::applicationDirPath().toStdString(), files, clock, prompt);
    std::unique_ptr<Main> window;
    // The steps guard their own queries; this is the last net, for a fault before there is a window to go on with.
    if (!runGuarded(prompt, [&] { window = openMainWindow(context, dialogs, &prompt); }) || !window) {
        return 0;
    }
    return app.exec();
}

} // namespace pursekin
