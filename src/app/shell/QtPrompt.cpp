// SPDX-License-Identifier: MIT
#include "shell/QtPrompt.h"

#include "shell/Ui.h"

#include <QMessageBox>

namespace pursekin {

PromptAnswer QtPromptService::show(const std::string& text, const std::string& title, PromptButtons buttons,
                                   PromptIcon icon)
{
    QMessageBox box(parent_);
    box.setText(qs(text));
    // An empty title falls back to the program's name, so callers may pass "" for every ordinary
    // message.
    box.setWindowTitle(title.empty() ? QStringLiteral("Pursekin") : qs(title));
    // Plain text keeps characters such as "<" or "&" in file names and error messages from being
    // read as markup.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case PromptIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // Each button set maps to the matching standard buttons of QMessageBox.
    switch (buttons) {
    case PromptButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Return takes the answer that changes nothing: a delete, a discard or an overwrite needs a deliberate choice.
    switch (cautiousAnswer(buttons)) {
    case PromptAnswer::No:
        box.setDefaultButton(QMessageBox::No);
        break;
    case PromptAnswer::Cancel:
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    case PromptAnswer::Ok:
    case PromptAnswer::Yes:
        break;
    }
    // exec blocks until the box closes.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    // Any result not matched above, an Ok press included, comes back as the cautious answer for
    // this button set, so closing the box never yields a Yes.
    default:
        return cautiousAnswer(buttons);
    }
}

} // namespace pursekin
