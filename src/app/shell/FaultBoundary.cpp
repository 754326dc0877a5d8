// SPDX-License-Identifier: MIT
#include "shell/FaultBoundary.h"

namespace pursekin {

void reportFault(PromptService& prompt, const std::string& what)
{
    try {
        prompt.show("The last action could not be completed:\n\n" + what + "\n\nEverything saved before it is kept.",
                    "", PromptButtons::Ok, PromptIcon::Critical);
    } catch (...) {
        // A fault while telling of a fault must not become the one that ends the program.
    }
}

} // namespace pursekin
