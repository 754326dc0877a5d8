// SPDX-License-Identifier: MIT
#include "screens/fGenericCat.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "common/Calendar.h"
#include "common/Text.h"
#include "screens/TransactionChecks.h"
#include "screens/fBudget.h"
#include "shell/RefreshAfterChanges.h"
#include "shell/Ui.h"
#include "widgets/RtfReader.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace pursekin {

namespace {

// Shown in the explanatory box when the RTF file cannot be loaded; the box then takes the screen's
// font, since plain text carries none of its own.
const char* const FallbackText =
    "Set up your budget. Tick the categories you spend money on every month and enter the amount you plan to spend "
    "on each. Press Create Budget when you are done; you can add, change and remove categories later on the budget "
    "screen.";

// Also the height of each check box, so the rows touch: row i starts at 2880 + i × 255 twips, and
// the fifteenth row (i = 14) starts at 6450.
constexpr int RowHeight = 255; // twips between two rows of check boxes

} // namespace

// Built once, on the first call. Each name's position is its row's index, which is stored as the
// "Index" property of both the row's check box and its amount box, so reordering the list reorders
// the rows.
const std::vector<QString>& fGenericCat::offeredCategories()
{
    static const std::vector<QString> categories{"Cable",
                                                 "Car Payment",
                                                 "Clothing",
                                                 "Electric",
                                                 "Entertainment",
                                                 "Food",
                                                 "Gas/Vehicle Maintenance",
                                                 "Health Insurance",
                                                 "Internet",
                                                 "Miscellaneous",
                                                 "Mortgage",
                                                 "Phone",
                                                 "Rent",
                                                 "Trash",
                                                 "Water"};
    return categories;
}

fGenericCat::fGenericCat(AppContext& app, std::function<QWidget*()> openBudget, QWidget* parent)
    : QWidget(parent), app_(app), openBudget_(std::move(openBudget)), RTB(new QTextEdit(this)), Shape(new QFrame(this)),
      Label1(new QLabel("Category", this)), label2(new QLabel("Amount", this)), Line1(new QFrame(this)),
      Add(new QPushButton("Create Budget", this))
{
    setObjectName("fGenericCat");
    setWindowTitle("Set up Budget");
    // The settings hold colours in BGR order; they are converted once here and reused for every
    // control below.
    const QColor mainColor = colorFromBgr(app.gMainColor);
    const QColor fontColor = colorFromBgr(app.gFontColor);
    const QFont font = settingsFont(qs(app.gFontName), app.gFontSize);

    Shape->setObjectName("Shape");
    Shape->setFrameShape(QFrame::NoFrame);
    RTB->setObjectName("RTB");
    RTB->setAccessibleName("About setting up a budget");
    RTB->setReadOnly(true);
    RTB->setFrameShape(QFrame::NoFrame);
    // The text box sits 120 twips in from the screen's top-left corner. The headings at 2520 twips
    // and the rows from 2880 twips lie below its bottom edge at 2415.
    placeAtTwips(RTB, 120, 120, 5655, 2295);
    Label1->setObjectName("Label1");
    label2->setObjectName("label2");
    label2->setAlignment(Qt::AlignCenter);
    placeAtTwips(Label1, 720, 2520, 2775, 240);
    placeAtTwips(label2, 3720, 2520, 1215, 240);
    Line1->setObjectName("Line1");
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Add->setObjectName("Add");

    // 1. Headings in the banner's colours.
    for (QLabel* label : {Label1, label2}) {
        label->setFont(font);
        setColors(label, mainColor, fontColor);
    }
    // 2. The explanatory text, in the text colour on the main colour.
    const QString file = QString::fromStdU16String(app.path("\\Text\\Customize.rtf").u16string());
    // When the file is missing or unreadable, the fallback text is shown instead.
    if (!loadRtfFile(*RTB->document(), file)) {
        RTB->setFont(font);
        RTB->setPlainText(FallbackText);
    }
    // Merging a foreground colour over the whole document overrides any colours the RTF file set,
    // so the text reads on the banner colour; the file's fonts and sizes stay.
    QTextCursor all(RTB->document());
    all.select(QTextCursor::Document);
    QTextCharFormat colour;
    colour.setForeground(fontColor);
    all.mergeCharFormat(colour);
    // The palette colours the box's background, which a character format does not reach.
    QPalette textPalette = RTB->palette();
    textPalette.setColor(QPalette::Base, mainColor);
    textPalette.setColor(QPalette::Text, fontColor);
    RTB->setPalette(textPalette);
    RTB->moveCursor(QTextCursor::Start);
    // 3. The banner behind the text.
    setColors(Shape, mainColor, mainColor);
    // Shape is created after RTB and would otherwise draw over it; lowering it puts the banner
    // beneath the text and the headings.
    Shape->lower();

    // 4. One row per offered category, each 255 twips below the one before.
    loaded_ = false;
    const std::vector<QString>& categories = offeredCategories();
    for (std::size_t i = 0; i < categories.size(); ++i) {
        // For example, row 3 ("Electric") starts at 2880 + 3 × 255 = 3645 twips.
        const double top = 2880 + static_cast<double>(i) * RowHeight;
        auto* box = new QCheckBox(categories[i], this);
        box->setObjectName("CatDesc");
        box->setProperty("Index", static_cast<int>(i));
        box->setFont(font);
        setColors(box, mainColor, fontColor);
        QPalette boxPalette = box->palette();
        boxPalette.setColor(QPalette::Button, mainColor);
        boxPalette.setColor(QPalette::ButtonText, fontColor);
        box->setPalette(boxPalette);
        placeAtTwips(box, 720, top, 2775, RowHeight);
        auto* amount = new QLineEdit(this);
        amount->setObjectName("Amount");
        amount->setProperty("Index", static_cast<int>(i));
        amount->setAccessibleName("Amount for " + categories[i]);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setFont(font);
        // Stays disabled until its box is ticked; categoryToggled enables it.
        amount->setEnabled(false);
        placeAtTwips(amount, 3720, top, 1215, 285);
        // The screen sees each amount box's FocusOut, so that an amount is checked and reformatted
        // when the user leaves it.
        amount->installEventFilter(this);
        // i is captured by value, so each box reports its own row.
        connect(box, &QCheckBox::toggled, this, [this, i](bool ticked) { categoryToggled(i, ticked); });
        CatDesc.push_back(box);
        Amount.push_back(amount);
    }

    // 5. A month that already has lines shows them; the screen then only informs. A returning user whose last
    // budget is older than last month is offered to start from it.
    showMonth(true);

    // 6.
    setColors(this, mainColor, fontColor);
    // From here on, a tick by the user enables its amount box and moves the focus to it.
    loaded_ = true;
    connect(Add, &QPushButton::clicked, this, &fGenericCat::createBudget);
    // Sizing needs every row placed and the copy button created or dropped, which showMonth has
    // just decided.
    arrange();
    // A budget changed anywhere (a line added on the budget screen, an Undo) shows here once the action that changed
    // it has finished.
    changes_ = refreshAfterChanges(*this, *app.changes, [this] { monthChanged(); });
}

