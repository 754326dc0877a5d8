// SPDX-License-Identifier: MIT
// Times the program's start-up on a household's thirty years of data: from the moment the process was launched
// (dynamic loading of Qt included) to a shown main window with its first events handled.
//
//   pursekin_startup_time prepare <folder> [expenses]   writes the data set, with the agreement accepted
//   pursekin_startup_time <folder>                      starts as the program does and prints the time
#include "DataSet.h"

#include "budget/AppContext.h"
#include "shell/Dialogs.h"
#include "shell/Main.h"
#include "shell/PursekinApplication.h"
#include "shell/QtPrompt.h"
#include "shell/Startup.h"
#include "storage/FileOps.h"

#include <QElapsedTimer>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace pursekin;

namespace {

// Milliseconds since the kernel started this process, from its start time in /proc (clock ticks since boot).
double msSinceLaunch()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22; counting starts after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double startSeconds = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - startSeconds) * 1000;
}

int prepare(const std::filesystem::path& folder, int expenses)
{
    bench::writeDataSet(folder, {30, 40, expenses});
    std::ofstream settings(folder / "DataFiles" / "appdat.dat", std::ios::binary);
    settings << "[Variables]\r\nAGREEMENT=1\r\nMAIN_COLOR=16115932\r\nFONT_COLOR=5253140\r\nFONT_SIZE=10\r\n"
                "FONT_NAME=DejaVu Sans\r\n";
    std::printf("Wrote a data set of %d expenses to %s\n", expenses, folder.c_str());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc >= 3 && std::string(argv[1]) == "prepare") {
        return prepare(argv[2], argc >= 4 ? std::stoi(argv[3]) : 100'000);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s prepare <folder> [expenses] | %s <folder>\n", argv[0], argv[0]);
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    PursekinApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pursekin"));

    PosixFileOps files;
    FixedClock clock(bench::benchToday());
    QtPromptService prompt;
    QtDialogs dialogs;
    AppContext context(argv[1], files, clock, prompt);
    const auto window = openMainWindow(context, dialogs, &prompt);
    if (!window) {
        std::fprintf(stderr, "the main window did not open\n");
        return 1;
    }
    QCoreApplication::processEvents();
    const double inProcess = static_cast<double>(sinceMain.nsecsElapsed()) / 1e6;
    std::printf("main window ready %.0f ms after launch (%.0f ms of it after main() began)\n", msSinceLaunch(),
                inProcess);
    return 0;
}
