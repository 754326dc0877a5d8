// SPDX-License-Identifier: MIT
#include "shell/PursekinApplication.h"

#include "change/ChangePath.h"
#include "shell/FaultBoundary.h"

#include <QMessageBox>

#include <exception>

namespace pursekin {

PursekinApplication::PursekinApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PursekinApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    ++depth_;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showFault(e.what());
    } catch (...) {
        showFault("an unknown fault");
    }
    // The outermost event is the user action; the events of a dialog it runs are part of it.
    if (--depth_ == 0 && changes_ && changes_->pending()) {
        dropLeftOverChange();
    }
    return handled;
}

void PursekinApplication::dropLeftOverChange()
{
    // A programming error (or a fault that cut an action short): the gathered records go back to what the files
    // hold, so that the next action cannot commit them as its own.
    Q_ASSERT_X(false, "PursekinApplication", "a user action left a change pending on the change path");
    changes_->discard();
    showFault("a change was left unfinished; it has not been saved");
}

void PursekinApplication::showFault(const char* what)
{
    if (prompt_) {
        reportFault(*prompt_, what);
        return;
    }
    QMessageBox::critical(activeWindow(), QStringLiteral("Pursekin"),
                          QStringLiteral("The last action could not be completed:\n\n%1\n\nEverything saved before "
                                         "it is kept.")
                              .arg(QString::fromUtf8(what)));
}

} // namespace pursekin
