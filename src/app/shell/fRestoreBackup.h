// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// moc reads this header and cannot parse the standard library's C++20 headers that the core's pull in.
#ifndef Q_MOC_RUN
#include "backup/Backup.h"
#endif

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace pursekin {

class AppContext;

/// File > "Restore Backup…": every backup with its date, time, reason, record counts and last expense, newest
/// first; the selected one's effect on each table; damaged backups shown as such and never restored.
class fRestoreBackup : public QDialog
{
    Q_OBJECT
public:
    /// `restored` runs after a backup was put in place, before the user is told (the settings it brought back shown).
    fRestoreBackup(AppContext& app, std::function<void()> restored, QWidget* parent);
    /// Reads the Backups folder again.
    void reload();
    /// The "Restore" button: asks, restores the selected backup and tells the user; every open screen shows the
    /// restored records once the change path has announced them.
    /// True when the backup was put in place.
    bool restoreSelected();

private:
    void showSelected();
    const BackupEntry* selected() const;

    AppContext& app_;
    std::function<void()> restored_;
    std::vector<BackupEntry> backups_;
    QTableWidget* list_;
    QLabel* changes_;
    QPushButton* restore_;
};

} // namespace pursekin
