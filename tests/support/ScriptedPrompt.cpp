// SPDX-License-Identifier: MIT
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace pursekin::test {

void ScriptedPrompt::answer(std::initializer_list<PromptAnswer> answers)
{
    script_.insert(script_.end(), answers.begin(), answers.end());
}

void ScriptedPrompt::expectNoMorePrompts()
{
    if (!script_.empty()) {
        ADD_FAILURE() << script_.size() << " scripted prompt answer(s) were never asked for.";
        script_.clear();
    }
}

PromptAnswer ScriptedPrompt::show(const std::string& text, const std::string& title, PromptButtons buttons,
                                  PromptIcon icon)
{
    prompts_.push_back({text, title, buttons, icon});
    if (script_.empty()) {
        ADD_FAILURE() << "Unexpected prompt: \"" << text << "\" titled \"" << title << "\"";
        return cautiousAnswer(buttons);
    }
    const PromptAnswer next = script_.front();
    script_.pop_front();
    return next;
}

} // namespace pursekin::test
