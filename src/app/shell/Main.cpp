// SPDX-License-Identifier: MIT
#include "shell/Main.h"

#include "budget/AppContext.h"
#include "budget/RecentActivity.h"
#include "budget/cBudget.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "common/Calendar.h"
#include "reports/fChartGrid.h"
#include "screens/fBudget.h"
#include "screens/fExpense.h"
#include "screens/fGenericCat.h"
#include "screens/fIncome.h"
#include "shell/AccessibleComboBox.h"
#include "shell/FaultBoundary.h"
#include "shell/RefreshAfterChanges.h"
#include "shell/Startup.h"
#include "shell/Ui.h"
#include "shell/fAbout.h"
#include "shell/fAgreement.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>

namespace pursekin {

namespace {

// Left edge and width shared by everything on the left panel.
constexpr int PanelLeft = 120;
constexpr int PanelWidth = 1935;
constexpr int RecentTop = 4320;

// The system's active-border colour, which the child area shows behind the screens.
const QColor ChildAreaColor(180, 180, 180);

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

/// The font made smaller, half a point at a time, until the text fits the width: the last resort of a label that
/// the whole panel's width cannot hold at its size.
QFont fittedFont(QFont font, const QString& text, int width)
{
    while (QFontMetrics(font).horizontalAdvance(text) > width - 4 && font.pointSizeF() > 6) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    return font;
}

/// A command button whose caption wraps onto a second line when the button is too narrow for it, which the taller
/// "Income vs Expenses" button is made for.
class WrappingButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, option.palette, isEnabled(), caption,
                             QPalette::ButtonText);
    }
};

/// The program's icon, drawn rather than shipped: a purse-coloured tile with the initial.
QIcon programIcon()
{
    QPixmap tile(64, 64);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(47, 83, 126));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont font;
    font.setBold(true);
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(tile.rect(), Qt::AlignCenter, QStringLiteral("P"));
    return QIcon(tile);
}

} // namespace

Main::Main(AppContext& app, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), app_(app), dialogs_(dialogs), mdi_(new QMdiArea), windows_(*mdi_)
{
    setObjectName("Main");
    installAccessibleComboBoxes();
    setWindowIcon(programIcon()); // the child windows show it too
    resize(twipsToPixels(8910), twipsToPixels(8250));
    // The window never gets smaller than this, so the left panel always fits.
    setMinimumSize(twipsToPixels(6000), twipsToPixels(8000));

    // The four strips are fixed in place: the program never lets them float or be resized.
    auto* central = new QWidget;
    central->setObjectName("centralWidget");
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    topBar_ = buildStrip("TopBar");
    topBar_->setFixedHeight(twipsToPixels(195));
    bottomBar_ = buildStrip("BottomBar");
    bottomBar_->setFixedHeight(twipsToPixels(200));
    rightSideBar_ = buildStrip("RightSideBar");
    rightSideBar_->setFixedWidth(twipsToPixels(500));
    leftSideBar_ = buildStrip("LeftSideBar");
    leftSideBar_->setFixedWidth(twipsToPixels(2175));
    buildLeftPanel(leftSideBar_);

    mdi_->setObjectName("mdiArea");
    mdi_->setBackground(ChildAreaColor);
    // A screen never gets narrower than its figures need; in a smaller child area the area scrolls.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->addWidget(topBar_, 0, 0, 1, 3);
    grid->addWidget(leftSideBar_, 1, 0);
    grid->addWidget(mdi_, 1, 1);
    grid->addWidget(rightSideBar_, 1, 2);
    grid->addWidget(bottomBar_, 2, 0, 1, 3);
    setCentralWidget(central);

    buildMenus();
    // Every screen, report and list that shows records listens to the change path for itself; the main window keeps
    // its own parts current.
    announced_ = ChangeSubscription(*app_.changes, [this] { stepAnnounced(); });
    recentActivity_ = refreshAfterChanges(*this, *app_.changes, [this] { ShowRecentActivity(); });
    updateUndoActions();
}

Main::~Main() = default;

void Main::stepAnnounced()
{
    updateUndoActions();
    const auto& done = app_.changes->lastChanges();
    if (std::any_of(done.begin(), done.end(), [](const RecordChange& c) { return c.table == TableKind::Settings; })) {
        // The colours and font the step set, or the ones an Undo put back.
        applyFontFallback(app_);
        ApplyMainWindowStyle();
    }
}

void Main::showAbout()
{
    fAbout about(*this, this);
    about.exec();
}

QWidget* Main::buildStrip(const char* name)
{
    auto* strip = new QWidget;
    strip->setObjectName(name);
    setColors(strip, buttonFace(), palette().color(QPalette::WindowText));
    return strip;
}

