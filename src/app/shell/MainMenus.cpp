// SPDX-License-Identifier: MIT
// The main window's menus and the keys of its commands.
#include "shell/Main.h"

#include "reports/ReportCommands.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

namespace pursekin {

void Main::buildMenus()
{
    // Captions as written, each with its underlined letter; the common commands have the usual shortcuts.
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    file->addAction("&Import Statement\u2026", this, [this] { importStatement(); })
        ->setObjectName("mnuImportStatement");
    file->addAction("&Export\u2026", this, [this] { exportRecords(); })->setObjectName("mnuExport");
    file->addSeparator();
    file->addAction("Back &Up Now\u2026", this, [this] { backUpNow(); })->setObjectName("mnuBackUpNow");
    file->addAction("&Restore Backup\u2026", this, [this] { restoreBackupDialog(); })
        ->setObjectName("mnuRestoreBackup");
    file->addSeparator();
    file->addAction("&Options", this, [this] { openOptions(); })->setObjectName("mnuOptions");
    file->addSeparator();
    // Commands added through addMenuCommand also have their key recorded in commandKeys_, so
    // keepsCommandKey keeps that key from text boxes; the entries added directly with addAction
    // have no key.
    addMenuCommand(file, "&Print\u2026", "mnuPrint", QKeySequence(Qt::CTRL | Qt::Key_P),
                   [this] { printActiveChild(); });
    addMenuCommand(file, "&Close Window", "mnuCloseWindow", QKeySequence(Qt::CTRL | Qt::Key_W),
                   [this] { mdi_->closeActiveSubWindow(); });
    file->addSeparator();
    addMenuCommand(file, "E&xit", "mnuExit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->setObjectName("mnuEdit");
    undo_ = edit->addAction("&Undo", this, [this] { undoLastChange(); });
    undo_->setObjectName("mnuUndo");
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = edit->addAction("&Redo", this, [this] { redoLastChange(); });
    redo_->setObjectName("mnuRedo");
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Undo and Redo are not added through addMenuCommand, and Redo has two keys, so their
    // shortcuts are recorded here by hand; without this a text box could take Ctrl+Z, Ctrl+Shift+Z
    // and Ctrl+Y for itself.
    commandKeys_ << undo_->shortcuts() << redo_->shortcuts();
    edit->addSeparator();
    edit->addAction("&History\u2026", this, [this] { openHistory(); })->setObjectName("mnuHistory");
    addMenuCommand(edit, "&Find\u2026", "mnuFind", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openFind(); });
    QMenu* tools = menuBar()->addMenu("&Tools");
    tools->setObjectName("mnuTools");
    // The entry screens open maximised whichever way they are reached.
    addMenuCommand(tools, "&Budget", "mnuBudget", QKeySequence(Qt::CTRL | Qt::Key_B),
                   [this] { runMainCommand(MainCommand::ViewBudget); });
    addMenuCommand(tools, "&Expenses", "mnuExpenses", QKeySequence(Qt::CTRL | Qt::Key_E),
                   [this] { runMainCommand(MainCommand::AddExpense); });
    addMenuCommand(tools, "&Income", "mnuIncome", QKeySequence(Qt::CTRL | Qt::Key_I),
                   [this] { runMainCommand(MainCommand::AddIncome); });
    tools->addSeparator();
    tools->addAction("&Recurring\u2026", this, [this] { openRecurring(); })->setObjectName("mnuRecurring");
    tools->addAction("&Due Items\u2026", this, [this] { openDueItems(); })->setObjectName("mnuDueItems");
    tools->addAction("Re&peat\u2026", this, [this] { repeatChosenTransaction(); })->setObjectName("mnuRepeat");
    QMenu* reports = menuBar()->addMenu("&Reports");
    reports->setObjectName("mnuReports");
    reports->addAction("&Savings Percentage", this, [this] { runSavingsReport(*this); })
        ->setObjectName("mnuSavingsPercentage");
    reports->addAction("Budget &Allocation", this, [this] { runAllocationReport(*this); })
        ->setObjectName("mnuBudgetAllocation");
    addMenuCommand(reports, "Income vs &Expenses", "mnuIncomeVsExpenses", QKeySequence(Qt::CTRL | Qt::Key_R),
                   [this] { runMainCommand(MainCommand::IncomeVsExpenses); });
    reports->addAction("&Year at a Glance\u2026", this, [this] { openYearView(); })->setObjectName("mnuYearAtAGlance");
    // Tab stays inside a child window, as in any window; these keys go between the windows and back to the main
    // window's own buttons.
    QMenu* window = menuBar()->addMenu("&Window");
    window->setObjectName("mnuWindow");
    addMenuCommand(window, "&Next Window", "mnuNextWindow", QKeySequence(Qt::CTRL | Qt::Key_F6),
                   [this] { mdi_->activateNextSubWindow(); });
    addMenuCommand(window, "&Previous Window", "mnuPreviousWindow", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
                   [this] { mdi_->activatePreviousSubWindow(); });
    // F6 puts focus on the first left-panel button; mainCommands_ must already hold those buttons,
    // because front() on an empty list is undefined.
    addMenuCommand(window, "&Main Window Buttons", "mnuMainButtons", QKeySequence(Qt::Key_F6),
                   [this] { mainCommands_.front()->setFocus(Qt::ShortcutFocusReason); });
    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    addMenuCommand(help, "&Help", "mnuHelpHelp", QKeySequence(Qt::Key_F1), [this] { showHelp(*this); });
    help->addAction("&Version", this, [this] { showVersion(*this); })->setObjectName("mnuVersion");
    help->addAction("&About", this, [this] { showAbout(); })->setObjectName("mnuAbout");

    // F10 opens the menu bar, as in other desktop programs.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName("menuKey");
    connect(menuKey, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(menuBar()->actions().value(0)); });
    // The filter is installed on the whole application, so eventFilter receives events sent to any
    // object, including the text boxes inside child windows.
    qApp->installEventFilter(this);
}

