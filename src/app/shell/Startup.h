// SPDX-License-Identifier: MIT
#pragma once

class QApplication;

namespace pursekin {

class AppContext;

/// Replaces a font name that no installed font bears exactly (letter case included) by "Arial".
void applyFontFallback(AppContext& app);

/// Starts the program in the executable's folder and runs its event loop; returns the exit code.
int runPursekin(QApplication& app);

} // namespace pursekin