void fGenericCat::showMonth(bool copyForward)
{
    const Date today = app_.today();
    const auto month = static_cast<std::int16_t>(today.month());
    const auto year = static_cast<std::int16_t>(today.year());
    // The month's line of each offered category, as the amount it shows.
    std::vector<std::optional<QString>> budgeted(CatDesc.size());
    // The record set is walked from its first line to its end.
    RecordSet::Ptr lines = app_.gBudget->GetMonthBudget(month, year, copyForward);
    for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
        // A line whose category is not among the offered ones is ignored. When two lines name the
        // same category, the later line's amount is shown.
        const std::string category = lines->GetText("CatDesc");
        for (std::size_t i = 0; i < CatDesc.size(); ++i) {
            // The category table's own rule for "the same category".
            if (equalNoCase(us(CatDesc[i]->text()), category)) {
                budgeted[i] = qs(lines->GetMoney("Amount").toText());
                break;
            }
        }
    }
    // True only when at least one offered category has a line. A month whose lines are all of
    // other categories counts as empty here.
    const bool informs =
        std::any_of(budgeted.begin(), budgeted.end(), [](const auto& line) { return line.has_value(); });
    // Ticked by the screen, not by the user: no amount box takes the focus. The ticks and amounts the user is
    // choosing stay, unless they were the lines the month had until now.
    const bool wasLoaded = std::exchange(loaded_, false);
    // "Update" means the rows still show the month's earlier lines. If those lines are gone, for
    // example after an Undo, every row is cleared, because budgeted then holds nothing.
    if (informs || Add->text() == "Update") {
        for (std::size_t i = 0; i < CatDesc.size(); ++i) {
            CatDesc[i]->setChecked(budgeted[i].has_value());
            Amount[i]->setText(budgeted[i].value_or(QString()));
            Amount[i]->setEnabled(budgeted[i].has_value());
        }
    }
    loaded_ = wasLoaded;
    // createBudget reads this text: under "Update" the button does nothing.
    Add->setText(informs ? "Update" : "Create Budget");

    std::optional<std::pair<std::int16_t, std::int16_t>> latest;
    if (!informs) {
        // Only a month with no offered lines is offered an earlier budget.
        latest = app_.gBudget->LatestBudgetedMonthBefore(month, year);
    }
    // With nothing to offer, the focus goes back to the screen itself and the button is removed.
    // Deleting a null pointer does nothing.
    if (!latest) {
        setFocusProxy(nullptr);
        delete CopyLatest;
        CopyLatest = nullptr;
        return;
    }
    // Kept for copyLatest, which copies from this month.
    std::tie(latestMonth_, latestYear_) = *latest;
    // Created only on the first offer; later calls only rename it.
    if (CopyLatest == nullptr) {
        CopyLatest = new QPushButton(this);
        CopyLatest->setObjectName("CopyLatest");
        CopyLatest->setToolTip("Copy every category and amount of your latest budget into this month");
        connect(CopyLatest, &QPushButton::clicked, this, &fGenericCat::copyLatest);
        // The user's own budget is the likeliest start: the offer takes the focus, and Tab reaches it first.
        setFocusProxy(CopyLatest);
        // Places the offer between the widget that came before the first check box and the first
        // check box.
        setTabOrder(CatDesc.front()->previousInFocusChain(), CopyLatest);
        setTabOrder(CopyLatest, CatDesc.front());
        // A child created after its parent is shown stays hidden until it is shown itself. During
        // construction the screen is not yet visible, so the button appears with it.
        if (isVisible()) {
            CopyLatest->show(); // made after the screen was shown
        }
    }
    // The label is rebuilt on each call, since a change elsewhere can move the latest budgeted
    // month.
    CopyLatest->setText("Start from the Budget of " + qs(MonthName(latestMonth_)) + " " + QString::number(latestYear_));
}

