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
