// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace pursekin {

/// What the command line asks for. It is read before any window may exist, so --help and --version work without
/// a display.
struct CommandLine
{
    enum class Action
    {
        Run,         ///< start the program
        Print,       ///< print `text` to standard output and end with code 0 (--help, --version)
        Fail,        ///< print `text` to standard error and end with code 2
        Backup,      ///< --backup [DIR]: make a backup (into DIR when given) and end
        ListBackups, ///< --list-backups
        Restore      ///< --restore FILE
    };
    Action action = Action::Run;
    QString text;
    /// --data-dir; empty when not given.
    QString dataDir;
    /// The folder of --backup DIR (empty for the data folder's Backups) or the file of --restore FILE.
    QString target;
};

/// "Pursekin 1.2.0".
QString versionText();

/// Reads `arguments` (the program's name first). Qt's own options (-platform, -style ...) are let through for the
/// application to take.
CommandLine readCommandLine(const QStringList& arguments);

} // namespace pursekin
