// SPDX-License-Identifier: MIT
#include "reports/fYear.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cExpense.h"
#include "change/ChangePath.h"
#include "common/Calendar.h"
#include "export/CsvExport.h"
#include "reports/PdfExport.h"
#include "screens/TransactionChecks.h"
#include "shell/Dialogs.h"
#include "shell/RefreshAfterChanges.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"
#include "storage/FileOps.h"
#include "storage/RecordSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace pursekin {

// Builds the children and the grid, lays them out, lists the years, and connects the controls. It
// then subscribes to budget changes and fills the table once. fillYears runs before the
// connections, so selecting the current year does not fill a half-built window.
fYear::fYear(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), title_(new QLabel(this)), cYear_(new QComboBox(this)),
      cShow_(new QComboBox(this)), fg_(new QTableView(this)), model_(new YearModel(this)),
      chkCarry_(new QCheckBox("Carry over unspent money", this)),
      chkOverspending_(new QCheckBox("Carry overspending", this)), carryNote_(new QLabel(this)),
      cmdFill_(new QPushButton("Fill to the End of the Year", this)),
      cmdExpenses_(new QPushButton("Show Expenses", this)), cmdPrint_(new QPushButton("Print\u2026", this)),
      cmdSavePdf_(new QPushButton("Save as PDF\u2026", this)), cmdExportCsv_(new QPushButton("Export CSV\u2026", this))
{
    setObjectName("fYear");
    setWindowTitle("Year at a Glance");
    AppContext& app = workspace_.app();
    // The settings keep colours as BGR values; colorFromBgr turns them into QColor.
    const QColor mainColor = colorFromBgr(app.gMainColor);
    const QColor fontColor = colorFromBgr(app.gFontColor);
    setColors(this, mainColor, fontColor);

    title_->setObjectName("Title");
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setFont(settingsFont(qs(app.gFontName), 16));
    cYear_->setObjectName("cYear");
    cYear_->setAccessibleName("Year");
    cShow_->setObjectName("cShow");
    cShow_->setAccessibleName("Figures shown");
    // The order must match YearModel::Show, because fill casts cShow_'s current index straight to
    // that enum.
    cShow_->addItems({"Budgeted", "Spent", "Remaining", "All figures"});
    auto* yearLabel = new QLabel("Year:", this);
    yearLabel->setBuddy(cYear_);
    auto* showLabel = new QLabel("Show:", this);
    showLabel->setBuddy(cShow_);

    setUpGrid();

    chkCarry_->setObjectName("chkCarry");
    chkCarry_->setAccessibleName("Carry over unspent money for the current category");
    chkOverspending_->setObjectName("chkOverspending");
    chkOverspending_->setAccessibleName("Carry overspending too for the current category");
    carryNote_->setObjectName("CarryNote");
    carryNote_->setWordWrap(true);
    cmdFill_->setObjectName("cmdFill");
    cmdFill_->setToolTip("Copy the current cell's budgeted amount into the later months of the year that have a "
                         "budget (Ctrl+Shift+F)");
    // The key belongs to this window only: a button's own shortcut would answer anywhere in the main window.
    auto* fillKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    fillKey->setObjectName("fillKey");
    // Active only while focus is inside this window or its children.
    fillKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(fillKey, &QShortcut::activated, this, &fYear::fillToEndOfYear);
    cmdExpenses_->setObjectName("cmdExpenses");
    cmdExpenses_->setToolTip("The current cell's expenses (Return or double-click on a cell)");
    cmdPrint_->setObjectName("cmdPrint");
    cmdSavePdf_->setObjectName("cmdSavePdf");
    cmdExportCsv_->setObjectName("cmdExportCsv");

    QLayout* layout = layOut(yearLabel, showLabel);
    fillYears();

    // Changing either the year or the figures shown rebuilds the whole model.
    connect(cYear_, &QComboBox::currentIndexChanged, this, [this] { fill(); });
    connect(cShow_, &QComboBox::currentIndexChanged, this, [this] { fill(); });
    connect(fg_, &QTableView::doubleClicked, this, [this] { openExpenses(); });
    connect(fg_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { currentChanged(); });
    // Unchecking carry-over also clears overspending. Checking it again restores overspending as
    // its box shows.
    connect(chkCarry_, &QCheckBox::clicked, this,
            [this](bool on) { setCarry(on, on && chkOverspending_->isChecked()); });
    // Checking overspending always turns carry-over on as well.
    connect(chkOverspending_, &QCheckBox::clicked, this, [this](bool on) { setCarry(true, on); });
    connect(cmdFill_, &QPushButton::clicked, this, &fYear::fillToEndOfYear);
    connect(cmdExpenses_, &QPushButton::clicked, this, &fYear::openExpenses);
    connect(cmdPrint_, &QPushButton::clicked, this, &fYear::print);
    connect(cmdSavePdf_, &QPushButton::clicked, this, &fYear::savePdf);
    connect(cmdExportCsv_, &QPushButton::clicked, this, &fYear::exportCsv);

    // Every change, from any window, shows here once the action that made it has finished.
    changes_ = refreshAfterChanges(*this, *app.changes, [this] { fill(); });
    fill();
    layout->activate(); // the least size in place before the window around it is made
}

