// SPDX-License-Identifier: MIT
#include "shell/fAgreement.h"

#include "budget/AppContext.h"
#include "change/ChangePath.h"
#include "shell/Ui.h"
#include "widgets/RtfReader.h"

#include <QPushButton>
#include <QTextEdit>

#include <algorithm>

namespace pursekin {

namespace {

// Shown when the installed agreement is missing or unreadable, so the user still sees what is being agreed to.
constexpr const char* FallbackAgreement =
    "Pursekin End User Agreement\n\n"
    "Pursekin is provided as is, without warranty of any kind. You use it at your own risk; the authors are not "
    "liable for any loss arising from its use.\n\n"
    "Choose \"I Agree\" to accept these terms and use the program, or \"I Do Not Agree\" to leave it.";

} // namespace

fAgreement::fAgreement(AppContext& app, QWidget* parent)
    : QDialog(parent), app_(app), rtbEULA_(new QTextEdit(this)), command1_(new QPushButton("I Agree", this)),
      command2_(new QPushButton("I Do Not Agree", this))
{
    setObjectName("fAgreement");
    setWindowTitle("EULA");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(twipsToPixels(8940), twipsToPixels(5235));

    rtbEULA_->setObjectName("rtbEULA");
    rtbEULA_->setAccessibleName("End user agreement");
    rtbEULA_->setReadOnly(true);
    placeAtTwips(rtbEULA_, 120, 120, 8655, 4095);
    const QString file = QString::fromStdU16String(app_.path("\\Text\\EULA.rtf").u16string());
    if (!loadRtfFile(*rtbEULA_->document(), file)) {
        rtbEULA_->setPlainText(FallbackAgreement);
    }
    rtbEULA_->moveCursor(QTextCursor::Start); // the agreement is read from its beginning

    command1_->setObjectName("Command1");
    placeAtTwips(command1_, 120, 4320, 1215, 375);
    command2_->setObjectName("Command2");
    placeAtTwips(command2_, 1440, 4320, 1215, 375);
    // The buttons grow to show their whole caption in the font in use, keeping their gap.
    const int gap = twipsToPixels(1440 - 120 - 1215);
    command1_->resize(std::max(command1_->width(), command1_->sizeHint().width()), command1_->height());
    command2_->setGeometry(std::max(command2_->x(), command1_->geometry().right() + 1 + gap), command2_->y(),
                           std::max(command2_->width(), command2_->sizeHint().width()), command2_->height());
    // Neither answer is the default: Enter must not accept the agreement unread.
    command1_->setAutoDefault(false);
    command2_->setAutoDefault(false);
    connect(command1_, &QPushButton::clicked, this, [this] { answer(true); });
    connect(command2_, &QPushButton::clicked, this, [this] { answer(false); });
}

void fAgreement::answer(bool agreed)
{
    // The acceptance is no change to the budget that Undo should offer: it is written without a step.
    Done saved = app_.changes->setSetting(setting::Agreement, agreed ? "1" : "0");
    if (saved) {
        saved = app_.changes->commitUnrecorded();
    }
    if (!saved) {
        app_.changes->discard();
        app_.prompt.show("Your answer could not be saved, so Pursekin asks again at its next start: " + saved.message(),
                         "", PromptButtons::Ok, PromptIcon::Warning);
    }
    app_.AgreementAccepted = agreed;
    if (agreed) {
        accept();
    } else {
        reject();
    }
}

} // namespace pursekin
