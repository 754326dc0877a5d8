// SPDX-License-Identifier: MIT
#include "shell/BackupCommand.h"
#include "shell/CommandLine.h"
#include "shell/PursekinApplication.h"
#include "shell/Startup.h"

#include <cstdio>

namespace {

int print(const pursekin::CommandLine& line)
{
    const QByteArray text = line.text.toLocal8Bit();
    std::FILE* stream = line.action == pursekin::CommandLine::Action::Print ? stdout : stderr;
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    return line.action == pursekin::CommandLine::Action::Print ? 0 : 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Read before the application exists: --help and --version must work where no display is.
    const pursekin::CommandLine line = pursekin::readCommandLine(arguments);
    using Action = pursekin::CommandLine::Action;
    if (line.action == Action::Backup || line.action == Action::ListBackups || line.action == Action::Restore) {
        // For scripts and cron: a core application only, so no display is needed.
        const QCoreApplication core(argc, argv);
        const pursekin::CommandResult result = pursekin::runBackupCommand(line, QCoreApplication::applicationDirPath());
        const QByteArray out = result.out.toLocal8Bit();
        const QByteArray err = result.err.toLocal8Bit();
        std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
        std::fwrite(err.constData(), 1, static_cast<std::size_t>(err.size()), stderr);
        return result.exitCode;
    }
    if (line.action != Action::Run) {
        return print(line);
    }

    // The web page view needs one OpenGL context shared across windows, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    pursekin::PursekinApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pursekin"));
    QApplication::setApplicationVersion(QStringLiteral(PURSEKIN_VERSION));
    // The desktop entry's name, so window managers match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.pursekin.Pursekin"));
    return pursekin::runPursekin(app, line.dataDir);
}
