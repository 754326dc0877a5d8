// SPDX-License-Identifier: MIT
#include "shell/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace pursekin {

QString versionText()
{
    // PURSEKIN_VERSION is joined to the name by string-literal concatenation at compile time, so
    // the macro must expand to a string literal.
    return QStringLiteral("Pursekin " PURSEKIN_VERSION);
}

CommandLine readCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pursekin keeps a personal budget month by month.\n\n"
                       "The budget lives in the data folder: --data-dir, else $PURSEKIN_DATA_DIR, else the program's "
                       "own folder when a file named pursekin-portable lies beside it, else "
                       "$XDG_DATA_HOME/pursekin (~/.local/share/pursekin). Help > About shows it."));
    // Qt's own options (-platform offscreen, -style Fusion ...) are read by the application later; known here, and
    // hidden, so that they are not refused as unknown.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt's options that take a value are declared with a value name, so that "-style Fusion"
    // consumes "Fusion" rather than leaving it behind as a positional argument that would later
    // fail as unexpected.
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry", "qwindowtitle",
          "title", "qwindowicon", "icon", "style", "stylesheet", "session", "display", "name", "qmljsdebugger"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    // Qt's flag options take no value and are only declared, so that they are not refused as
    // unknown.
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep the budget in <dir> (made when missing)."),
                                     QStringLiteral("dir"));
    parser.addOption(dataDir);
    // --backup takes no value of its own; its optional folder is read from the positional
    // arguments further down.
    const QCommandLineOption backup(QStringLiteral("backup"),
                                    QStringLiteral("Back up the budget (into the folder [DIR] when given) and end."));
    const QCommandLineOption listBackups(QStringLiteral("list-backups"), QStringLiteral("List the backups and end."));
    const QCommandLineOption restore(QStringLiteral("restore"),
                                     QStringLiteral("Restore the backup <file> and end (the budget as it is now is "
                                                    "backed up first)."),
                                     QStringLiteral("file"));
    parser.addOption(backup);
    parser.addOption(listBackups);
    parser.addOption(restore);

    CommandLine line;
    // Only the base name is used in messages, so "/usr/bin/pursekin" gives "pursekin". An empty
    // list falls back to the fixed name.
    const QString program = arguments.isEmpty() ? QStringLiteral("pursekin") : QFileInfo(arguments.first()).fileName();
    // An unknown option or a missing value ends in Fail, with Qt's own error text and a pointer to
    // --help.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Fail;
        line.text = QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, parser.errorText());
        return line;
    }
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Print;
        // Qt names the program from the application object, which does not exist yet: the usage line is ours.
        const QString text = parser.helpText();
        // Qt's first line is replaced: the text from its first newline onwards is kept and the
        // usage line is put in front of it.
        line.text = QStringLiteral("Usage: %1 [options]").arg(program) + text.mid(text.indexOf('\n'));
        return line;
    }
    // --help is checked before --version and before the backup forms, so "--help --backup" only
    // prints the help.
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Print;
        line.text = versionText() + '\n';
        return line;
    }
    QStringList positional = parser.positionalArguments();
    // Each backup form counts once, so "--backup --restore f" sums to 2 and fails before any
    // action is chosen.
    const int backupForms = int(parser.isSet(backup)) + int(parser.isSet(listBackups)) + int(parser.isSet(restore));
    if (backupForms > 1) {
        line.action = CommandLine::Action::Fail;
        line.text = QStringLiteral("%1: use one of --backup, --list-backups and --restore at a time\n").arg(program);
        return line;
    }
    if (parser.isSet(backup)) {
        line.action = CommandLine::Action::Backup;
        // The folder is optional, so it comes as the one argument after the options.
        if (positional.size() == 1) {
            line.target = positional.takeFirst();
        }
    } else if (parser.isSet(listBackups)) {
        line.action = CommandLine::Action::ListBackups;
    } else if (parser.isSet(restore)) {
        line.action = CommandLine::Action::Restore;
        line.target = parser.value(restore);
    }
    // A positional argument that is still left fails with every action, including Run. Only the
    // first such argument is named.
    if (!positional.isEmpty()) {
        line.action = CommandLine::Action::Fail;
        line.text = QStringLiteral("%1: unexpected argument '%2'\nTry '%1 --help'.\n").arg(program, positional.first());
        return line;
    }
    // --data-dir is checked last and is kept alongside any action, so "--data-dir d --backup"
    // backs up the budget in d.
    if (parser.isSet(dataDir)) {
        line.dataDir = parser.value(dataDir);
        // An empty value, as in "--data-dir=", turns even a backup into Fail.
        if (line.dataDir.isEmpty()) {
            line.action = CommandLine::Action::Fail;
            line.text = QStringLiteral("%1: --data-dir needs a folder\n").arg(program);
        }
    }
    // With no option that chooses an action, the action stays Run.
    return line;
}

} // namespace pursekin
