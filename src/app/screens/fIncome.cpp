// SPDX-License-Identifier: MIT
#include "screens/fIncome.h"

#include "budget/AppContext.h"
#include "budget/cIncome.h"
#include "screens/TransactionChecks.h"
#include "shell/Main.h"
#include "shell/Ui.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

namespace pursekin {

namespace {

enum Column
{
    ColDate = 1,
    ColDescription = 2,
    ColAmount = 3,
};

const QString Placeholder = QStringLiteral("[Enter Income Description]");

QLineEdit* textBox(QWidget* parent, const QString& name, const QString& accessibleName, bool rightAligned)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    if (rightAligned) {
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return box;
}

} // namespace

fIncome::fIncome(Main& main, QWidget* parent) : GridScreen(main, "IncomeTitle", parent)
{
    setObjectName("fIncome");
    setWindowTitle("Income");

    QFrame* strip = frame2();
    NewTrxDate = textBox(strip, "NewTrxDate", "New income date", true);
    NewTrxDate->setToolTip("Date the income you are entering was received");
    NewTrxDesc = textBox(strip, "NewTrxDesc", "New income description", false);
    NewTrxDesc->setToolTip("Description of the income you are entering");
    NewTrxAmt = textBox(strip, "NewTrxAmt", "New income amount", true);
    NewTrxAmt->setToolTip("Cash amount of the income you are entering");
    Add = new QPushButton("Add", strip);
    Add->setObjectName("Add");

    TrxDate = textBox(this, "TrxDate", "Date", true);
    TrxDesc = textBox(this, "TrxDesc", "Description", false);
    TrxAmt = textBox(this, "TrxAmt", "Amount", true);

    connect(Add, &QPushButton::clicked, this, &fIncome::addIncome);
    connect(NewTrxAmt, &QLineEdit::returnPressed, this, &fIncome::addIncome);
    for (QWidget* widget : std::initializer_list<QWidget*>{NewTrxDate, NewTrxDesc, NewTrxAmt, Add}) {
        endEditOnFocus(widget);
    }

    // The screen works on the table as it is on disk.
    app().gIncome = std::make_unique<cIncome>(app());
    loadScreen();
}

ColumnSpecs fIncome::defineColumns() const
{
    return {
        {"IncID", "ID", 0, "Number"},
        {"Date", "IncDate", 0.25, "Date"},
        {"Description", "IncDesc", 0.5, "String"},
        {"Amount", "IncAmt", 0.25, "Money"},
        {},
    };
}

RecordSet::Ptr fIncome::periodRecords()
{
    return app().gIncome->GetMonthIncome(viewMonth(), viewYear());
}

QString fIncome::titleText() const
{
    return periodTitle("Income for ", {viewMonth(), viewYear()});
}

std::vector<GridScreen::OverlayControl> fIncome::overlayControls() const
{
    return {{ColDate, TrxDate}, {ColDescription, TrxDesc}, {ColAmount, TrxAmt}};
}

void fIncome::afterRows()
{
    main().ShowRecentActivity();
}

bool fIncome::ValidateIncome(const QString& date, const QString& description, const QString& amount,
                             std::optional<std::int32_t> id)
{
    const std::optional<TransactionFields> fields = checkTransactionFields(app(), "Income", date, description, amount);
    if (!fields || !confirmFutureDate(app(), fields->date)) {
        return false;
    }
    if (id) {
        cIncome& income = *app().gIncome;
        if (income.Load(*id) && !confirmMonthChange(app(), "Income", income.IncDate(), fields->date)) {
            return false;
        }
    }
    return true;
}

void fIncome::addIncome()
{
    if (!ValidateIncome(NewTrxDate->text(), NewTrxDesc->text(), NewTrxAmt->text())) {
        return;
    }
    cIncome& income = *app().gIncome;
    income.AddNew();
    income.setIncDate(*dateOf(NewTrxDate->text()));
    income.setIncAmt(*amountOf(NewTrxAmt->text()));
    income.setIncDesc(us(NewTrxDesc->text()));
    if (income.Save()) {
        resetAddStrip();
        fillGrid();
    } else {
        const QString why = qs(income.ErrDesc().empty() ? income.table().errorText() : income.ErrDesc());
        reloadTable();
        ask("Changes not saved: " + why, {}, PromptButtons::Ok, PromptIcon::Critical);
    }
}

void fIncome::reloadTable()
{
    // What is in memory must not differ from the file: a later save would write the failed change unasked.
    app().gIncome = std::make_unique<cIncome>(app());
}

bool fIncome::editChanged(int)
{
    cIncome& income = *app().gIncome;
    if (!income.Load(editId())) {
        return false; // the income is gone: there is nothing to save it to
    }
    const std::optional<Date> date = dateOf(TrxDate->text());
    const std::optional<Money> amount = amountOf(TrxAmt->text());
    return !date || !amount || *date != income.IncDate() || income.IncDesc() != us(TrxDesc->text()) ||
           *amount != income.IncAmt();
}

QString fIncome::editDescription(int) const
{
    return TrxDesc->text();
}

bool fIncome::saveEdit(int)
{
    if (!ValidateIncome(TrxDate->text(), TrxDesc->text(), TrxAmt->text(), editId())) {
        return false;
    }
    cIncome& income = *app().gIncome;
    if (!income.Load(editId())) {
        return true;
    }
    income.setIncDate(*dateOf(TrxDate->text()));
    income.setIncDesc(us(TrxDesc->text()));
    income.setIncAmt(*amountOf(TrxAmt->text()));
    if (!income.Save()) {
        const QString why = qs(income.ErrDesc().empty() ? income.table().errorText() : income.ErrDesc());
        reloadTable();
        ask(why, {}, PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    return true;
}

void fIncome::deleteRow(int row)
{
    if (ask("Are you sure you would like to delete the Income for " + cellText(row, ColDescription), "Delete Income",
            PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    cIncome& income = *app().gIncome;
    income.Delete(rowId(row));
    if (!income.Save()) {
        // Said aloud: the row would vanish from the grid yet stay in the file.
        const QString why = qs(income.table().errorText());
        reloadTable();
        ask(why, {}, PromptButtons::Ok, PromptIcon::Critical);
    }
    fillGrid();
}

void fIncome::resetAddStrip()
{
    NewTrxAmt->clear();
    NewTrxDate->setText(qs(app().today().format()));
    for (QWidget* widget : std::initializer_list<QWidget*>{NewTrxDate, NewTrxAmt, NewTrxDesc}) {
        widget->setEnabled(true);
    }
    NewTrxDesc->setText(Placeholder);
}

void fIncome::styleAddStrip()
{
    frame2()->move(frame2()->x(), shape()->y() + shape()->height());
    setColors(frame2(), mainColor(), fontColor());
    const QFont font = settingsFont();
    for (QWidget* widget : std::initializer_list<QWidget*>{NewTrxAmt, NewTrxDesc, NewTrxDate}) {
        widget->setFont(font);
    }
    NewTrxAmt->clear();
    NewTrxDesc->setText(Placeholder);
}

void fIncome::periodChanged()
{
    resetAddStrip();
}

void fIncome::loaded()
{
    styleAddStrip();
    resetAddStrip();
}

bool fIncome::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = GridScreen::eventFilter(watched, event);
    if (watched == NewTrxDesc && event->type() == QEvent::FocusIn && NewTrxDesc->text() == Placeholder) {
        NewTrxDesc->clear();
    }
    return handled;
}

void fIncome::resizeEvent(QResizeEvent* event)
{
    // Only the user's resizes: those of a hidden screen are its child window being maximised on opening, or set
    // aside and maximised again while another child window is the active one.
    if (isVisible()) {
        styleAddStrip();
    }
    GridScreen::resizeEvent(event);
}

void fIncome::showEvent(QShowEvent* event)
{
    GridScreen::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (QMdiSubWindow* sub = subWindow()) {
            sub->showMaximized();
        }
    }
}

void fIncome::arrangeControls()
{
    const auto tw = [](double twips) { return twipsToPixels(twips); };
    QTableWidget* fg = grid();
    const int gridWidth = std::max(0, width() - tw(400));
    const int left = tw(200);

    // The add strip: the heading labels along its top, the new-income fields under them.
    QFont labelFont = settingsFont();
    labelFont.setBold(true);
    labelFont.setUnderline(true);
    const int controlsTop = QFontMetrics(labelFont).height() + tw(40) + tw(20);
    const int controlHeight = NewTrxAmt->sizeHint().height();
    frame2()->setGeometry(left, shape()->y() + shape()->height(), gridWidth, controlsTop + controlHeight);

    const int gridTop = frame2()->y() + frame2()->height();
    int gridHeight = fg->height();
    if (height() > gridTop + tw(800)) {
        gridHeight = height() - gridTop - tw(800);
    }
    fg->setGeometry(left, gridTop, gridWidth, gridHeight);
    setMinimumHeight(gridTop + tw(1000));
    sizeColumns();

    const std::pair<QLineEdit*, int> fields[] = {
        {NewTrxDate, ColDate}, {NewTrxDesc, ColDescription}, {NewTrxAmt, ColAmount}};
    for (const auto& [field, column] : fields) {
        field->setGeometry(columnLeft(column), controlsTop, std::max(0, columnWidth(column) - tw(10)), controlHeight);
    }
    const int addLeft = columnLeft(deleteColumn());
    Add->setGeometry(addLeft, controlsTop, gridWidth - addLeft > 0 ? gridWidth - addLeft : Add->width(), controlHeight);

    // Laid over its row again; a hidden screen is only being set aside or brought back, which must not lose what
    // was typed into the overlay.
    const QStringList typed{TrxDate->text(), TrxDesc->text(), TrxAmt->text()};
    layOverlay();
    if (!isVisible()) {
        TrxDate->setText(typed[0]);
        TrxDesc->setText(typed[1]);
        TrxAmt->setText(typed[2]);
    }
    layoutBannerAndLabels();
}

} // namespace pursekin
