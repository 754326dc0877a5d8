// SPDX-License-Identifier: MIT
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The web page view needs one OpenGL context shared across windows, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pursekin"));
    return pursekin::runPursekin(app);
}
