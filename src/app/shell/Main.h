// SPDX-License-Identifier: MIT
#pragma once

#include <QKeySequence>
#include <QList>
#include <QMainWindow>

#include "change/ChangeSubscription.h"
#include "common/Date.h"
#include "shell/ChildWindows.h"
#include "shell/Workspace.h"
#include "storage/RecordSet.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace pursekin {

class AppContext;
class Dialogs;
class cTextTable;
class fBudget;
class fChartGrid;
class fExpense;
class fDueItems;
class fExport;
class fFind;
class fImport;
class fGenericCat;
class fIncome;
class fHistory;
class fOption;
class fPrintable;
class fRecurring;
class fRestoreBackup;
class fYear;
class FindIndex;
class WebView;

/// The main window: a multiple-document frame whose children are the program's screens, with the left panel of
/// entry buttons and the recent-activity box. Many windows exist once (ChildWindows); opening one again activates
/// it. The screens know it only as their Workspace.
class Main : public QMainWindow, public Workspace
{
    Q_OBJECT
public:
    Main(AppContext& app, Dialogs& dialogs, QWidget* parent = nullptr);
    ~Main() override;

    AppContext& app() const override { return app_; }
    Dialogs& dialogs() const override { return dialogs_; }
    QMdiArea* mdiArea() const override { return mdi_; }

    /// Colours, fonts and caption from the settings; refreshes the recent activity.
    void ApplyMainWindowStyle();
    /// Rewrites the recent-activity box from the expense and income tables.
    void ShowRecentActivity() override;

    /// Asks for the end-user agreement unless it was accepted before. A refusal shows why the program ends and
    /// returns false; the program then ends without opening anything.
    bool askForAgreement();

    /// Start-up after the window is styled: the agreement, then the current month's budget (copied forward, or the
    /// set-up screen when still empty). Returns false when the user refused the agreement: the program then ends.
    bool completeStartUp();

    /// Adds a window as a child window and shows it (unless the caller shows it, maximised say).
    QMdiSubWindow* addChild(QWidget* window, bool show = true) override;

    // The windows of which there is one, each opened or brought forward (ChildWindows::open). The entry screens
    // open only when the tables they work on could be read; otherwise the user is told which file is missing or
    // damaged and nullptr is returned.
    fBudget* openBudget() override;
    fExpense* openExpense() override;
    fIncome* openIncome() override;
    fOption* openOptions();
    fGenericCat* openGenericCat();
    fChartGrid* openChartGrid();
    fPrintable* openPrintable() override;
    /// Reports > "Year at a Glance…" (and Ctrl+G on the budget screen).
    fYear* openYearView() override;
    /// Edit > "Find…" (Ctrl+F from anywhere): the Find window, with the box's text chosen. The index it searches is
    /// built at the first Find and kept, current, for as long as the main window lives, so that opening Find again
    /// costs nothing.
    fFind* openFind();
    /// Tools > "Recurring…".
    fRecurring* openRecurring();
    /// Tools > "Due Items…".
    fDueItems* openDueItems();
    /// At start-up, after the month's budget: the due items, when something is due and the user has not switched
    /// the list off.
    void showDueItemsAtStart();
    /// Tools > "Repeat…": a new recurring item in the Recurring window, filled from the expense or income chosen on
    /// the active expense or income screen.
    void repeatChosenTransaction();
    /// File > "Import Statement…": asks for the file and opens the import dialog (nullptr when cancelled or when
    /// the file is no statement, which the user has been told).
    fImport* importStatement();
    /// File > "Export…".
    fExport* exportRecords();
    /// File > "Back Up Now…": a backup kept until the user deletes it, in the data folder's Backups folder or in
    /// a folder the user chooses.
    void backUpNow();
    /// File > "Restore Backup…": the list of backups and what restoring one would change.
    fRestoreBackup* restoreBackupDialog();
    /// Edit > "History…".
    fHistory* openHistory();
    /// Edit > Undo and Redo; a refusal or failure is shown and changes nothing.
    void undoLastChange();
    void redoLastChange();
    /// Every report run opens a new web page view.
    WebView* newWebView() override;
    /// Help and Version share one web page view.
    WebView* sharedWebView() override;
    /// Help > About, modal: the version and the data folder.
    void showAbout();
    /// File > "Print…": prints what the active child window shows (a report's Print button; the budget screen's
    /// printable version). Nothing when it has nothing to print.
    void printActiveChild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool tablesReadable(std::initializer_list<const cTextTable*> tables, const char* screen);
    /// The one window of `kind`; when none is open, made by `make` if the tables it needs could be read (the user
    /// is told which could not, and nothing opens).
    template <class Window, class Make>
    Window* openReadable(WindowKind kind, Placement placement, std::initializer_list<const cTextTable*> tables,
                         const char* name, const Make& make);
    /// A page view, loading its module first when it is the first; nullptr when that failed (the user was told).
    WebView* makeWebView();
    QWidget* buildStrip(const char* name);
    void buildMenus();
    /// The program's command keys go to the program, even where a text box knows the same keys (Ctrl+E moves to
    /// the end of the line in some desktops' bindings).
    bool keepsCommandKey(QObject* watched, QEvent* event) const;
    void addMenuCommand(QMenu* menu, const QString& caption, const char* name, const QKeySequence& shortcut,
                        const std::function<void()>& command);
    void buildLeftPanel(QWidget* panel);
    /// The left panel's commands, in the order of their buttons (Main_Command_0 to Main_Command_3).
    enum class MainCommand
    {
        AddExpense,
        AddIncome,
        ViewBudget,
        IncomeVsExpenses
    };
    void runMainCommand(MainCommand command);
    /// The Edit menu's captions name the step they would take back or do again.
    void updateUndoActions();
    /// At once after every step: the Edit menu's captions, and the colours and font when the step touched the
    /// settings.
    void stepAnnounced();

    AppContext& app_;
    Dialogs& dialogs_;
    QMdiArea* mdi_;
    ChildWindows windows_;
    QWidget* topBar_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QWidget* rightSideBar_ = nullptr;
    QWidget* leftSideBar_ = nullptr;
    QLabel* label1_ = nullptr;
    QFrame* line_ = nullptr;
    QList<QLabel*> mainLabels_;
    QList<QPushButton*> mainCommands_;
    QPlainTextEdit* rtbRecent_ = nullptr;
    // What the recent activity was last worked out from; every fill of a transaction screen asks for it again.
    struct RecentFrom
    {
        RecordSet::Contents expenses;
        RecordSet::Contents income;
        Date today;
        bool operator==(const RecentFrom&) const = default;
    };
    std::optional<RecentFrom> recentFrom_;
    /// Shared with the Find window, which may outlive the main window's own parts as they are taken down.
    std::shared_ptr<FindIndex> findIndex_;
    QList<QKeySequence> commandKeys_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    /// stepAnnounced() follows every change at once; the recent activity once the action has finished.
    ChangeSubscription announced_;
    ChangeSubscription recentActivity_;
};

} // namespace pursekin