void fYear::setUpGrid()
{
    const AppContext& app = workspace_.app();
    fg_->setObjectName("fg");
    fg_->setAccessibleName("Year at a Glance");
    fg_->setModel(model_);
    fg_->setFont(settingsFont(qs(app.gFontName), app.gFontSize));
    fg_->setSelectionMode(QAbstractItemView::SingleSelection);
    fg_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts with the edit key or by typing, not by double-click, which opens the expenses
    // instead.
    fg_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next control instead of moving between cells.
    fg_->setTabKeyNavigation(false);
    fg_->verticalHeader()->hide();
    // Every figure whole: the columns are as wide as their widest text, and the table scrolls instead.
    fg_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fg_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Lets eventFilter see Return and Enter pressed on the grid itself.
    fg_->installEventFilter(this);
    // Focus given to the window goes to the grid.
    setFocusProxy(fg_);
    model_->setFont(fg_->font());
    // The model calls this when a cell edit is committed. Its result is saveBudget's: false when
    // the amount is refused or could not be stored.
    model_->editBudget = [this](std::int32_t catId, int month, const QString& text) {
        return saveBudget(catId, month, text);
    };
}

QLayout* fYear::layOut(QLabel* yearLabel, QLabel* showLabel)
{
    const AppContext& app = workspace_.app();
    auto* choices = new QHBoxLayout;
    choices->addWidget(yearLabel);
    choices->addWidget(cYear_);
    choices->addSpacing(twipsToPixels(240));
    choices->addWidget(showLabel);
    choices->addWidget(cShow_);
    choices->addStretch();
    auto* carry = new QHBoxLayout;
    carry->addWidget(chkCarry_);
    carry->addWidget(chkOverspending_);
    carry->addWidget(carryNote_, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmdFill_, cmdExpenses_, cmdPrint_, cmdSavePdf_, cmdExportCsv_}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addLayout(choices);
    layout->addWidget(fg_, 1);
    layout->addLayout(carry);
    layout->addLayout(buttons);
    // A child window is not held to its layout's least size by itself: smaller, the rows would run into each
    // other. The table is what scrolls.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // Every control takes the settings font and size; the title keeps the 16-point font it was
    // given in the constructor.
    for (QWidget* w : std::initializer_list<QWidget*>{cYear_, cShow_, fg_, chkCarry_, chkOverspending_, cmdFill_,
                                                      cmdExpenses_, cmdPrint_, cmdSavePdf_, cmdExportCsv_}) {
        w->setFont(settingsFont(qs(app.gFontName), app.gFontSize));
    }
    // Tab runs from the year to the figures shown, to the grid, then to the carry-over box.
    setTabOrder(cYear_, cShow_);
    setTabOrder(cShow_, fg_);
    setTabOrder(fg_, chkCarry_);
    return layout;
}

void fYear::fillYears()
{
    AppContext& app = workspace_.app();
    // The years with a budget, and this year.
    std::set<int> years = {app.today().year()};
    RecordSet::Ptr budgeted = app.gBudget->GetAllYearRecordSet();
    for (budgeted->MoveFirst(); !budgeted->Eof(); budgeted->MoveNext()) {
        years.insert(static_cast<int>(budgeted->GetInt("Year")));
    }
    for (const int y : years) {
        cYear_->addItem(QString::number(y), y);
    }
    cYear_->setCurrentIndex(cYear_->findData(app.today().year()));
}

QSize fYear::sizeHint() const
{
    return {twipsToPixels(14000), twipsToPixels(8000)};
}

int fYear::year() const
{
    // Falls back to today's year when the box has no current item or that item has no data.
    return cYear_->currentData().isValid() ? cYear_->currentData().toInt() : workspace_.app().today().year();
}

QString fYear::titleText() const
{
    return "Year at a Glance " + QString::number(year());
}