void Main::addMenuCommand(QMenu* menu, const QString& caption, const char* name, const QKeySequence& shortcut,
                          const std::function<void()>& command)
{
    // Giving this as the context ties the command's connection to the main window's lifetime.
    QAction* action = menu->addAction(caption, this, command);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // A key used by two commands is listed twice here; contains() still finds it.
    commandKeys_ << shortcut;
}

void Main::printActiveChild()
{
    // currentSubWindow() is null when no child window is active, and then nothing is printed.
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    QWidget* screen = sub ? sub->widget() : nullptr;
    if (!screen) {
        return;
    }
    // A report's "Print" button, or the budget screen's printable version.
    for (const char* name : {"cmdPrint", "Printable"}) {
        if (auto* button = screen->findChild<QAbstractButton*>(name); button && button->isEnabled()) {
            button->click();
            return;
        }
    }
}

namespace {

/// The line a key typed into the widget edits: the widget itself, an editable combo box's or a spin box's.
const QLineEdit* typingBox(const QWidget* widget)
{
    if (const auto* box = qobject_cast<const QLineEdit*>(widget)) {
        return box;
    }
    // lineEdit() is null for a combo box that cannot be edited, so such a combo yields no typing
    // box.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->lineEdit();
    }
    // A spin box's line edit is one of its children, so it is found by searching for it.
    if (qobject_cast<const QAbstractSpinBox*>(widget)) {
        return widget->findChild<QLineEdit*>();
    }
    return nullptr;
}

} // namespace

bool Main::keepsCommandKey(QObject* watched, QEvent* event) const
{
    // Shortcut keys reach a focused widget first as ShortcutOverride; only that event decides
    // whether the widget keeps the key or the shortcut fires.
    if (event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // Only widgets inside the main window are covered; child windows of the area belong to it, but
    // separate top-level windows and dialogs keep their own keys.
    if (!widget || widget->window() != this) {
        return false;
    }
    // The combination includes the modifiers, so Ctrl+E and a plain E are different sequences;
    // only Ctrl+E matches the Expenses command.
    const QKeySequence pressed(static_cast<const QKeyEvent*>(event)->keyCombination());
    if (!commandKeys_.contains(pressed)) {
        return false;
    }
    // A text box with typing of its own to take back keeps Undo and Redo, as in every editor; one with nothing to
    // take back passes them on to the program's.
    if (const QLineEdit* box = typingBox(widget); box && !box->isReadOnly()) {
        // For example, after typing "abc" into a box, Ctrl+Z finds undo available, so the box
        // keeps the key and undoes its own typing; once it has nothing left to undo, the next
        // Ctrl+Z reaches Edit > Undo. Read-only boxes never keep these keys.
        if ((undo_->shortcuts().contains(pressed) && box->isUndoAvailable()) ||
            (redo_->shortcuts().contains(pressed) && box->isRedoAvailable())) {
            return false;
        }
    }
    // Leaving the event ignored and returning true filters it out, so the widget does not claim
    // the key and the program's shortcut fires.
    event->ignore();
    return true;
}

} // namespace pursekin
