// SPDX-License-Identifier: MIT
#pragma once

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include "common/Date.h"
#include "storage/RecordSet.h"

#include <functional>
#include <initializer_list>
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
class fExport;
class fImport;
class fGenericCat;
class fIncome;
class fHistory;
class fOption;
class fPrintable;
class fRestoreBackup;
class fYear;
class WebView;

/// The main window: a multiple-document frame whose children are the program's screens, with the left panel of
/// entry buttons and the recent-activity box. Entry screens exist once; opening one again activates it.
class Main : public QMainWindow
{
    Q_OBJECT
public:
    Main(AppContext& app, Dialogs& dialogs, QWidget* parent = nullptr);
    ~Main() override;

    AppContext& app() const { return app_; }
    Dialogs& dialogs() const { return dialogs_; }
    QMdiArea* mdiArea() const { return mdi_; }

    /// Colours, fonts and caption from the settings; refreshes the recent activity.
    void ApplyMainWindowStyle();
    /// Rewrites the recent-activity box from the expense and income tables.
    void ShowRecentActivity();

    /// Asks for the end-user agreement unless it was accepted before. A refusal shows why the program ends and
    /// returns false; the program then ends without opening anything.
    bool askForAgreement();

    /// Start-up after the window is styled: the agreement, then the current month's budget (copied forward, or the
    /// set-up screen when still empty). Returns false when the user refused the agreement: the program then ends.
    bool completeStartUp();

    /// Adds a screen as a child window and shows it (unless the caller shows it, maximised say).
    QMdiSubWindow* addChild(QWidget* screen, bool show = true);

    /// The entry screens open only when the tables they work on could be read; otherwise the user is told which
    /// file is missing or damaged and nullptr is returned.
    fBudget* openBudget();
    fExpense* openExpense();
    fIncome* openIncome();
    fOption* openOptions();
    fGenericCat* openGenericCat();
    fChartGrid* openChartGrid();
    fPrintable* openPrintable();
    /// Reports > "Year at a Glance…" (and Ctrl+G on the budget screen).
    fYear* openYearView();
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
    /// Every open screen, the overview, the history and the recent activity show the tables as they are now. Runs
    /// once after every change, whichever window made it (the change path announces each change).
    void refreshScreens();
    /// Edit > "History…".
    fHistory* openHistory();
    /// Edit > Undo and Redo; a refusal or failure is shown and changes nothing.
    void undoLastChange();
    void redoLastChange();
    /// Every report run opens a new web page view.
    WebView* newWebView();
    /// Help and Version share one web page view.
    WebView* sharedWebView();
    /// Help > About, modal: the version and the data folder.
    void showAbout();
    /// File > "Print…": prints what the active child window shows (a report's Print button; the budget screen's
    /// printable version). Nothing when it has nothing to print.
    void printActiveChild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Screen> Screen* openSingle(QPointer<Screen>& slot);
    bool tablesReadable(std::initializer_list<const cTextTable*> tables, const char* screen);
    QWidget* buildStrip(const char* name);
    void buildMenus();
    static void leaveCloseKeyToMenu(QMdiSubWindow* sub);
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
    /// Called by the change path; the refresh runs once the action that made the change has finished.
    void changeAnnounced();

    AppContext& app_;
    Dialogs& dialogs_;
    QMdiArea* mdi_;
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
    QPointer<fBudget> budget_;
    QPointer<fExpense> expense_;
    QPointer<fIncome> income_;
    QPointer<fOption> options_;
    QPointer<fGenericCat> genericCat_;
    QPointer<fChartGrid> chartGrid_;
    QPointer<fPrintable> printable_;
    QPointer<WebView> sharedWeb_;
    QPointer<fHistory> history_;
    QPointer<fYear> yearView_;
    QList<QKeySequence> commandKeys_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    int changeToken_ = 0;
    bool refreshQueued_ = false;
};

} // namespace pursekin
