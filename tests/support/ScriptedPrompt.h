// SPDX-License-Identifier: MIT
#pragma once

#include "common/Prompt.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace pursekin::test {

/// One message box or question as the code asked for it.
struct RecordedPrompt
{
    std::string text;
    std::string title;
    PromptButtons buttons;
    PromptIcon icon;
};

/// The prompt service of every test, core and GUI alike: records every prompt and answers from a script. It knows
/// no test framework: what goes wrong (a prompt nobody scripted, a text other than the one a step expects, answers
/// left unused) is kept in `failures()` and, when a report function is given, passed to it at once, so that a
/// GoogleTest test fails where it happens and a QtTest test fails in its cleanup. A prompt with no scripted answer
/// is answered Ok, or No/Cancel when offered, so that the code under test goes on safely.
class ScriptedPrompt final : public PromptService
{
public:
    using Report = std::function<void(const std::string& failure)>;

    explicit ScriptedPrompt(Report report = {});

    /// Appends answers to the script, used in order, whatever the prompts say.
    void answer(std::initializer_list<PromptAnswer> answers);
    /// Appends one answer; `expectedText`, when given, must equal the text of the prompt it answers.
    void answer(PromptAnswer a, std::optional<std::string> expectedText = std::nullopt);

    /// Every prompt shown so far (or since clearRecorded), in order.
    const std::vector<RecordedPrompt>& prompts() const { return prompts_; }
    /// Forgets the prompts recorded so far (not the script).
    void clearRecorded() { prompts_.clear(); }

    /// While on, a prompt nobody scripted is answered cautiously without counting as a failure: for runs where a
    /// fault injected at each point in turn may or may not lead to a message.
    void allowAny(bool allow) { allowAny_ = allow; }

    /// True while no scripted answer is waiting.
    bool allAnswered() const { return script_.empty(); }
    /// Counts the answers still waiting as a failure, and drops them.
    void expectNoMorePrompts();

    const std::vector<std::string>& failures() const { return failures_; }
    /// The failures, one a line.
    std::string failureText() const;

    PromptAnswer show(const std::string& text, const std::string& title, PromptButtons buttons,
                      PromptIcon icon) override;

private:
    struct Step
    {
        PromptAnswer answer;
        std::optional<std::string> expectedText;
    };
    void fail(std::string failure);

    Report report_;
    std::deque<Step> script_;
    std::vector<RecordedPrompt> prompts_;
    std::vector<std::string> failures_;
    bool allowAny_ = false;
};

} // namespace pursekin::test
