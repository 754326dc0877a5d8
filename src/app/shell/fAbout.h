// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace pursekin {

class Workspace;

/// Help > About: the version and where the budget lives, with a button that opens that folder in the file manager.
class fAbout : public QDialog
{
    Q_OBJECT
public:
    explicit fAbout(Workspace& workspace, QWidget* parent = nullptr);

private:
    void openDataFolder();

    Workspace& workspace_;
    QLabel* dataFolder_;
};

} // namespace pursekin
