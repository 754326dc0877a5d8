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
#include "shell/Main.h"
#include "shell/Ui.h"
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

namespace {

/// What marks an overspent figure besides its colour, so that it shows in print and to a screen reader too.
const QString OverMark = QStringLiteral(" !");

QString money(const MoneyTotal& total)
{
    return qs(total.format(2));
}

QString remainingText(const CellFigures& cell)
{
    return money(cell.remaining()) + (cell.overspent() ? OverMark : QString());
}

QString monthTitle(int month)
{
    return month == 0 ? QStringLiteral("Year") : qs(MonthName(month));
}

} // namespace

YearModel::YearModel(QObject* parent) : QAbstractTableModel(parent) {}

void YearModel::setFigures(YearFigures figures, Show show)
{
    beginResetModel();
    figures_ = std::move(figures);
    show_ = show;
    endResetModel();
}

const CategoryYear* YearModel::rowAt(int row) const
{
    return row >= 0 && row < static_cast<int>(figures_.rows.size()) ? &figures_.rows[static_cast<std::size_t>(row)]
                                                                    : nullptr;
}

const CellFigures* YearModel::cellAt(int row, int column) const
{
    if (row < 0 || row > static_cast<int>(figures_.rows.size()) || column < 1 || column > YearColumn) {
        return nullptr;
    }
    const CategoryYear* category = rowAt(row);
    if (column == YearColumn) {
        return category ? &category->year : &figures_.total;
    }
    const auto m = static_cast<std::size_t>(column - 1);
    return category ? &category->months[m] : &figures_.totals[m];
}

QString YearModel::cellText(int row, int column) const
{
    if (column == 0) {
        const CategoryYear* category = rowAt(row);
        if (!category) {
            return QStringLiteral("Total");
        }
        return qs(category->name) + (category->carry ? QStringLiteral(" (carries)") : QString());
    }
    const CellFigures* cell = cellAt(row, column);
    if (!cell) {
        return {};
    }
    const CategoryYear* category = rowAt(row);
    const bool carries = category ? category->carry.has_value()
                                  : std::any_of(figures_.rows.begin(), figures_.rows.end(),
                                                [](const CategoryYear& r) { return r.carry.has_value(); });
    const QString budget = cell->budgeted ? money(cell->budget) : QStringLiteral("-");
    switch (show_) {
    case Show::Budgeted:
        return budget;
    case Show::Spent:
        return money(cell->spent);
    case Show::Remaining:
        return remainingText(*cell);
    case Show::All:
        break;
    }
    QStringList lines = {"B " + budget};
    if (carries) {
        lines << "C " + money(cell->carried) << "A " + money(cell->available());
    }
    lines << "S " + money(cell->spent) << "R " + remainingText(*cell);
    return lines.join('\n');
}

QString YearModel::describe(int row, int column) const
{
    const CategoryYear* category = rowAt(row);
    const QString name = category ? qs(category->name) : QStringLiteral("Total");
    if (column == 0) {
        if (category && category->carry) {
            return name + ", carries over " +
                   (category->carry->overspending ? "unspent money and overspending" : "unspent money") + " since " +
                   qs(MonthName(category->carry->startMonth)) + ' ' + QString::number(category->carry->startYear);
        }
        return name;
    }
    const CellFigures* cell = cellAt(row, column);
    if (!cell) {
        return {};
    }
    QString text = name + ", " + monthTitle(column == YearColumn ? 0 : column) + ' ' + QString::number(figures_.year) +
                   ": budgeted " + (cell->budgeted ? money(cell->budget) : QStringLiteral("nothing"));
    if ((category && category->carry) || !cell->carried.isZero()) {
        text += ", carried " + money(cell->carried) + ", available " + money(cell->available());
    }
    text += ", spent " + money(cell->spent) + ", remaining " + money(cell->remaining());
    if (cell->overspent()) {
        text += ", overspent";
    }
    return text;
}

int YearModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(figures_.rows.size()) + 1;
}

int YearModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : YearColumn + 1;
}

