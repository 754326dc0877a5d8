// SPDX-License-Identifier: MIT
#pragma once

#include "change/ChangePath.h"

namespace pursekin {

/// A listener's place on the change path, held for as long as the listener wants to hear of committed changes: it
/// unsubscribes when it is destroyed, so a view that holds one as a member can never be called after it is gone,
/// and no view keeps a token by hand. It can be moved (a view's member set after construction) but not copied. It
/// holds the change path itself, never the window that made it, so it may outlive the main window's own parts; the
/// change path must outlive it.
class ChangeSubscription
{
public:
    /// Listens to nothing.
    ChangeSubscription() = default;
    /// Calls `listener` after every change `path` commits, until destroyed or reset.
    ChangeSubscription(ChangePath& path, ChangePath::Listener listener);
    ~ChangeSubscription();
    ChangeSubscription(ChangeSubscription&& other) noexcept;
    ChangeSubscription& operator=(ChangeSubscription&& other) noexcept;
    ChangeSubscription(const ChangeSubscription&) = delete;
    ChangeSubscription& operator=(const ChangeSubscription&) = delete;

    /// Stops listening now (nothing when it listens to nothing).
    void reset();
    bool listening() const { return path_ != nullptr; }

private:
    ChangePath* path_ = nullptr;
    int token_ = 0;
};

} // namespace pursekin