void Main::buildLeftPanel(QWidget* panel)
{
    label1_ = new QLabel("Pursekin", panel);
    label1_->setObjectName("Label1");
    label1_->setAlignment(Qt::AlignCenter);
    placeAtTwips(label1_, PanelLeft, 0, PanelWidth, 495);

    line_ = new QFrame(panel);
    line_->setObjectName("Line");
    line_->setGeometry(twipsToPixels(PanelLeft), twipsToPixels(600), twipsToPixels(2040 - PanelLeft),
                       std::max(1, twipsToPixels(15)));

    struct Item
    {
        const char* caption;
        int top;
        int height;
    };
    const Item labels[] = {{"Tools", 720, 255}, {"Graphs", 2880, 255}, {"Recent Activity", 3960, 255}};
    for (const Item& item : labels) {
        auto* label = new QLabel(item.caption, panel);
        label->setObjectName(QStringLiteral("Main_Label_%1").arg(mainLabels_.size()));
        label->setAlignment(Qt::AlignCenter);
        placeAtTwips(label, PanelLeft, item.top, PanelWidth, item.height);
        mainLabels_ << label;
    }
    const Item commands[] = {{"Add Expense", 1080, 495},
                             {"Add Income", 1680, 495},
                             {"View Budget", 2280, 495},
                             {"Income vs Expenses", 3240, 615}};
    for (const Item& item : commands) {
        const int index = static_cast<int>(mainCommands_.size());
        auto* button = new WrappingButton(item.caption, panel);
        button->setObjectName(QStringLiteral("Main_Command_%1").arg(index));
        placeAtTwips(button, PanelLeft, item.top, PanelWidth, item.height);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this,
                [this, index] { runMainCommand(static_cast<MainCommand>(index)); });
        mainCommands_ << button;
    }

    rtbRecent_ = new QPlainTextEdit(panel);
    rtbRecent_->setObjectName("rtbRecent");
    rtbRecent_->setAccessibleName("Recent Activity");
    rtbRecent_->setReadOnly(true);
    // A line breaks between words only: an amount is never split across two lines (the box scrolls instead).
    rtbRecent_->setWordWrapMode(QTextOption::WordWrap);
    placeAtTwips(rtbRecent_, PanelLeft, RecentTop, PanelWidth, 3255);
    rtbRecent_->installEventFilter(this);
    panel->installEventFilter(this);
}

void Main::ApplyMainWindowStyle()
{
    const QColor face = buttonFace();
    const QColor text = colorFromBgr(app_.gFontColor);
    const QString fontName = qs(app_.gFontName);
    for (QWidget* strip : {leftSideBar_, rightSideBar_, topBar_, bottomBar_}) {
        setColors(strip, face, text);
    }

    setColors(label1_, face, text);
    QFont titleFont(fontName);
    titleFont.setPointSizeF(20.25);
    label1_->setFont(titleFont);

    setWindowTitle(QStringLiteral("Pursekin Personal Budget Software Version %1").arg(qs(AppContext::AppVersion)));
    setColors(line_, text, text);

    for (QLabel* label : std::as_const(mainLabels_)) {
        setColors(label, face, text);
        // A caption too wide for its place ("Recent Activity" at the largest size) takes the panel's whole width
        // before it takes a smaller font.
        const QFont font = settingsFont(fontName, app_.gFontSize, true);
        const bool fits = QFontMetrics(font).horizontalAdvance(label->text()) <= twipsToPixels(PanelWidth) - 4;
        label->setGeometry(fits ? twipsToPixels(PanelLeft) : 0, label->y(),
                           fits ? twipsToPixels(PanelWidth) : leftSideBar_->width(), label->height());
        label->setFont(fittedFont(font, label->text(), label->width()));
        label->setAlignment(Qt::AlignCenter);
        // As high as its font, into the gap below it, so that no letter loses its top or bottom.
        label->resize(label->width(),
                      std::min(std::max(label->height(), QFontMetrics(label->font()).height()), twipsToPixels(360)));
    }
    for (QPushButton* button : std::as_const(mainCommands_)) {
        button->setFont(settingsFont(fontName, app_.gFontSize, button->hasFocus()));
    }
    rtbRecent_->setFont(settingsFont(fontName, app_.gFontSize));
    ShowRecentActivity();
}

void Main::ShowRecentActivity()
{
    if (!app_.gExpense || !app_.gIncome) {
        return; // the tables are not loaded yet
    }
    // Called after every change and at start-up: a fault here must not stop either.
    const RecentFrom from{app_.gExpense->table().rs().ContentsStamp(), app_.gIncome->table().rs().ContentsStamp(),
                          app_.today()};
    if (from == recentFrom_) {
        return;
    }
    runGuarded(app_.prompt, [this, &from] {
        QString text = qs(RecentActivityText(app_));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Every fill of a transaction screen asks again; laying out a week of a big household's records costs
        // more than the fill itself, so an unchanged week is left as it stands (and keeps its scroll position).
        if (text != rtbRecent_->toPlainText()) {
            rtbRecent_->setPlainText(text);
        }
        recentFrom_ = from;
    });
}

