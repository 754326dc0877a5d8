// SPDX-License-Identifier: MIT
#include "screens/fFind.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "find/FindExport.h"
#include "screens/GridTable.h"
#include "screens/TransactionChecks.h"
#include "screens/fExpense.h"
#include "screens/fIncome.h"
#include "shell/Dialogs.h"
#include "shell/Main.h"
#include "shell/Ui.h"
#include "storage/FileOps.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <vector>

namespace pursekin {

namespace {

enum Column
{
    ColDate,
    ColKind,
    ColCategory,
    ColDescription,
    ColAmount,
    ColumnCount
};

/// The sort choices of the "Sort by" list, each a column and a direction, in the list's order.
struct SortChoice
{
    const char* caption;
    Column column;
    Qt::SortOrder order;
};
constexpr SortChoice SortChoices[] = {
    {"Date, newest first", ColDate, Qt::DescendingOrder},
    {"Date, oldest first", ColDate, Qt::AscendingOrder},
    {"Kind, expenses first", ColKind, Qt::AscendingOrder},
    {"Kind, income first", ColKind, Qt::DescendingOrder},
    {"Category, A to Z", ColCategory, Qt::AscendingOrder},
    {"Category, Z to A", ColCategory, Qt::DescendingOrder},
    {"Description, A to Z", ColDescription, Qt::AscendingOrder},
    {"Description, Z to A", ColDescription, Qt::DescendingOrder},
    {"Amount, smallest first", ColAmount, Qt::AscendingOrder},
    {"Amount, largest first", ColAmount, Qt::DescendingOrder},
};

constexpr int OtherDates = 5;

/// What the Find window keeps across its openings: the index, alive (and subscribed to the change path) as long as
/// the main window, whose child it is, and the window while it is open.
class FindHolder : public QObject
{
public:
    explicit FindHolder(Main& main) : QObject(&main), index(main.app()) { setObjectName(Name); }
    static constexpr const char* Name = "findIndexHolder";
    FindIndex index;
    QPointer<fFind> window;
};

/// Shows the month of `date` on a grid screen (else its year as a whole, when the month is not listed) with the row
/// of record `id` current and the focus on the grid. False when the record is not on display.
bool showRecord(GridScreen& screen, Date date, std::int32_t id)
{
    if (!screen.closeEdit()) {
        return false;
    }
    const auto year = static_cast<std::int16_t>(date.year());
    const auto month = static_cast<std::int16_t>(date.month());
    if (screen.viewYear() != year || screen.viewMonth() != month) {
        QComboBox* periods = screen.monthYear();
        int chosen = -1;
        for (int i = 0; i < periods->count(); ++i) {
            const std::optional<MonthYear> entry = parseMonthYearEntry(us(periods->itemText(i)));
            if (entry && entry->year == year && (entry->month == month || (chosen < 0 && entry->month == 0))) {
                chosen = i;
            }
        }
        if (chosen < 0) {
            return false;
        }
        // As the user's choice in the list: the screen takes the period and fills its grid.
        periods->setCurrentIndex(chosen);
        emit periods->activated(chosen);
    }
    GridTable* grid = screen.grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->cellText(row, 0).toInt() == id) {
            grid->setCurrentCell(row, grid->firstVisibleColumn());
            grid->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace

/// The results as the grid shows them: one row per hit, formatted when a view asks for it, so that a million
/// results cost what is on screen.
class FindModel : public QAbstractTableModel
{
public:
    FindModel(fFind& owner, FindIndex& index, QObject* parent)
        : QAbstractTableModel(parent), owner_(owner), index_(index)
    {
    }

    void setResults(FindResults results, CategoryDescriptions names)
    {
        beginResetModel();
        results_ = std::move(results);
        names_ = std::move(names);
        // The search gives the newest first, which is the date's own descending order.
        if (column_ != ColDate || order_ != Qt::DescendingOrder) {
            sortHits();
        }
        endResetModel();
    }
    const FindResults& results() const { return results_; }
    std::uint32_t hit(int row) const { return results_.hits[static_cast<std::size_t>(row)]; }
    int rowOf(TableKind table, std::int32_t id) const
    {
        for (std::size_t i = 0; i < results_.hits.size(); ++i) {
            if (index_.id(results_.hits[i]) == id && index_.table(results_.hits[i]) == table) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QString categoryName(std::uint32_t h) const
    {
        return index_.table(h) == TableKind::Expense ? qs(describeCategory(names_, index_.category(h))) : QString();
    }
    QString text(std::uint32_t h, int column) const
    {
        switch (column) {
        case ColDate:
            return qs(index_.date(h).format());
        case ColKind:
            return index_.table(h) == TableKind::Expense ? "Expense" : "Income";
        case ColCategory:
            return categoryName(h);
        case ColDescription:
            return qs(index_.description(h));
        case ColAmount:
            return qs(index_.amount(h).format());
        default:
            return {};
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(results_.hits.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount()) {
            return {};
        }
        const std::uint32_t h = hit(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text(h, index.column());
        case Qt::ToolTipRole:
            return index.column() == ColDescription ? QVariant(text(h, ColDescription)) : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == ColAmount ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const captions[] = {"Date", "Kind", "Category", "Description", "Amount"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount) {
            return QString(captions[section]);
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        const bool editable = index.isValid() && index.column() != ColKind &&
                              (index.column() != ColCategory || index_.table(hit(index.row())) == TableKind::Expense);
        return editable ? f | Qt::ItemIsEditable : f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || value.toString() == text(hit(index.row()), index.column())) {
            return false;
        }
        // Saved once the editor has closed: a question asked from in here would take the focus from an editor that
        // is still being committed. The grid shows the change when the change path announces it.
        QMetaObject::invokeMethod(
            &owner_,
            [owner = &owner_, h = hit(index.row()), column = index.column(), text = value.toString()] {
                owner->saveField(h, column, text);
            },
            Qt::QueuedConnection);
        return true;
    }
    void sort(int column, Qt::SortOrder order) override
    {
        column_ = column;
        order_ = order;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<std::uint32_t> held;
        for (const QModelIndex& i : before) {
            held.push_back(hit(i.row()));
        }
        sortHits();
        QModelIndexList after;
        for (int k = 0; k < before.size(); ++k) {
            const auto at = std::find(results_.hits.begin(), results_.hits.end(), held[static_cast<std::size_t>(k)]);
            after << createIndex(static_cast<int>(at - results_.hits.begin()), before[k].column());
        }
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    void sortHits()
    {
        index_.sort(results_.hits, static_cast<FindColumn>(column_), order_ == Qt::AscendingOrder,
                    [this](std::int32_t cat) { return describeCategory(names_, cat); });
    }

    fFind& owner_;
    FindIndex& index_;
    FindResults results_;
    CategoryDescriptions names_;
    int column_ = ColDate;
    Qt::SortOrder order_ = Qt::DescendingOrder;
};

namespace {

QLabel* buddyLabel(const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* box(const char* name, const QString& accessibleName, const QString& placeholder)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    edit->setPlaceholderText(placeholder);
    edit->setClearButtonEnabled(true);
    return edit;
}

QComboBox* list(const char* name, const QString& accessibleName, const QStringList& entries)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setAccessibleName(accessibleName);
    combo->addItems(entries);
    return combo;
}

} // namespace

fFind::fFind(Main& main, FindIndex& index, QWidget* parent)
    : QWidget(parent), main_(main), app_(main.app()), index_(index),
      find_(box("txtFind", "Find descriptions containing", "Words of the description")),
      kind_(list("cboKind", "Kind", {"Expenses and income", "Expenses", "Income"})),
      category_(list("cboCategory", "Category", {"All categories"})),
      dates_(
          list("cboDates", "Dates", {"All time", "This month", "Last month", "This year", "Last year", "Other dates"})),
      dateFrom_(box("txtDateFrom", "Dates from", "MM/DD/YYYY")), dateTo_(box("txtDateTo", "Dates to", "MM/DD/YYYY")),
      amountFrom_(box("txtAmount", "Amount, or the least amount", "12.50")),
      amountTo_(box("txtAmountTo", "Greatest amount", "")), sort_(new QComboBox), grid_(new QTableView),
      model_(new FindModel(*this, index, this)), summary_(new QLabel), open_(new QPushButton("&Open in Month")),
      delete_(new QPushButton("&Delete")), export_(new QPushButton("E&xport\u2026"))
{
    setObjectName("fFind");
    setWindowTitle("Find");
    sort_->setObjectName("cboSort");
    sort_->setAccessibleName("Sort by");
    for (const SortChoice& choice : SortChoices) {
        sort_->addItem(choice.caption);
    }
    dates_->setToolTip("Quick choices fill the dates below; typing dates makes them the other dates");
    amountFrom_->setToolTip("An amount alone finds that amount; with a greatest amount, every amount between");

    grid_->setObjectName("grdFind");
    grid_->setAccessibleName("Results");
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    // One Tab stop, as the entry screens' grids: the arrow keys move within it.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setSectionResizeMode(ColDescription, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSortIndicator(ColDate, Qt::DescendingOrder);
    grid_->setSortingEnabled(true);
    grid_->installEventFilter(this);

    summary_->setObjectName("lblFindSummary");
    summary_->setAccessibleName("Nothing found");
    open_->setObjectName("cmdOpen");
    open_->setToolTip("Open the result's month with its row chosen (Return)");
    delete_->setObjectName("cmdDelete");
    delete_->setToolTip("Delete the result (Delete)");
    export_->setObjectName("cmdExport");
    export_->setToolTip("Write the results to a CSV file");

    auto* filters = new QGridLayout;
    filters->addWidget(buddyLabel("&Find:", find_), 0, 0);
    filters->addWidget(find_, 0, 1, 1, 5);
    filters->addWidget(buddyLabel("&Kind:", kind_), 1, 0);
    filters->addWidget(kind_, 1, 1);
    filters->addWidget(buddyLabel("&Category:", category_), 1, 2);
    filters->addWidget(category_, 1, 3, 1, 3);
    filters->addWidget(buddyLabel("Da&tes:", dates_), 2, 0);
    filters->addWidget(dates_, 2, 1);
    filters->addWidget(buddyLabel("fro&m", dateFrom_), 2, 2);
    filters->addWidget(dateFrom_, 2, 3);
    filters->addWidget(buddyLabel("unti&l", dateTo_), 2, 4);
    filters->addWidget(dateTo_, 2, 5);
    filters->addWidget(buddyLabel("&Amount:", amountFrom_), 3, 0);
    filters->addWidget(amountFrom_, 3, 1);
    filters->addWidget(buddyLabel("to (&greatest)", amountTo_), 3, 2);
    filters->addWidget(amountTo_, 3, 3);
    filters->addWidget(buddyLabel("&Sort by:", sort_), 3, 4);
    filters->addWidget(sort_, 3, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    buttons->addWidget(open_);
    buttons->addWidget(delete_);
    buttons->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    QWidget* tabOrder[] = {find_,     kind_, category_, dates_, dateFrom_, dateTo_, amountFrom_,
                           amountTo_, sort_, grid_,     open_,  delete_,   export_};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    setFocusProxy(find_);
    resize(860, 520);

    connect(find_, &QLineEdit::textChanged, this, &fFind::search);
    for (QLineEdit* amount : {amountFrom_, amountTo_}) {
        connect(amount, &QLineEdit::textChanged, this, &fFind::search);
    }
    for (QLineEdit* date : {dateFrom_, dateTo_}) {
        connect(date, &QLineEdit::textChanged, this, [this] {
            if (!fillingDates_) {
                dates_->setCurrentIndex(OtherDates);
            }
            search();
        });
    }
    connect(kind_, &QComboBox::currentIndexChanged, this, &fFind::search);
    connect(category_, &QComboBox::currentIndexChanged, this, &fFind::search);
    connect(dates_, &QComboBox::currentIndexChanged, this, &fFind::quickRangeChosen);
    connect(sort_, &QComboBox::currentIndexChanged, this, &fFind::sortChosen);
    connect(grid_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                for (int i = 0; i < static_cast<int>(std::size(SortChoices)); ++i) {
                    if (SortChoices[i].column == column && SortChoices[i].order == order) {
                        const QSignalBlocker quiet(sort_);
                        sort_->setCurrentIndex(i);
                    }
                }
            });
    connect(open_, &QPushButton::clicked, this, &fFind::openCurrent);
    connect(delete_, &QPushButton::clicked, this, &fFind::deleteCurrent);
    connect(export_, &QPushButton::clicked, this, &fFind::exportResults);
    // Every change, made here or anywhere else, shows here once the action that made it has finished.
    changeToken_ = app_.changes->subscribe([this] {
        if (refreshQueued_) {
            return;
        }
        refreshQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshQueued_ = false;
                fillCategories();
                search();
            },
            Qt::QueuedConnection);
    });
    fillCategories();
    search();
}

fFind::~fFind()
{
    app_.changes->unsubscribe(changeToken_);
}

void fFind::fillCategories()
{
    const std::int32_t chosen = category_->currentData().isValid() ? category_->currentData().toInt() : 0;
    const CategoryDescriptions names = app_.gCategory->DescriptionsById();
    std::vector<std::pair<QString, std::int32_t>> sorted;
    for (const auto& [id, name] : names) {
        sorted.emplace_back(qs(name), id);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    const QSignalBlocker quiet(category_);
    category_->clear();
    category_->addItem("All categories");
    for (const auto& [name, id] : sorted) {
        category_->addItem(name, id);
        if (id == chosen) {
            category_->setCurrentIndex(category_->count() - 1);
        }
    }
}

void fFind::quickRangeChosen(int index)
{
    if (index < 0 || index >= OtherDates) {
        return;
    }
    const DateRange range = quickRange(static_cast<QuickRange>(index), app_.today());
    {
        fillingDates_ = true;
        dateFrom_->setText(range.from ? qs(range.from->format()) : QString());
        dateTo_->setText(range.to ? qs(range.to->format()) : QString());
        fillingDates_ = false;
    }
    search();
}

std::optional<FindQuery> fFind::query(QString& problem) const
{
    FindQuery q;
    q.text = us(find_->text());
    q.kind = static_cast<FindKind>(std::max(0, kind_->currentIndex()));
    if (category_->currentData().isValid()) {
        q.category = category_->currentData().toInt();
    }
    for (const auto& [edit, date] : {std::pair{dateFrom_, &q.dates.from}, std::pair{dateTo_, &q.dates.to}}) {
        if (!edit->text().trimmed().isEmpty()) {
            *date = dateOf(edit->text());
            if (!*date) {
                problem = "\u201C" + edit->text().trimmed() + "\u201D is not a date: type it as MM/DD/YYYY.";
                return std::nullopt;
            }
        }
    }
    if (!readAmountFilter(us(amountFrom_->text()), us(amountTo_->text()), q)) {
        problem = "The amount does not read as an amount: type it as 12.50.";
        return std::nullopt;
    }
    return q;
}

void fFind::search()
{
    std::optional<std::pair<TableKind, std::int32_t>> current;
    if (const QModelIndex at = grid_->currentIndex(); at.isValid()) {
        const std::uint32_t h = model_->hit(at.row());
        current = {index_.table(h), index_.id(h)};
    }
    const int column = std::max(0, grid_->currentIndex().column());
    QString problem;
    const std::optional<FindQuery> q = query(problem);
    model_->setResults(q ? index_.search(*q) : FindResults{}, app_.gCategory->DescriptionsById());
    const FindResults& found = model_->results();
    if (!found.hits.empty()) {
        const int row = current ? model_->rowOf(current->first, current->second) : -1;
        grid_->setCurrentIndex(model_->index(std::max(0, row), column));
    }
    if (!problem.isEmpty()) {
        showSummary(problem);
    } else if (found.hits.empty()) {
        showSummary("Nothing found.");
    } else {
        showSummary(QString("%1 found: expenses %2, income %3.")
                        .arg(found.hits.size())
                        .arg(qs(found.expenses.format()), qs(found.income.format())));
    }
    const bool any = !found.hits.empty();
    open_->setEnabled(any);
    delete_->setEnabled(any);
    export_->setEnabled(any);
}

void fFind::showSummary(const QString& text)
{
    if (summary_->text() == text) {
        return;
    }
    summary_->setText(text);
    // The label names itself by what it says, and says so, so that a screen reader speaks the count as it changes.
    summary_->setAccessibleName(text);
    QAccessibleEvent changed(summary_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void fFind::sortChosen(int index)
{
    if (index >= 0 && index < static_cast<int>(std::size(SortChoices))) {
        grid_->sortByColumn(SortChoices[index].column, SortChoices[index].order);
    }
}

bool fFind::eventFilter(QObject* watched, QEvent* event)
{
    // A key an open editor leaves (its Return, which commits the edit) reaches the grid too: only the keys pressed
    // on the grid itself are meant for the row.
    if (watched == grid_ && event->type() == QEvent::KeyPress && grid_->hasFocus()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                openCurrent();
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                deleteCurrent();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fFind::openCurrent()
{
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) {
        return;
    }
    const std::uint32_t h = model_->hit(at.row());
    const Date date = index_.date(h);
    const std::int32_t id = index_.id(h);
    const bool expense = index_.table(h) == TableKind::Expense;
    const QPointer<GridScreen> screen =
        expense ? static_cast<GridScreen*>(main_.openExpense()) : static_cast<GridScreen*>(main_.openIncome());
    if (!screen) {
        return;
    }
    // Once the screen's window has become the active one, which hands the focus to its add strip.
    QMetaObject::invokeMethod(
        screen,
        [this, screen, date, id, expense] {
            if (screen && !showRecord(*screen, date, id)) {
                app_.prompt.show("The " + std::string(expense ? "expense" : "income") + " of " + date.format() +
                                     " is not shown: its month is not listed on the screen.",
                                 "", PromptButtons::Ok, PromptIcon::Information);
            }
        },
        Qt::QueuedConnection);
}

void fFind::deleteCurrent()
{
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) {
        return;
    }
    const std::uint32_t h = model_->hit(at.row());
    const std::int32_t id = index_.id(h);
    const QString description = model_->text(h, ColDescription);
    if (index_.table(h) == TableKind::Expense) {
        if (app_.prompt.show(us("Are you sure you would like to delete the expense for " + description),
                             "Delete Expense", PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
            return;
        }
        cExpense& expense = *app_.gExpense;
        if (!expense.Delete(id) || !expense.Save()) {
            app_.prompt.show(expense.ErrorDescription(), "", PromptButtons::Ok, PromptIcon::Critical);
        }
        return;
    }
    if (app_.prompt.show(us("Are you sure you would like to delete the Income for " + description), "Delete Income",
                         PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    cIncome& income = *app_.gIncome;
    if (!income.Delete(id) || !income.Save()) {
        app_.prompt.show(income.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Critical);
    }
}

bool fFind::saveField(std::uint32_t hit, int column, const QString& text)
{
    const bool expense = index_.table(hit) == TableKind::Expense;
    const std::int32_t id = index_.id(hit);
    QString date = model_->text(hit, ColDate);
    QString category = model_->text(hit, ColCategory);
    QString description = model_->text(hit, ColDescription);
    QString amount = model_->text(hit, ColAmount);
    (column == ColDate          ? date
     : column == ColCategory    ? category
     : column == ColDescription ? description
                                : amount) = text;
    // The checks of the entry screens, in their order.
    const std::optional<CheckedExpense> checked =
        expense ? checkExpenseEntry(app_, date, category, description, amount) : std::nullopt;
    const std::optional<TransactionValues> fields = expense ? (checked ? std::optional(checked->values) : std::nullopt)
                                                            : checkIncomeEntry(app_, date, description, amount);
    if (!fields) {
        return false;
    }
    if (expense) {
        cExpense& e = *app_.gExpense;
        if (!e.Load(id) || !confirmMonthChange(app_, "expense", e.TrxDate(), fields->date) || !e.Load(id)) {
            return false;
        }
        e.setTrxDate(fields->date);
        e.setTrxDesc(us(description));
        e.setTrxAmt(fields->amount);
        e.setCatDesc(us(category));
        if (std::string error; !saveCheckedExpense(app_, e, checked->lineToAdd, error)) {
            app_.prompt.show(error, "", PromptButtons::Ok, PromptIcon::Critical);
            return false;
        }
        return true;
    }
    cIncome& i = *app_.gIncome;
    if (!i.Load(id) || !confirmMonthChange(app_, "Income", i.IncDate(), fields->date) || !i.Load(id)) {
        return false;
    }
    i.setIncDate(fields->date);
    i.setIncDesc(us(description));
    i.setIncAmt(fields->amount);
    if (!i.Save()) {
        app_.prompt.show(i.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    return true;
}

void fFind::exportResults()
{
    const std::optional<QString> chosen = main_.dialogs().chooseExportFile("pursekin-found.csv", this);
    if (!chosen) {
        return;
    }
    std::string error;
    try {
        if (!writeFileAtomically(app_.files, us(*chosen), exportFoundCsv(app_, index_, model_->results().hits),
                                 error)) {
            app_.prompt.show("The export was not written: " + error, "Export", PromptButtons::Ok, PromptIcon::Warning);
            return;
        }
    } catch (const std::exception& e) {
        app_.prompt.show(std::string("The export was not written: ") + e.what(), "Export", PromptButtons::Ok,
                         PromptIcon::Warning);
        return;
    }
    app_.prompt.show("Exported to " + us(*chosen) + ".", "Export", PromptButtons::Ok, PromptIcon::Information);
}

fFind* openFind(Main& main)
{
    auto* holder = static_cast<FindHolder*>(main.findChild<QObject*>(FindHolder::Name, Qt::FindDirectChildrenOnly));
    if (!holder || !holder->window) {
        AppContext& app = main.app();
        for (const cTextTable* table : {&app.gExpense->table(), &app.gIncome->table(), &app.gCategory->table()}) {
            if (!table->formatLoaded()) {
                app.prompt.show("The Find window cannot be opened: " + table->loadProblem() +
                                    "\n\nNothing in your data files was changed. Once the file is repaired or "
                                    "reinstalled, start Pursekin again.",
                                "", PromptButtons::Ok, PromptIcon::Warning);
                return nullptr;
            }
        }
    }
    if (!holder) {
        holder = new FindHolder(main);
    }
    if (!holder->window) {
        holder->window = new fFind(main, holder->index);
        holder->window->setAttribute(Qt::WA_DeleteOnClose);
        main.addChild(holder->window);
    }
    fFind* window = holder->window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        main.mdiArea()->setActiveSubWindow(sub);
    }
    window->setFocus();
    window->findBox()->selectAll();
    return window;
}

} // namespace pursekin
