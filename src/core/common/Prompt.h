// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace pursekin {

enum class PromptButtons
{
    Ok,
    YesNo,
    YesNoCancel
};
enum class PromptIcon
{
    None,
    Information,
    Question,
    Warning,
    Critical
};
enum class PromptAnswer
{
    Ok,
    Yes,
    No,
    Cancel
};

/// The answer that changes nothing: what a closed message box means, and what a prompt nobody can answer (a test
/// out of script, a fuzz run) gives. Ok for a message, No for a yes/no question, Cancel where Cancel is offered.
constexpr PromptAnswer cautiousAnswer(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::YesNoCancel:
        return PromptAnswer::Cancel;
    case PromptButtons::Ok:
        break;
    }
    return PromptAnswer::Ok;
}

/// The one way the program shows a message box or asks a question. The application gives it modal Qt message
/// boxes; tests give it a scripted double. An empty title means the program's own title, "Pursekin".
class PromptService
{
public:
    virtual ~PromptService() = default;
    virtual PromptAnswer show(const std::string& text, const std::string& title, PromptButtons buttons,
                              PromptIcon icon) = 0;
};

} // namespace pursekin
