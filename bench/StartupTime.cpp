// SPDX-License-Identifier: MIT
// Times the program's start-up on a household's thirty years of data: from the moment the process was launched
// (dynamic loading of Qt included) to a shown main window with its first events handled.
//
//   pursekin_startup_time prepare <folder> [expenses]   writes the data set, with the agreement accepted
//   pursekin_startup_time <folder>                      starts as the program does and prints the time
//   pursekin_startup_time <folder> scale                then also opens the expense screen, edits one expense,
//                                                       saves it and fills the screen again (three times: the
//                                                       first, second and third edit after start-up), closes the
//                                                       screen and opens it again with its table unchanged, then
//                                                       once more after another program changed the table, and
//                                                       prints one line of figures (real and CPU ms, peak memory)
//                                                       for a script
//
// The window is real when a display is (QT_QPA_PLATFORM=xcb under Xvfb), else off screen; bench/scale.sh runs
// both, with repetitions, and prints medians.
#include "DataSet.h"

#include "budget/AppContext.h"
#include "budget/cExpense.h"
#include "screens/fExpense.h"
#include "shell/Dialogs.h"
#include "shell/Main.h"
#include "shell/PursekinApplication.h"
#include "shell/QtPrompt.h"
#include "shell/Startup.h"
#include "storage/FileOps.h"

#include <QElapsedTimer>
#include <QMdiSubWindow>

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

// CPU time of the whole process, every thread, since it was launched.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9) * 1000;
}

// The most memory the process has held (VmHWM), in MB.
double peakRssMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

struct Lap
{
    double realMs;
    double cpuMs;
};

template <class Work> Lap timed(Work&& work)
{
    QElapsedTimer real;
    real.start();
    const double cpu = cpuMs();
    work();
    return {static_cast<double>(real.nsecsElapsed()) / 1e6, cpuMs() - cpu};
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
    const bool scale = argc == 3 && std::string(argv[2]) == "scale";
    if (argc != 2 && !scale) {
        std::fprintf(stderr, "usage: %s prepare <folder> [expenses] | %s <folder> [scale]\n", argv[0], argv[0]);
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
    const double launch = msSinceLaunch();
    const double launchCpu = cpuMs();
    if (!scale) {
        std::printf("main window ready %.0f ms after launch (%.0f ms of it after main() began), %.0f ms CPU\n", launch,
                    inProcess, launchCpu);
        return 0;
    }
    fExpense* screen = nullptr;
    // The expense screen opens on the clock's month; the edit moves that month's first expense by a day and back.
    const Lap open = timed([&] {
        screen = window->openExpense();
        QCoreApplication::processEvents();
    });
    if (!screen) {
        std::fprintf(stderr, "the expense screen did not open\n");
        return 1;
    }
    const auto close = [&] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) {
            sub->close();
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto reopen = [&] {
        screen = window->openExpense();
        QCoreApplication::processEvents();
    };
    // Opened again before any edit: the files were written long before, so their stamps settle it unread.
    close();
    const Lap unchanged = timed(reopen);
    cExpense& expenses = *context.gExpense;
    const Date today = context.today();
    const RecordSet::Ptr month =
        expenses.GetMonthExpense(static_cast<std::int16_t>(today.month()), static_cast<std::int16_t>(today.year()));
    const auto id = static_cast<std::int32_t>(month->GetInt("ID"));
    const Date day = month->GetDate("TrxDate");
    const Date other = day.day() == 1 ? day.addDays(1) : day.addDays(-1);
    Lap edits[3];
    for (int i = 0; i < 3; ++i) {
        edits[i] = timed([&] {
            expenses.Load(id);
            expenses.setTrxDate(i % 2 == 0 ? other : day);
            if (!expenses.Save()) {
                std::fprintf(stderr, "%s\n", expenses.ErrorDescription().c_str());
                std::exit(1);
            }
            screen->fillGrid();
            QCoreApplication::processEvents();
        });
    }
    close();
    // Another program changes one amount: the screen reads the table again.
    const std::filesystem::path file = std::filesystem::path(argv[1]) / "DataFiles" / "expense.txt";
    std::string why;
    std::string bytes = *files.readAll(file, why);
    const std::size_t last = bytes.rfind('\r') - 1; // the last digit of the last amount
    bytes[last] = bytes[last] == '1' ? '2' : '1';
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const Lap changed = timed(reopen);
    std::printf("startup_ms=%.1f startup_cpu_ms=%.1f open_ms=%.1f open_cpu_ms=%.1f edit1_ms=%.1f "
                "edit1_cpu_ms=%.1f edit2_ms=%.1f edit2_cpu_ms=%.1f edit3_ms=%.1f edit3_cpu_ms=%.1f "
                "reopen_ms=%.1f reopen_cpu_ms=%.1f changed_ms=%.1f changed_cpu_ms=%.1f peak_rss_mb=%.1f\n",
                launch, launchCpu, open.realMs, open.cpuMs, edits[0].realMs, edits[0].cpuMs, edits[1].realMs,
                edits[1].cpuMs, edits[2].realMs, edits[2].cpuMs, unchanged.realMs, unchanged.cpuMs, changed.realMs,
                changed.cpuMs, peakRssMb());
    return screen ? 0 : 1;
}