void fYear::showYear(int y)
{
    // A year not yet listed is appended at the end, so after this the list may not be in order.
    int index = cYear_->findData(y);
    if (index < 0) {
        cYear_->addItem(QString::number(y), y);
        index = cYear_->count() - 1;
    }
    cYear_->setCurrentIndex(index);
    // Called directly as well, because setCurrentIndex emits no change when that year is already
    // selected.
    fill();
}

void fYear::fill()
{
    // A call arriving while setFigures runs returns at once; filling_ is cleared right after the
    // model is replaced.
    if (filling_) {
        return;
    }
    filling_ = true;
    // The current cell is noted before the model is replaced. catId is 0 on a row without a
    // category.
    const QModelIndex current = fg_->currentIndex();
    const CategoryYear* row = model_->rowAt(current.row());
    const std::int32_t catId = row ? row->catId : 0;
    const int column = current.isValid() ? current.column() : -1;
    const int currentRow = current.row();
    title_->setText(titleText());
    // The figures are computed again from the application data for the selected year each time.
    model_->setFigures(yearFigures(workspace_.app(), year()), static_cast<YearModel::Show>(cShow_->currentIndex()));
    filling_ = false;
    // However small the window, two whole rows show (the tallest: every figure, in bold), and the rest scrolls.
    int tallest = 0;
    // Only the first two rows, at most, are measured, and the taller one is counted twice.
    for (int r = 0; r < std::min(model_->rowCount(), 2); ++r) {
        tallest = std::max(tallest, static_cast<const QAbstractItemView*>(fg_)->sizeHintForRow(r));
    }
    // Minimum height is the header, two of the tallest rows, the frame on both sides and the
    // horizontal scroll bar.
    fg_->setMinimumHeight(fg_->horizontalHeader()->sizeHint().height() + 2 * tallest + 2 * fg_->frameWidth() +
                          fg_->horizontalScrollBar()->sizeHint().height());
    // The cell that was current stays current: the same category (or the totals) and month.
    if (column >= 0) {
        // A row without a category keeps its row number, clamped to the new last row: row 5 in a
        // 4-row table becomes row 3. A category is searched for in every row but the last; if it
        // is gone, target stays -1 and no cell is set.
        int target = catId == 0 ? std::min(currentRow, model_->rowCount() - 1) : -1;
        for (int r = 0; catId != 0 && r + 1 < model_->rowCount(); ++r) {
            if (model_->rowAt(r)->catId == catId) {
                target = r;
            }
        }
        if (target >= 0) {
            fg_->setCurrentIndex(model_->index(target, column));
        }
    }
    // Always run, because the row under the current cell may have changed even when the cell
    // itself did not.
    currentChanged();
}

void fYear::selectCell(std::int32_t catId, int month)
{
    // The last row is skipped, as in fill. Month 0 selects the year column; months 1 to 12 are
    // their own column numbers.
    for (int r = 0; r + 1 < model_->rowCount(); ++r) {
        if (model_->rowAt(r)->catId == catId) {
            fg_->setCurrentIndex(model_->index(r, month == 0 ? YearModel::YearColumn : month));
            return;
        }
    }
}

void fYear::currentChanged()
{
    const QModelIndex current = fg_->currentIndex();
    const CategoryYear* row = model_->rowAt(current.row());
    chkCarry_->setEnabled(row != nullptr);
    // Overspending can be switched only while the category carries over now.
    chkOverspending_->setEnabled(row != nullptr && row->carriesNow());
    chkCarry_->setChecked(row && row->carriesNow());
    chkOverspending_->setChecked(row && row->carry && row->carry->overspendingNow());
    // Filling works on the month columns 1 to 12 only. Expenses open from any column from 1 on,
    // the year column included.
    cmdFill_->setEnabled(row && current.column() >= 1 && current.column() <= 12);
    cmdExpenses_->setEnabled(row && current.column() >= 1);
    if (!row) {
        carryNote_->setText(QString());
    } else if (row->carriesNow()) {
        // since counts months as year × 12 + month − 1, the same count setCarry uses. For example,
        // 24293 gives 24293 % 12 + 1 = 6, which is June, and 24293 / 12 = 2024.
        const int since = row->carry->carriesSince();
        carryNote_->setText(qs(row->name) + " carries over since " + qs(MonthName(since % 12 + 1)) + ' ' +
                            QString::number(since / 12) + '.');
    } else {
        carryNote_->setText(qs(row->name) + " does not carry over.");
    }
}

