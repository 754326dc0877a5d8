// SPDX-License-Identifier: MIT
#pragma once

#include "common/Prompt.h"

#include <exception>
#include <string>
#include <utility>

namespace pursekin {

// How faults travel. A failure the program expects (a refused entry, a file that cannot be written) is an
// operation's false result with the table object's text, which the screen shows. Anything else is a fault: an
// exception, caught at one boundary per user action (the application's event dispatch, each step of start-up, a
// grid fill) and shown here. Every change is all or nothing, so after the message the user goes on with what is
// on disk.

/// Shows a fault through the prompt service: "The last action could not be completed: …".
void reportFault(PromptService& prompt, const std::string& what);

/// Runs `action`; a fault it throws is reported and ends only the action. True when the action completed.
template <class Action> bool runGuarded(PromptService& prompt, Action&& action)
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const std::exception& e) {
        reportFault(prompt, e.what());
    } catch (...) {
        reportFault(prompt, "an unknown fault");
    }
    return false;
}

} // namespace pursekin