void fGenericCat::monthChanged()
{
    // Only shown: a refresh never copies the month before into this one, which would be a change of its own.
    showMonth(false);
    arrange();
    // The MDI frame is resized to the new fixed size, for example after the copy button appears or
    // goes.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->adjustSize();
    }
}

void fGenericCat::arrange()
{
    // All sizes follow the last row. The width is the text box's width plus 400 twips, which is
    // about 6055 twips at its placed size.
    const int lastBottom = CatDesc.back()->y() + CatDesc.back()->height();
    const int width = RTB->width() + twipsToPixels(400);
    const int height = lastBottom + twipsToPixels(900);
    Shape->setGeometry(0, 0, width, RTB->height() + twipsToPixels(200));
    // The rule sits at 2760 twips, between the headings (2520 to 2760) and the first row at 2880.
    Line1->setGeometry(0, twipsToPixels(2760), width, 1);
    QPalette linePalette = Line1->palette();
    linePalette.setColor(QPalette::WindowText, colorFromBgr(app_.gFontColor));
    Line1->setPalette(linePalette);
    const int buttonWidth = twipsToPixels(1800);
    // The Add button is 1800 twips wide, centred 120 twips below the last row, and at least 375
    // twips tall or its own size hint.
    Add->setGeometry((width - buttonWidth) / 2, lastBottom + twipsToPixels(120), buttonWidth,
                     std::max(Add->sizeHint().height(), twipsToPixels(375)));
    int bottom = Add->y() + Add->height() + twipsToPixels(120);
    if (CopyLatest != nullptr) {
        // The copy button is at least as wide as Add and grows with its text, up to the screen's
        // width less 120 twips on each side.
        const int copyWidth =
            std::min(width - twipsToPixels(240), std::max(buttonWidth, CopyLatest->sizeHint().width()));
        CopyLatest->setGeometry((width - copyWidth) / 2, bottom, copyWidth,
                                std::max(CopyLatest->sizeHint().height(), twipsToPixels(375)));
        bottom = CopyLatest->y() + CopyLatest->height() + twipsToPixels(120);
    }
    // A fixed border: the screen keeps the size its rows need.
    setFixedSize(width, std::max(height, bottom));
}

void fGenericCat::categoryToggled(std::size_t i, bool ticked)
{
    if (!loaded_) {
        return;
    }
    QLineEdit* amount = Amount[i];
    // Unticking clears the amount, so createBudget never reads the amount of an unticked row, and
    // a later tick starts empty.
    if (ticked) {
        amount->setEnabled(true);
        amount->setFocus(Qt::OtherFocusReason);
    } else {
        amount->clear();
        amount->setEnabled(false);
    }
}

void fGenericCat::amountLeft(std::size_t i)
{
    QLineEdit* amount = Amount[i];
    // An empty amount is left for createBudget's checks to judge.
    if (amount->text().trimmed().isEmpty()) {
        return;
    }
    // A readable amount is rewritten in Money's two-decimal form. An unreadable one stays as typed
    // after the warning, and createBudget refuses it later.
    if (const std::optional<Money> value = amountOf(amount->text())) {
        amount->setText(qs(value->format(2)));
    } else {
        app_.prompt.show("Amount must contain only numbers and decimal places", "", PromptButtons::Ok,
                         PromptIcon::Warning);
    }
}

