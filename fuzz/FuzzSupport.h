// SPDX-License-Identifier: MIT
#pragma once

#include "common/Prompt.h"
#include "storage/RecordSet.h"

#include <string_view>

namespace pursekin::fuzz {

/// Reports a broken property and aborts, so that libFuzzer keeps the input that caused it.
[[noreturn]] void fail(std::string_view what, std::string_view detail = {});

/// Never shows anything: answers Ok to a message and the safe "no" to a question.
class SilentPrompt final : public PromptService
{
public:
    PromptAnswer show(const std::string& text, const std::string& title, PromptButtons buttons,
                      PromptIcon icon) override;
    int shown = 0;
};

/// A small open record set with a field of every type and rows that hold the edge values the types allow: nulls,
/// empty text, the ends of each range, quotes and non-ASCII text, equal values differing only in letter case.
/// Field "Seq" numbers the rows in insertion order and is never null.
RecordSet::Ptr sampleRecords();

} // namespace pursekin::fuzz
