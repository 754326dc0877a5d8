// SPDX-License-Identifier: MIT
#pragma once

class QApplication;

namespace pursekin {

/// Starts the program in the executable's folder and runs its event loop; returns the exit code.
int runPursekin(QApplication& app);

} // namespace pursekin
