// SPDX-License-Identifier: MIT
#include "shell/PursekinApplication.h"

#include "shell/FaultBoundary.h"

#include <QMessageBox>

#include <exception>

namespace pursekin {

PursekinApplication::PursekinApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PursekinApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showFault(e.what());
    } catch (...) {
        showFault("an unknown fault");
    }
    return false;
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
