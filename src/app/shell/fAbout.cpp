// SPDX-License-Identifier: MIT
#include "shell/fAbout.h"

#include "budget/AppContext.h"
#include "shell/CommandLine.h"
#include "shell/Dialogs.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pursekin {

// Lays out the title, summary, data folder and backup note in a column above a row with the
// open-folder button and OK; the workspace is kept for the button's handler.
fAbout::fAbout(Workspace& workspace, QWidget* parent) : QDialog(parent), workspace_(workspace)
{
    setObjectName("fAbout");
    setWindowTitle("About Pursekin");

    auto* title = new QLabel(versionText());
    title->setObjectName("lblAboutTitle");
    QFont big = title->font();
    // The title is half again as large as the label's usual font, and bold.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    auto* summary = new QLabel("Personal Budget Software");
    summary->setObjectName("lblAboutSummary");
    auto* where = new QLabel("Your budget is kept in this folder:");
    where->setObjectName("lblDataFolderCaption");
    // The data folder path is decoded from the local encoding and shown with the platform's
    // separators.
    const QString folder = QDir::toNativeSeparators(QFile::decodeName(workspace.app().dataDir.c_str()));
    dataFolder_ = new QLabel(folder);
    dataFolder_->setObjectName("lblDataFolder");
    // Selectable, so the user can copy the path into a file manager or a backup tool.
    dataFolder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* backup = new QLabel("To back up your budget, copy this whole folder while Pursekin is closed; to restore it, "
                              "copy it back.");
    backup->setObjectName("lblBackup");
    backup->setWordWrap(true);

    auto* open = new QPushButton("Open Data Folder");
    open->setObjectName("cmdOpenDataFolder");
    connect(open, &QPushButton::clicked, this, &fAbout::openDataFolder);
    auto* ok = new QPushButton("OK");
    ok->setObjectName("cmdAboutOk");
    // OK is the default button, so Enter closes the dialog rather than opening the folder.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    // Labels go in reading order: version, summary, caption, the path itself, then the backup
    // advice.
    for (QLabel* label : {title, summary, where, dataFolder_, backup}) {
        layout->addWidget(label);
    }
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

void fAbout::openDataFolder()
{
    // The path goes to Dialogs as decoded, without native separators; when it cannot be opened,
    // the user is told the path to open by hand, and the dialog stays open.
    const QString folder = QFile::decodeName(workspace_.app().dataDir.c_str());
    if (!workspace_.dialogs().openFolder(folder, this)) {
        workspace_.app().prompt.show("The folder " + folder.toStdString() +
                                         " could not be opened in a file manager. Open it there by hand.",
                                     "", PromptButtons::Ok, PromptIcon::Warning);
    }
}

} // namespace pursekin
