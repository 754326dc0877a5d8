// SPDX-License-Identifier: MIT
#pragma once

// Qt first: moc reads the headers that include this one, and stumbles on C++20 standard headers before Qt's own.
#include <QObject>

#include "change/ChangeSubscription.h"

#include <functional>

namespace pursekin {

/// How a view shows committed changes when it need not show them at once: `refresh` runs once the action that
/// announced them has finished (in the event loop's next turn), once however many changes that action announced,
/// and never after `view` is destroyed. The view keeps the returned subscription as a member, so its listening ends
/// with it.
ChangeSubscription refreshAfterChanges(QObject& view, ChangePath& changes, std::function<void()> refresh);

} // namespace pursekin