void fGenericCat::createBudget()
{
    // Under "Update" the month already has lines, and the button does nothing.
    if (Add->text() != "Create Budget") {
        return;
    }
    AppContext& app = app_;
    // Shows the message, then returns the focus to the offending row's amount box.
    const auto refuse = [&](std::size_t i, const QString& text) {
        app.prompt.show(us(text), "Error", PromptButtons::Ok, PromptIcon::Critical);
        Amount[i]->setFocus(Qt::OtherFocusReason);
    };
    bool anyTicked = false;
    for (std::size_t i = 0; i < CatDesc.size(); ++i) {
        if (!CatDesc[i]->isChecked()) {
            continue;
        }
        anyTicked = true;
        const QString text = Amount[i]->text();
        // Checked with the category, whether an amount was typed, and the parsed amount. The first
        // refused ticked row stops everything, and nothing is written.
        if (const Result<Money> line =
                checkSetUpLine(us(CatDesc[i]->text()), !text.trimmed().isEmpty(), amountOf(text));
            !line) {
            refuse(i, qs(line.message()));
            return;
        }
    }
    // With no ticks, the user must confirm; a Yes goes on with an empty list of lines.
    if (!anyTicked && app.prompt.show("You have not yet selected any categories, are you sure you'd like to continue?",
                                      "Warning", PromptButtons::YesNo, PromptIcon::Warning) != PromptAnswer::Yes) {
        return;
    }

    // Lines are built in row order, from ticked rows only.
    std::vector<cBudget::NewLine> lines;
    for (std::size_t i = 0; i < CatDesc.size(); ++i) {
        if (CatDesc[i]->isChecked()) {
            lines.push_back({us(CatDesc[i]->text()), *amountOf(Amount[i]->text())});
        }
    }
    const Date today = app.today();
    cBudget& budget = *app.gBudget;
    // Writes all lines for the current month in one call; on failure, ErrDesc gives the reason
    // shown.
    if (!budget.AddMonthLines(static_cast<std::int16_t>(today.month()), static_cast<std::int16_t>(today.year()),
                              lines)) {
        // Nothing was budgeted: the screen stays open with what the user chose, to try again.
        app.prompt.show(budget.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Critical);
        return;
    }

    closeAndOpenBudget();
}

void fGenericCat::copyLatest()
{
    AppContext& app = app_;
    const Date today = app.today();
    cBudget& budget = *app.gBudget;
    // Copies the month named on the offer's button into the current month.
    if (!budget.CopyMonth(latestMonth_, latestYear_, static_cast<std::int16_t>(today.month()),
                          static_cast<std::int16_t>(today.year()))) {
        app.prompt.show(budget.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    closeAndOpenBudget();
}

void fGenericCat::closeAndOpenBudget()
{
    // Inside an MDI area, the frame is closed rather than the widget alone, so no empty frame
    // remains.
    if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
    } else {
        close();
    }
    // As if tabbed to, so that the budget screen hands the focus on to its add strip's first field: the keys and
    // a screen reader go on from there.
    if (QWidget* budget = openBudget_()) {
        // The focus is cleared first, so that setFocus delivers a fresh focus-in even when the
        // budget screen already had the focus. No focus is set when openBudget_ returns null.
        budget->clearFocus();
        budget->setFocus(Qt::TabFocusReason);
    }
}

bool fGenericCat::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Losing the focus to a message box or a popup is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Without this check, a warning from amountLeft would take the focus, and that FocusOut
        // would check the same box again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (std::size_t i = 0; i < Amount.size(); ++i) {
                if (watched == Amount[i]) {
                    amountLeft(i);
                }
            }
        }
    } else if (event->type() == QEvent::WindowStateChange && watched == parentWidget()) {
        auto* sub = static_cast<QWidget*>(watched);
        if (sub->isMaximized()) {
            sub->showNormal();
        }
    }
    // Events are only watched, never swallowed.
    return QWidget::eventFilter(watched, event);
}

void fGenericCat::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The frame set-up below runs only once, at the first show, when the MDI frame already exists
    // as the parent.
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // These flags leave out the maximise button; the event filter catches any other way of
        // maximising.
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        sub->installEventFilter(this);
        if (sub->isMaximized()) {
            sub->showNormal();
        }
        // Fits the frame to the fixed size that arrange set.
        sub->adjustSize();
    }
}

} // namespace pursekin
