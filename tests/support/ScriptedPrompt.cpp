// SPDX-License-Identifier: MIT
#include "support/ScriptedPrompt.h"

#include <utility>

namespace pursekin::test {

// Answers prompts from a queue of scripted steps while recording every prompt shown. show takes
// the front step, checks its expected text when it has one, and returns its answer. With no step
// left, show returns cautiousAnswer for the offered buttons and, unless allowAny is on, records a
// failure. Every failure goes through fail, which stores it and passes it to the report function
// when one was given.
ScriptedPrompt::ScriptedPrompt(Report report) : report_(std::move(report)) {}

void ScriptedPrompt::answer(std::initializer_list<PromptAnswer> answers)
{
    for (const PromptAnswer a : answers) {
        script_.push_back({a, std::nullopt});
    }
}

void ScriptedPrompt::answer(PromptAnswer a, std::optional<std::string> expectedText)
{
    script_.push_back({a, std::move(expectedText)});
}

void ScriptedPrompt::expectNoMorePrompts()
{
    if (script_.empty()) {
        return;
    }
    // With two unused steps, one expecting "Delete?", this builds: 2 scripted prompt answer(s)
    // were never asked for, one for "Delete?".
    std::string failure = std::to_string(script_.size()) + " scripted prompt answer(s) were never asked for";
    for (const Step& step : script_) {
        if (step.expectedText) {
            failure += ", one for \"" + *step.expectedText + "\"";
        }
    }
    script_.clear();
    fail(failure + ".");
}

std::string ScriptedPrompt::failureText() const
{
    std::string text;
    for (const std::string& failure : failures_) {
        if (!text.empty()) {
            text += '\n';
        }
        text += failure;
    }
    return text;
}

PromptAnswer ScriptedPrompt::show(const std::string& text, const std::string& title, PromptButtons buttons,
                                  PromptIcon icon)
{
    prompts_.push_back({text, title, buttons, icon});
    if (script_.empty()) {
        if (allowAny_) {
            return cautiousAnswer(buttons);
        }
        fail("Unexpected prompt: \"" + text + "\" titled \"" + title + "\"");
        return cautiousAnswer(buttons);
    }
    const Step step = script_.front();
    script_.pop_front();
    // A mismatched text is recorded as a failure, but the step's answer is still returned and the
    // step is consumed.
    if (step.expectedText && *step.expectedText != text) {
        fail("Prompt text \"" + text + "\", expected \"" + *step.expectedText + "\"");
    }
    return step.answer;
}

void ScriptedPrompt::fail(std::string failure)
{
    failures_.push_back(std::move(failure));
    if (report_) {
        report_(failures_.back());
    }
}

} // namespace pursekin::test
