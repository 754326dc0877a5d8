// SPDX-License-Identifier: MIT
#pragma once

#include "common/Prompt.h"

class QWidget;

namespace pursekin {

/// The program's message boxes: modal QMessageBox with the program's title "Pursekin" when none is given.
class QtPromptService final : public PromptService
{
public:
    explicit QtPromptService(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    PromptAnswer show(const std::string& text, const std::string& title, PromptButtons buttons,
                      PromptIcon icon) override;

private:
    QWidget* parent_;
};

} // namespace pursekin
