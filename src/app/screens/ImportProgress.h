// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

class QWidget;

namespace pursekin {

/// Told how far a reading has come (0 to 1); false asks the reading to stop (Cancel).
using Progress = std::function<bool(double)>;

/// Runs `work` on a worker thread while a progress dialog with Cancel shows and the window repaints, when the file
/// is large (a small file is read at once); Cancel ends the wait (OFX stops reading at once; the other readers are
/// fast enough to be let finish, and what they did is dropped). False when cancelled. An exception of the work is
/// rethrown here.
bool runWithProgress(QWidget* parent, std::size_t size, const std::function<void(const Progress&)>& work);

/// runWithProgress for a reading that gives a result; nothing when cancelled.
template <class Result>
std::optional<Result> readWithProgress(QWidget* parent, std::size_t size,
                                       const std::function<Result(const Progress&)>& work)
{
    std::optional<Result> result;
    if (!runWithProgress(parent, size, [&result, &work](const Progress& progress) { result = work(progress); })) {
        return std::nullopt;
    }
    return result;
}

} // namespace pursekin
