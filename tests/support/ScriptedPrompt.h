// SPDX-License-Identifier: MIT
#pragma once

#include "common/Prompt.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace pursekin::test {

/// One message box as the code asked for it.
struct RecordedPrompt
{
    std::string text;
    std::string title;
    PromptButtons buttons;
    PromptIcon icon;
};

/// A prompt service for tests: records every prompt and answers from a script. A prompt with no scripted answer
/// left fails the test (it is answered Ok, or Cancel/No when those are offered, so the code under test goes on
/// safely); `expectNoMorePrompts` fails the test when scripted answers were never asked for.
class ScriptedPrompt final : public PromptService
{
public:
    /// Appends answers to the script, used in order.
    void answer(std::initializer_list<PromptAnswer> answers);

    const std::vector<RecordedPrompt>& prompts() const { return prompts_; }
    /// Forgets the prompts recorded so far (not the script).
    void clearRecorded() { prompts_.clear(); }
    void expectNoMorePrompts();

    PromptAnswer show(const std::string& text, const std::string& title, PromptButtons buttons,
                      PromptIcon icon) override;

private:
    std::deque<PromptAnswer> script_;
    std::vector<RecordedPrompt> prompts_;
};

} // namespace pursekin::test