bool fYear::saveBudget(std::int32_t catId, int month, const QString& text)
{
    AppContext& app = workspace_.app();
    // amountOf reads the typed text and checkBudgetAmount checks it. An empty result means the
    // amount was refused, and nothing is stored.
    const std::optional<Money> amount = passes(app, checkBudgetAmount(amountOf(text)));
    if (!amount) {
        return false;
    }
    std::string error;
    // A storage failure is shown as critical, and the edit is refused.
    if (!setMonthBudget(app, catId, year(), month, *amount, error)) {
        app.prompt.show(error, "", PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    return true;
}

void fYear::fillToEndOfYear()
{
    const QModelIndex current = fg_->currentIndex();
    const CategoryYear* row = model_->rowAt(current.row());
    // Checked again here because the Ctrl+Shift+F key reaches this slot even while cmdFill_ is
    // disabled.
    if (!row || current.column() < 1 || current.column() > 12) {
        return;
    }
    // A failed fill is reported as information, not as a warning.
    if (const Done filled = pursekin::fillToEndOfYear(workspace_.app(), row->catId, year(), current.column());
        !filled) {
        workspace_.app().prompt.show(filled.message(), "", PromptButtons::Ok, PromptIcon::Information);
    }
}

void fYear::setCarry(bool carries, bool overspending)
{
    const CategoryYear* row = model_->rowAt(fg_->currentIndex().row());
    if (!row) {
        return;
    }
    AppContext& app = workspace_.app();
    // A switch applies from this month on: earlier months keep what they carried.
    const int now = app.today().year() * 12 + static_cast<int>(app.today().month()) - 1;
    // A category with no carry-over setting yet starts from a default CarryOver.
    const std::optional<CarryOver> carry = row->carry ? row->carry->switchedAt(now, carries, overspending)
                                                      : CarryOver().switchedAt(now, carries, overspending);
    if (const Done written = writeCarryOver(app, row->catId, row->name, carry); !written) {
        app.prompt.show(written.message(), "", PromptButtons::Ok, PromptIcon::Warning);
    }
    // Fills again so that the boxes and the note show what was written, whether or not writing
    // succeeded.
    fill();
}

void fYear::openExpenses()
{
    const QModelIndex current = fg_->currentIndex();
    const CategoryYear* row = model_->rowAt(current.row());
    if (!row || current.column() < 1) {
        return;
    }
    // The year column maps to month 0, which is also passed on as month 0 to the expense query.
    const int month = current.column() == YearModel::YearColumn ? 0 : current.column();
    AppContext& app = workspace_.app();
    // All expenses of the period are loaded and sorted by date. The loop below keeps only those of
    // the current row's category.
    RecordSet::Ptr expenses =
        app.gExpense->GetMonthExpense(static_cast<std::int16_t>(month), static_cast<std::int16_t>(year()));
    // The list has no parent. WA_DeleteOnClose deletes it when its window closes, and the
    // workspace shows it as a child window.
    auto* list = new QTableWidget;
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->setObjectName("fYearExpenses");
    // For the year column the period is just the year: "Expenses: Food, 2024".
    const QString period = (month == 0 ? QString() : qs(MonthName(month)) + ' ') + QString::number(year());
    list->setWindowTitle("Expenses: " + qs(row->name) + ", " + period);
    list->setAccessibleName(list->windowTitle());
    list->setColumnCount(3);
    list->setHorizontalHeaderLabels({"Date", "Description", "Amount"});
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setFont(settingsFont(qs(app.gFontName), app.gFontSize));
    expenses->SetSort("TrxDate");
    for (expenses->MoveFirst(); !expenses->Eof(); expenses->MoveNext()) {
        if (expenses->GetInt("CatID") != row->catId) {
            continue;
        }
        const int r = list->rowCount();
        list->insertRow(r);
        list->setItem(r, 0, new QTableWidgetItem(qs(expenses->GetDate("TrxDate").format())));
        list->setItem(r, 1, new QTableWidgetItem(qs(expenses->GetText("TrxDesc"))));
        auto* amount = new QTableWidgetItem(qs(expenses->GetMoney("TrxAmt").format(2)));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list->setItem(r, 2, amount);
    }
    // addChild may return null; the list is then left at its own size.
    if (QMdiSubWindow* sub = workspace_.addChild(list)) {
        sub->resize(twipsToPixels(7000), twipsToPixels(5000));
    }
    list->setFocus();
    if (list->rowCount() > 0) {
        list->setCurrentCell(0, 0);
    }
}

// Only key presses on the grid itself are taken, not those on a cell's editor. Return or Enter
// with no modifier opens the expenses and is consumed; any other key goes on as usual.
bool fYear::eventFilter(QObject* watched, QEvent* event)
{
    // Return in a cell's editor saves the edit; one the editor leaves unused reaches the table too, and opens
    // nothing.
    if (watched == fg_ && event->type() == QEvent::KeyPress && QApplication::focusWidget() == fg_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            openExpenses();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fYear::draw(QPainter& painter, QPagedPaintDevice& device) const
{
    const AppContext& app = workspace_.app();
    // The page rectangle is in device units, so every size below scales with the printer's or the
    // PDF's resolution.
    const QRectF page(0, 0, device.width(), device.height());
    painter.setPen(Qt::black);
    painter.setFont(settingsFont(qs(app.gFontName), 14, true));
    const QRectF titleRect(page.left(), page.top(), page.width(), painter.fontMetrics().height() * 1.5);
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, title_->text());
    double y = titleRect.bottom();
    QFont plain = settingsFont(qs(app.gFontName), 7);
    painter.setFont(plain);
    const double pad = painter.fontMetrics().averageCharWidth() * 0.5;
    const int columns = model_->columnCount();
    // The category column takes two shares, every other column one.
    const double share = page.width() / (columns + 1);
    const auto left = [&](int c) { return page.left() + (c == 0 ? 0 : share * (c + 1)); };
    const auto width = [&](int c) { return c == 0 ? 2 * share : share; };
    const auto drawRow = [&](int row) {
        // Row −1 is the header. A row is as tall as its cell with the most lines, plus 0.4 of a
        // line of padding.
        int lines = 1;
        for (int c = 0; c < columns; ++c) {
            const QString text =
                row < 0 ? model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() : model_->cellText(row, c);
            lines = std::max(lines, static_cast<int>(text.count('\n')) + 1);
        }
        const double height = painter.fontMetrics().height() * (lines + 0.4);
        // A row that would pass the page bottom starts a new page at the top; the header is drawn
        // only on the first page.
        if (y + height > page.bottom()) {
            device.newPage();
            y = page.top();
        }
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(left(c), y, width(c), height);
            painter.drawRect(cell);
            const QString text =
                row < 0 ? model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() : model_->cellText(row, c);
            // Header text is centred, category names sit left and figures sit right.
            const Qt::Alignment along = row < 0 ? Qt::AlignHCenter : c == 0 ? Qt::AlignLeft : Qt::AlignRight;
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), along | Qt::AlignVCenter, text);
        }
        y += height;
    };
    QFont bold = plain;
    bold.setBold(true);
    painter.setFont(bold);
    drawRow(-1);
    painter.setFont(plain);
    for (int r = 0; r < model_->rowCount(); ++r) {
        // Rows without a category, the totals, are drawn in bold.
        painter.setFont(model_->rowAt(r) ? plain : bold);
        drawRow(r);
    }
    painter.setFont(plain);
    painter.drawText(
        QRectF(page.left(), y, page.width(), painter.fontMetrics().height() * 2), Qt::AlignLeft | Qt::AlignVCenter,
        "\u201c!\u201d marks an overspent figure. B budgeted, C carried, A available, S spent, R remaining.");
}

