// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

#include "common/Prompt.h"

namespace pursekin {

/// The program's QApplication. An exception that escapes an event handler (a damaged table file read in an
/// unexpected place, say) is shown to the user instead of ending the program: every change is already on disk,
/// so the user can go on or close the program without losing anything.
class PursekinApplication : public QApplication
{
    Q_OBJECT
public:
    PursekinApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    /// Where faults are shown; without one, a plain message box.
    void setPromptService(PromptService* prompt) { prompt_ = prompt; }

private:
    void showFault(const char* what);

    PromptService* prompt_ = nullptr;
};

} // namespace pursekin
