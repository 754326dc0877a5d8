// SPDX-License-Identifier: MIT
#include "shell/PursekinApplication.h"
#include "shell/Startup.h"

int main(int argc, char* argv[])
{
    // The web page view needs one OpenGL context shared across windows, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    pursekin::PursekinApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pursekin"));
    return pursekin::runPursekin(app);
}