QVariant YearModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    const CellFigures* cell = cellAt(row, column);
    const bool totals = rowAt(row) == nullptr;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::EditRole:
        return cell && cell->budgeted ? money(cell->budget) : QString();
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return describe(row, column);
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignVCenter | (column == 0 ? Qt::AlignLeft : Qt::AlignRight));
    case Qt::ForegroundRole:
        if (cell && cell->overspent() && show_ != Show::Budgeted && show_ != Show::Spent) {
            return QBrush(QColor(200, 0, 0));
        }
        return {};
    case Qt::FontRole: {
        QFont font = font_;
        font.setBold(totals || (cell && cell->overspent() && show_ != Show::Budgeted && show_ != Show::Spent));
        return font;
    }
    case Qt::BackgroundRole:
        return totals || column == YearColumn ? QBrush(QColor(238, 238, 238)) : QVariant();
    default:
        return {};
    }
}

bool YearModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !editBudget) {
        return false;
    }
    if (value.toString() == data(index, Qt::EditRole).toString()) {
        return false; // an edit left as it was changes nothing and makes no step
    }
    return editBudget(rowAt(index.row())->catId, index.column(), value.toString());
}

Qt::ItemFlags YearModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && rowAt(index.row()) && index.column() >= 1 && index.column() <= 12) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant YearModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    if (section == 0) {
        return QStringLiteral("Category");
    }
    return monthTitle(section == YearColumn ? 0 : section);
}

fYear::fYear(Main& main, QWidget* parent)
    : QWidget(parent), main_(main), title_(new QLabel(this)), cYear_(new QComboBox(this)), cShow_(new QComboBox(this)),
      fg_(new QTableView(this)), model_(new YearModel(this)),
      chkCarry_(new QCheckBox("Carry over unspent money", this)),
      chkOverspending_(new QCheckBox("Carry overspending", this)), carryNote_(new QLabel(this)),
      cmdFill_(new QPushButton("Fill to the End of the Year", this)),
      cmdExpenses_(new QPushButton("Show Expenses", this)), cmdPrint_(new QPushButton("Print\u2026", this)),
      cmdSavePdf_(new QPushButton("Save as PDF\u2026", this)), cmdExportCsv_(new QPushButton("Export CSV\u2026", this))
{
    setObjectName("fYear");
    setWindowTitle("Year at a Glance");
    AppContext& app = main_.app();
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
    cShow_->addItems({"Budgeted", "Spent", "Remaining", "All figures"});
    auto* yearLabel = new QLabel("Year:", this);
    yearLabel->setBuddy(cYear_);
    auto* showLabel = new QLabel("Show:", this);
    showLabel->setBuddy(cShow_);

    fg_->setObjectName("fg");
    fg_->setAccessibleName("Year at a Glance");
    fg_->setModel(model_);
    fg_->setFont(settingsFont(qs(app.gFontName), app.gFontSize));
    fg_->setSelectionMode(QAbstractItemView::SingleSelection);
    fg_->setSelectionBehavior(QAbstractItemView::SelectItems);
    fg_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    fg_->setTabKeyNavigation(false);
    fg_->verticalHeader()->hide();
    // Every figure whole: the columns are as wide as their widest text, and the table scrolls instead.
    fg_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fg_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fg_->installEventFilter(this);
    setFocusProxy(fg_);
    model_->setFont(fg_->font());
    model_->editBudget = [this](std::int32_t catId, int month, const QString& text) {
        return saveBudget(catId, month, text);
    };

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
    fillKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(fillKey, &QShortcut::activated, this, &fYear::fillToEndOfYear);
    cmdExpenses_->setObjectName("cmdExpenses");
    cmdExpenses_->setToolTip("The current cell's expenses (Return or double-click on a cell)");
    cmdPrint_->setObjectName("cmdPrint");
    cmdSavePdf_->setObjectName("cmdSavePdf");
    cmdExportCsv_->setObjectName("cmdExportCsv");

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
    for (QWidget* w : std::initializer_list<QWidget*>{cYear_, cShow_, fg_, chkCarry_, chkOverspending_, cmdFill_,
                                                      cmdExpenses_, cmdPrint_, cmdSavePdf_, cmdExportCsv_}) {
        w->setFont(settingsFont(qs(app.gFontName), app.gFontSize));
    }
    setTabOrder(cYear_, cShow_);
    setTabOrder(cShow_, fg_);
    setTabOrder(fg_, chkCarry_);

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

    connect(cYear_, &QComboBox::currentIndexChanged, this, [this] { fill(); });
    connect(cShow_, &QComboBox::currentIndexChanged, this, [this] { fill(); });
    connect(fg_, &QTableView::doubleClicked, this, [this] { openExpenses(); });
    connect(fg_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { currentChanged(); });
    connect(chkCarry_, &QCheckBox::clicked, this,
            [this](bool on) { setCarry(on, on && chkOverspending_->isChecked()); });
    connect(chkOverspending_, &QCheckBox::clicked, this, [this](bool on) { setCarry(true, on); });
    connect(cmdFill_, &QPushButton::clicked, this, &fYear::fillToEndOfYear);
    connect(cmdExpenses_, &QPushButton::clicked, this, &fYear::openExpenses);
    connect(cmdPrint_, &QPushButton::clicked, this, &fYear::print);
    connect(cmdSavePdf_, &QPushButton::clicked, this, &fYear::savePdf);
    connect(cmdExportCsv_, &QPushButton::clicked, this, &fYear::exportCsv);

    // Every change, from any window, shows here once the action that made it has finished.
    changes_ = app.changes.get();
    changeToken_ = changes_->subscribe([this] {
        if (refreshQueued_) {
            return;
        }
        refreshQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshQueued_ = false;
                fill();
            },
            Qt::QueuedConnection);
    });
    fill();
    layout->activate(); // the least size in place before the window around it is made
}

