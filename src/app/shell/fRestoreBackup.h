// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// moc reads this header and cannot parse the standard library's C++20 headers that the core's pull in.
#ifndef Q_MOC_RUN
#include "backup/Backup.h"
#endif

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace pursekin {

class Main;

/// File > "Restore Backup…": every backup with its date, time, reason, record counts and last expense, newest
/// first; the selected one's effect on each table; damaged backups shown as such and never restored.
class fRestoreBackup : public QDialog
{
    Q_OBJECT
public:
    fRestoreBackup(Main& main, QWidget* parent);
    /// Reads the Backups folder again.
    void reload();
    /// The "Restore" button: asks, restores the selected backup, refreshes every open screen and tells the user.
    /// True when the backup was put in place.
    bool restoreSelected();

private:
    void showSelected();
    const BackupEntry* selected() const;

    Main& main_;
    std::vector<BackupEntry> backups_;
    QTableWidget* list_;
    QLabel* changes_;
    QPushButton* restore_;
};

} // namespace pursekin
