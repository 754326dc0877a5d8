// SPDX-License-Identifier: MIT
#include "shell/BackupCommand.h"

#include "backup/Backup.h"
#include "budget/AppContext.h"
#include "change/ChangePath.h"
#include "common/Clock.h"
#include "shell/CommandLine.h"
#include "storage/DataFolder.h"
#include "storage/FileOps.h"
#include "storage/FolderOps.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace pursekin {

namespace {

// Runs a backup command with no window. runBackupCommand opens and locks the data folder as a
// start would, then builds an AppContext on it with a StreamPrompt that adds every message to the
// result's error text. It then makes a backup, lists the backups or restores one, as the command
// line asks. Output and errors are collected in CommandResult rather than printed. Exit code 1
// marks a refusal or failure, and 2 an action this routine does not handle.
std::filesystem::path localPath(const QString& path)
{
    // encodeName gives the path in the local file-system encoding, so paths with non-ASCII
    // characters reach the file system as the OS expects.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

/// Messages of the core (a settings key missing, …) go to standard error; a question gets its cautious answer,
/// as nobody is there to answer it.
class StreamPrompt final : public PromptService
{
public:
    explicit StreamPrompt(QString& err) : err_(err) {}
    // The title and icon are dropped; the answer depends only on the buttons offered, through
    // cautiousAnswer.
    PromptAnswer show(const std::string& message, const std::string&, PromptButtons buttons, PromptIcon) override
    {
        err_ += text(message) + '\n';
        return cautiousAnswer(buttons);
    }

private:
    QString& err_;
};

QString listing(const std::vector<BackupEntry>& backups)
{
    QString out;
    for (const BackupEntry& b : backups) {
        out += text(b.name.timeText()) + "  " + text(std::string(reasonText(b.name.reason))) + "  ";
        // A backup that cannot be restored shows why, in place of its record counts.
        if (!b.restorable()) {
            out += (b.damaged ? "DAMAGED (" : "CANNOT BE RESTORED (") + text(b.problem) + ")";
        } else {
            const Manifest& m = *b.manifest;
            // The counts come from the backup's manifest, one for each of the three data files
            // named.
            out += QStringLiteral("expenses %1, income %2, budget lines %3")
                       .arg(m.records("DataFiles/expense.txt"))
                       .arg(m.records("DataFiles/income.txt"))
                       .arg(m.records("DataFiles/budget.txt"));
            if (m.lastExpense) {
                out += ", last expense " + text(isoDate(*m.lastExpense));
            }
        }
        out += "  " + text(b.file.string()) + '\n';
    }
    return out;
}

} // namespace

CommandResult runBackupCommand(const CommandLine& line, const QString& executableDir)
{
    CommandResult result;
    PosixFileOps files;
    PosixFolderOps folders;
    SystemClock clock;
    StreamPrompt prompt(result.err);

    DataFolderInputs inputs;
    if (!line.dataDir.isEmpty()) {
        inputs.dataDirOption = localPath(line.dataDir);
    }
    // A variable that is not set gives nullopt rather than an empty string.
    inputs.environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    inputs.executableDir = localPath(executableDir);
    inputs.currentDir = localPath(QDir::currentPath());
    // The lock lives until the function returns, so the folder stays held for the whole command.
    DataFolderLock lock;
    const DataFolderOpening opening = openDataFolder(inputs, folders, files, lock);
    if (opening.status == DataFolderOpening::Status::AlreadyOpen) {
        result.exitCode = 1;
        result.err += "Pursekin is running on the data folder " + text(opening.place.dataDir.string()) +
                      ". Close it and try again; nothing was done.\n";
        return result;
    }
    if (opening.status != DataFolderOpening::Status::Ready) {
        result.exitCode = 1;
        result.err += text(opening.message) + '\n';
        return result;
    }
    // What the start-up would say of the folder, such as its permissions closed to other users, is said here too.
    if (!opening.message.empty()) {
        result.err += text(opening.message) + '\n';
    }
    AppContext context(opening.place.dataDir, files, clock, prompt);
    switch (line.action) {
    case CommandLine::Action::Backup: {
        // With no target an empty path is passed; a given target is made absolute against the
        // current folder.
        const std::filesystem::path folder =
            line.target.isEmpty() ? std::filesystem::path() : localPath(QDir(line.target).absolutePath());
        const BackupOutcome made = makeBackup(context, BackupReason::Manual, folder);
        if (!made.ok()) {
            result.exitCode = 1;
            result.err += text(made.message) + '\n';
            return result;
        }
        // Problems with removing older backups are reported, but the backup itself was made, so
        // the exit code stays 0.
        for (const std::string& problem : made.rotationProblems) {
            result.err += text(problem) + '\n';
        }
        result.out += "Backed up to " + text(made.file.string()) + '\n';
        return result;
    }
    case CommandLine::Action::ListBackups:
        result.out += listing(listBackups(context));
        return result;
    case CommandLine::Action::Restore: {
        // The records come back through the change path, as at any change, so the tables are read first.
        for (const std::string& said : context.changes->recover()) {
            result.err += text(said) + '\n';
        }
        // The reasons a recovery stopped are already in err; the command ends before any table is
        // opened.
        if (context.changes->recoveryStopped()) {
            result.exitCode = 1;
            return result;
        }
        // Settings, tables and history must be ready in this order before restoreBackup can put
        // records back through the change path.
        context.readSettings();
        context.createTables();
        context.changes->openHistory();
        // A relative target is resolved against the current folder.
        const RestoreOutcome restored = restoreBackup(context, localPath(QDir(line.target).absolutePath()));
        if (!restored.done) {
            result.exitCode = 1;
            result.err += text(restored.message) + '\n';
            return result;
        }
        result.out += "Restored " + line.target + ". The budget as it was is kept in " +
                      text(restored.beforeRestore.string()) + '\n';
        return result;
    }
    default:
        // Exit code 2 is kept apart from 1 for an action this routine does not handle.
        result.exitCode = 2;
        return result;
    }
}

} // namespace pursekin