void fYear::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Landscape is set before the dialog, so it is what the dialog offers first.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(title_->text());
    if (!workspace_.dialogs().setUpPrinter(printer, this)) {
        return;
    }
    QPainter painter;
    // A printer that cannot be painted on is reported. The painter ends the job when it goes out
    // of scope after draw.
    if (!painter.begin(&printer)) {
        workspace_.app().prompt.show("The year could not be printed.", "", PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    draw(painter, printer);
}

void fYear::savePdf()
{
    exportPdf(workspace_, this, pdfFileName(title_->text()), title_->text(), [this](QPdfWriter& pdf) {
        // The page is set up before the painter begins on the writer, so the first page already
        // has this layout.
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        QPainter painter(&pdf);
        draw(painter, pdf);
    });
}

void fYear::exportCsv()
{
    AppContext& app = workspace_.app();
    // The file name offered is "year-2024.csv" for 2024.
    const std::optional<QString> target =
        workspace_.dialogs().chooseExportFile("year-" + QString::number(year()) + ".csv", this);
    if (!target) {
        return;
    }
    std::string error;
    // The file is built from the figures the model holds now and written atomically through
    // app.files; a failure is shown with its error text.
    if (!writeFileAtomically(app.files, us(*target), yearFiguresCsv(model_->figures()), error)) {
        app.prompt.show("The year could not be exported: " + error, "", PromptButtons::Ok, PromptIcon::Warning);
    }
}

} // namespace pursekin
