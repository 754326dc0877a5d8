// SPDX-License-Identifier: MIT
#include "screens/ImportProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace pursekin {

namespace {

/// Files larger than this are read on a worker thread behind a progress dialog.
constexpr std::size_t LargeStatementBytes = 1024 * 1024;

} // namespace

bool runWithProgress(QWidget* parent, std::size_t size, const std::function<void(const Progress&)>& work)
{
    // Below 1024 × 1024 bytes the work runs on the calling thread, with no dialog. Its progress
    // callback ignores the share and always answers true, so it never asks the work to stop, and
    // the call always reports not cancelled.
    if (size < LargeStatementBytes) {
        work([](double) { return true; });
        return true;
    }
    // These two atomics are the only state shared while the worker runs. The Cancel handler writes
    // `cancelled` and the worker's callback reads it; the worker writes `permille` and the timer
    // on the GUI thread reads it.
    std::atomic<bool> cancelled{false};
    std::atomic<int> permille{0};
    std::exception_ptr error;
    QEventLoop loop;
    QProgressDialog progress("Reading the statement…", "Cancel", 0, 1000, parent);
    progress.setObjectName("dlgReadProgress");
    progress.setAccessibleName("Reading the statement");
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // With auto close and reset off, a value reaching 1000 neither hides nor rewinds the dialog.
    // It stays up until the loop ends and it goes out of scope.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    QTimer timer;
    // The dialog is updated only here, on the GUI thread, from the last value the worker stored.
    // The worker itself never touches the widget.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { progress.setValue(permille.load()); });
    // The worker captures the locals by reference. The join below waits for it before they leave
    // scope, including when Cancel has already ended the loop.
    std::thread worker([&] {
        try {
            work([&](double share) {
                // The share is scaled to the dialog's 0 to 1000 range: 0.37 becomes 370. The
                // callback returns false once Cancel was pressed.
                permille = static_cast<int>(share * 1000);
                return !cancelled.load();
            });
        } catch (...) {
            error = std::current_exception();
        }
        // The quit is queued to the loop's own thread rather than called from the worker.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    timer.start(50);
    loop.exec();
    // After Cancel the loop has ended, but this join still waits until the work returns. A reader
    // that ignores the false from its callback runs to its end here.
    worker.join();
    if (error) {
        std::rethrow_exception(error);
    }
    // A cancelled run reports false even if the work had finished, so its result is dropped.
    return !cancelled;
}

} // namespace pursekin