fYear::~fYear()
{
    changes_->unsubscribe(changeToken_);
}

QSize fYear::sizeHint() const
{
    return {twipsToPixels(14000), twipsToPixels(8000)};
}

int fYear::year() const
{
    return cYear_->currentData().isValid() ? cYear_->currentData().toInt() : main_.app().today().year();
}

QString fYear::titleText() const
{
    return "Year at a Glance " + QString::number(year());
}

void fYear::showYear(int y)
{
    int index = cYear_->findData(y);
    if (index < 0) {
        cYear_->addItem(QString::number(y), y);
        index = cYear_->count() - 1;
    }
    cYear_->setCurrentIndex(index);
    fill();
}

void fYear::fill()
{
    if (filling_) {
        return;
    }
    filling_ = true;
    const QModelIndex current = fg_->currentIndex();
    const CategoryYear* row = model_->rowAt(current.row());
    const std::int32_t catId = row ? row->catId : 0;
    const int column = current.isValid() ? current.column() : -1;
    const int currentRow = current.row();
    title_->setText(titleText());
    model_->setFigures(yearFigures(main_.app(), year()), static_cast<YearModel::Show>(cShow_->currentIndex()));
    filling_ = false;
    // However small the window, two whole rows show (the tallest: every figure, in bold), and the rest scrolls.
    int tallest = 0;
    for (int r = 0; r < std::min(model_->rowCount(), 2); ++r) {
        tallest = std::max(tallest, static_cast<const QAbstractItemView*>(fg_)->sizeHintForRow(r));
    }
    fg_->setMinimumHeight(fg_->horizontalHeader()->sizeHint().height() + 2 * tallest + 2 * fg_->frameWidth() +
                          fg_->horizontalScrollBar()->sizeHint().height());
    // The cell that was current stays current: the same category (or the totals) and month.
    if (column >= 0) {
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
    currentChanged();
}

void fYear::selectCell(std::int32_t catId, int month)
{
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
    chkOverspending_->setEnabled(row != nullptr && row->carry.has_value());
    chkCarry_->setChecked(row && row->carry);
    chkOverspending_->setChecked(row && row->carry && row->carry->overspending);
    cmdFill_->setEnabled(row && current.column() >= 1 && current.column() <= 12);
    cmdExpenses_->setEnabled(row && current.column() >= 1);
    if (!row) {
        carryNote_->setText(QString());
    } else if (row->carry) {
        carryNote_->setText(qs(row->name) + " carries over since " + qs(MonthName(row->carry->startMonth)) + ' ' +
                            QString::number(row->carry->startYear) + '.');
    } else {
        carryNote_->setText(qs(row->name) + " does not carry over.");
    }
}

bool fYear::saveBudget(std::int32_t catId, int month, const QString& text)
{
    AppContext& app = main_.app();
    const std::optional<Money> amount = passes(app, checkBudgetAmount(amountOf(text)));
    if (!amount) {
        return false;
    }
    std::string error;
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
    if (!row || current.column() < 1 || current.column() > 12) {
        return;
    }
    std::string error;
    if (!pursekin::fillToEndOfYear(main_.app(), row->catId, year(), current.column(), error)) {
        main_.app().prompt.show(error, "", PromptButtons::Ok, PromptIcon::Information);
    }
}

void fYear::setCarry(bool carries, bool overspending)
{
    const CategoryYear* row = model_->rowAt(fg_->currentIndex().row());
    if (!row) {
        return;
    }
    AppContext& app = main_.app();
    std::optional<CarryOver> carry;
    if (carries) {
        // Carrying starts in the month it is switched on; switching overspending on or off keeps that month.
        carry = row->carry ? *row->carry : CarryOver{app.today().year(), static_cast<int>(app.today().month()), false};
        carry->overspending = overspending;
    }
    std::string error;
    if (!writeCarryOver(app, row->catId, row->name, carry, error)) {
        app.prompt.show(error, "", PromptButtons::Ok, PromptIcon::Warning);
    }
    fill();
}

void fYear::openExpenses()
{
    const QModelIndex current = fg_->currentIndex();
    const CategoryYear* row = model_->rowAt(current.row());
    if (!row || current.column() < 1) {
        return;
    }
    const int month = current.column() == YearModel::YearColumn ? 0 : current.column();
    AppContext& app = main_.app();
    RecordSet::Ptr expenses =
        app.gExpense->GetMonthExpense(static_cast<std::int16_t>(month), static_cast<std::int16_t>(year()));
    auto* list = new QTableWidget;
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->setObjectName("fYearExpenses");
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
    if (QMdiSubWindow* sub = main_.addChild(list)) {
        sub->resize(twipsToPixels(7000), twipsToPixels(5000));
    }
    list->setFocus();
    if (list->rowCount() > 0) {
        list->setCurrentCell(0, 0);
    }
}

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
    const AppContext& app = main_.app();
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
        int lines = 1;
        for (int c = 0; c < columns; ++c) {
            const QString text =
                row < 0 ? model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() : model_->cellText(row, c);
            lines = std::max(lines, static_cast<int>(text.count('\n')) + 1);
        }
        const double height = painter.fontMetrics().height() * (lines + 0.4);
        if (y + height > page.bottom()) {
            device.newPage();
            y = page.top();
        }
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(left(c), y, width(c), height);
            painter.drawRect(cell);
            const QString text =
                row < 0 ? model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() : model_->cellText(row, c);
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
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(title_->text());
    if (!main_.dialogs().setUpPrinter(printer, this)) {
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        main_.app().prompt.show("The year could not be printed.", "", PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    draw(painter, printer);
}

void fYear::savePdf()
{
    exportPdf(main_, this, pdfFileName(title_->text()), title_->text(), [this](QPdfWriter& pdf) {
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        QPainter painter(&pdf);
        draw(painter, pdf);
    });
}

void fYear::exportCsv()
{
    AppContext& app = main_.app();
    const std::optional<QString> target =
        main_.dialogs().chooseExportFile("year-" + QString::number(year()) + ".csv", this);
    if (!target) {
        return;
    }
    std::string error;
    if (!writeFileAtomically(app.files, us(*target), yearFiguresCsv(model_->figures()), error)) {
        app.prompt.show("The year could not be exported: " + error, "", PromptButtons::Ok, PromptIcon::Warning);
    }
}

} // namespace pursekin
