// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class QApplication;

namespace pursekin {

class AppContext;
class Dialogs;
class Main;
class QtPromptService;

/// Replaces a font name that no installed font bears exactly (letter case included) by "Arial".
void applyFontFallback(AppContext& app);

/// Everything start-up does before the event loop, in order: settings, tables (telling the user about any that did
/// not load completely), the agreement and the shown main window. Nothing when the agreement was refused. Messages go
/// through the context's prompt service; `boxes`, when that service is the real one, gets the window as parent.
std::unique_ptr<Main> openMainWindow(AppContext& context, Dialogs& dialogs, QtPromptService* boxes = nullptr);

/// Starts the program in the executable's folder and runs its event loop; returns the exit code.
int runPursekin(QApplication& app);

} // namespace pursekin
