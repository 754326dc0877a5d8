// SPDX-License-Identifier: MIT
#include "shell/Main.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "reports/ReportCommands.h"
#include "reports/fChartGrid.h"
#include "reports/fPrintable.h"
#include "reports/fWB.h"
#include "screens/fBudget.h"
#include "screens/fExpense.h"
#include "screens/fGenericCat.h"
#include "screens/fIncome.h"
#include "shell/fAgreement.h"
#include "shell/fOption.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace pursekin {

Main::Main(AppContext& app, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), app_(app), dialogs_(dialogs), mdi_(new QMdiArea(this))
{
    setObjectName("Main");
    mdi_->setObjectName("mdiArea");
    setCentralWidget(mdi_);

    QMenu* file = menuBar()->addMenu("File");
    file->setObjectName("mnuFile");
    file->addAction("Options", this, [this] { openOptions(); })->setObjectName("mnuOptions");
    QMenu* tools = menuBar()->addMenu("Tools");
    tools->setObjectName("mnuTools");
    tools->addAction("Budget", this, [this] { openBudget(); })->setObjectName("mnuBudget");
    tools->addAction("Expenses", this, [this] { openExpense(); })->setObjectName("mnuExpenses");
    tools->addAction("Income", this, [this] { openIncome(); })->setObjectName("mnuIncome");
    QMenu* reports = menuBar()->addMenu("Reports");
    reports->setObjectName("mnuReports");
    reports->addAction("Savings Percentage", this, [this] { runSavingsReport(*this); })
        ->setObjectName("mnuSavingsPercentage");
    reports->addAction("Budget Allocation", this, [this] { runAllocationReport(*this); })
        ->setObjectName("mnuBudgetAllocation");
    QMenu* help = menuBar()->addMenu("Help");
    help->setObjectName("mnuHelp");
    help->addAction("Help", this, [this] { showHelp(*this); })->setObjectName("mnuHelpHelp");
    help->addAction("Version", this, [this] { showVersion(*this); })->setObjectName("mnuVersion");
}

Main::~Main() = default;

void Main::ApplyMainWindowStyle()
{
    setWindowTitle(QStringLiteral("Pursekin Personal Budget Software Version %1")
                       .arg(QString::fromLatin1(AppContext::AppVersion.data(),
                                                static_cast<qsizetype>(AppContext::AppVersion.size()))));
    ShowRecentActivity();
}

void Main::ShowRecentActivity() {}

bool Main::completeStartUp()
{
    if (!app_.AgreementAccepted) {
        fAgreement agreement(app_, this);
        agreement.exec();
    }
    if (!app_.AgreementAccepted) {
        return false;
    }
    const Date today = app_.today();
    auto budget = app_.gBudget->GetMonthBudget(static_cast<std::int16_t>(today.month()),
                                               static_cast<std::int16_t>(today.year()), true);
    if (budget->Eof()) {
        openGenericCat();
    }
    return true;
}

QMdiSubWindow* Main::addChild(QWidget* screen)
{
    QMdiSubWindow* sub = mdi_->addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    return sub;
}

template <class Screen> Screen* Main::openSingle(QPointer<Screen>& slot)
{
    if (!slot) {
        slot = new Screen(*this);
        slot->setAttribute(Qt::WA_DeleteOnClose);
        addChild(slot);
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(slot->parentWidget())) {
        mdi_->setActiveSubWindow(sub);
    }
    slot->setFocus();
    return slot;
}

fBudget* Main::openBudget()
{
    return openSingle(budget_);
}
fExpense* Main::openExpense()
{
    return openSingle(expense_);
}
fIncome* Main::openIncome()
{
    return openSingle(income_);
}
fOption* Main::openOptions()
{
    return openSingle(options_);
}
fGenericCat* Main::openGenericCat()
{
    return openSingle(genericCat_);
}
fChartGrid* Main::openChartGrid()
{
    return openSingle(chartGrid_);
}
fPrintable* Main::openPrintable()
{
    return openSingle(printable_);
}

fWB* Main::newWebView()
{
    auto* view = new fWB(*this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    addChild(view);
    return view;
}

fWB* Main::sharedWebView()
{
    if (!sharedWeb_) {
        sharedWeb_ = newWebView();
    }
    return sharedWeb_;
}

void Main::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
}

} // namespace pursekin