bool Main::askForAgreement()
{
    if (!app_.AgreementAccepted) {
        fAgreement agreement(app_, this);
        agreement.exec();
    }
    if (!app_.AgreementAccepted) {
        app_.prompt.show("You must agree with the end user agreement before using the application.", "",
                         PromptButtons::Ok, PromptIcon::None);
        return false;
    }
    return true;
}

bool Main::completeStartUp()
{
    if (!askForAgreement()) {
        return false;
    }
    // A budget table that did not load completely cannot take this month's lines; start-up has said why.
    if (!app_.gBudget->table().loadedCompletely()) {
        return true;
    }
    QPointer<fGenericCat> setUp;
    runGuarded(app_.prompt, [this, &setUp] {
        const Date today = app_.today();
        auto budget = app_.gBudget->GetMonthBudget(static_cast<std::int16_t>(today.month()),
                                                   static_cast<std::int16_t>(today.year()), true);
        if (!app_.gBudget->ErrDesc().empty()) {
            // The month before has lines that could not be copied: the set-up screen would offer to start over.
            app_.prompt.show("Last month's budget could not be copied into " +
                                 MonthName(static_cast<int>(today.month())) + " " +
                                 std::to_string(static_cast<int>(today.year())) + ": " + app_.gBudget->ErrDesc(),
                             "", PromptButtons::Ok, PromptIcon::Warning);
        } else if (budget->Eof()) {
            setUp = openGenericCat();
        }
    });
    // What recurring items brought due while Pursekin was not running, once this month's budget is there: a
    // returning user is offered the budget first, and what is due when the set-up screen has gone (its budget
    // made, or put off).
    if (setUp) {
        connect(setUp, &QObject::destroyed, this,
                [this] { QTimer::singleShot(0, this, [this] { showDueItemsAtStart(); }); });
    } else {
        showDueItemsAtStart();
    }
    // With no screen open the keys go to the first command, where a screen reader starts too.
    if (mdi_->subWindowList().isEmpty()) {
        mainCommands_.front()->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void Main::runMainCommand(MainCommand command)
{
    QWidget* screen = nullptr;
    switch (command) {
    case MainCommand::AddExpense:
        screen = openExpense();
        break;
    case MainCommand::AddIncome:
        screen = openIncome();
        break;
    case MainCommand::ViewBudget:
        screen = openBudget();
        break;
    case MainCommand::IncomeVsExpenses: {
        if (fChartGrid* chart = openChartGrid()) {
            chart->Graph_Cash_Flow();
            chart->setFocus();
        }
        return;
    }
    }
    if (!screen) {
        return;
    }
    if (QMdiSubWindow* sub = ChildWindows::subWindowOf(screen)) {
        sub->showMaximized();
    }
    // Given as if tabbed to, so that a grid screen hands it on to its add strip's first field (GridScreenKeys.cpp);
    // cleared first, as a screen that already had it would not be told again.
    screen->clearFocus();
    screen->setFocus(Qt::TabFocusReason);
}

bool Main::eventFilter(QObject* watched, QEvent* event)
{
    if (keepsCommandKey(watched, event)) {
        return true;
    }
    if (watched == leftSideBar_ && event->type() == QEvent::Resize) {
        // The recent-activity box always reaches down to the bottom of the panel.
        const QRect box = rtbRecent_->geometry();
        rtbRecent_->resize(box.width(), std::max(0, leftSideBar_->height() - box.top()));
    } else if (watched == rtbRecent_ && event->type() == QEvent::FocusIn) {
        // The box is for reading only; the focus goes on to the first command instead.
        mainCommands_.front()->setFocus(Qt::OtherFocusReason);
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto* button = qobject_cast<QPushButton*>(watched); button && mainCommands_.contains(button)) {
            QFont font = button->font();
            font.setBold(event->type() == QEvent::FocusIn);
            button->setFont(font);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Main::undoLastChange()
{
    if (const Done undone = app_.changes->undo(); !undone) {
        app_.prompt.show(undone.message(), "", PromptButtons::Ok, PromptIcon::Warning);
    }
    updateUndoActions();
}

void Main::redoLastChange()
{
    if (const Done redone = app_.changes->redo(); !redone) {
        app_.prompt.show(redone.message(), "", PromptButtons::Ok, PromptIcon::Warning);
    }
    updateUndoActions();
}

void Main::updateUndoActions()
{
    if (!undo_ || !redo_) {
        return;
    }
    // "Undo Add Expense “Lunch” 12.50", with U underlined; an ampersand in a description stays one.
    const auto caption = [](const QString& verb, const std::optional<std::string>& text) {
        return text ? "&" + verb +
                          QString::fromStdString(text->substr(static_cast<std::size_t>(verb.size()))).replace('&', "&&")
                    : "&" + verb;
    };
    const std::optional<std::string> undoText = app_.changes->undoText();
    const std::optional<std::string> redoText = app_.changes->redoText();
    undo_->setText(caption("Undo", undoText));
    undo_->setEnabled(undoText.has_value());
    redo_->setText(caption("Redo", redoText));
    redo_->setEnabled(redoText.has_value());
}

} // namespace pursekin
