// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

namespace pursekin {

/// Runs an action when it goes out of scope, however the scope is left (a return, an exception): for state that
/// must never stay set, such as a screen's busy flag or a grid whose updates are switched off while it fills.
template <class Action> class ScopeExit
{
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};

} // namespace pursekin
