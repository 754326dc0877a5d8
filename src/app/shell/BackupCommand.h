// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace pursekin {

struct CommandLine;

/// What a backup command printed and its exit code.
struct CommandResult
{
    int exitCode = 0;
    QString out; ///< for standard output
    QString err; ///< for standard error
};

/// Runs --backup, --list-backups or --restore on the data folder the command line and the environment name, for
/// scripts and cron: no window and no display. It opens the data folder as a start does, taking its lock (so a
/// Pursekin running on the folder means a refusal with exit code 1; any failure is exit code 1 too) and making it
/// private, and says what a start would say of it (permissions closed to other users) on standard error.
CommandResult runBackupCommand(const CommandLine& line, const QString& executableDir);

} // namespace pursekin
