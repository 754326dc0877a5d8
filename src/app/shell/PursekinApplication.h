// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

#include "common/Prompt.h"

namespace pursekin {

class ChangePath;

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
    /// The change path whose gathering every user action must finish: one left pending would be committed by the
    /// next action as if it were part of it.
    void setChangePath(ChangePath* changes) { changes_ = changes; }

private:
    void showFault(const char* what);
    void dropLeftOverChange();

    PromptService* prompt_ = nullptr;
    ChangePath* changes_ = nullptr;
    int depth_ = 0;
};

} // namespace pursekin
