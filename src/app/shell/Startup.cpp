// SPDX-License-Identifier: MIT
#include "shell/Startup.h"

#include <QApplication>
#include <QMainWindow>

namespace pursekin {

int runPursekin(QApplication& app)
{
    QMainWindow window;
    window.setObjectName("Main");
    window.setWindowTitle("Pursekin Personal Budget Software Version 1.2");
    window.show();
    return app.exec();
}

} // namespace pursekin
