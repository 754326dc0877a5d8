// SPDX-License-Identifier: MIT
#include "screens/fImport.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "import/ImportCommit.h"
#include "import/ImportSettings.h"
#include "import/Ofx.h"
#include "import/Qif.h"
#include "import/StatementReader.h"
#include "screens/ImportModel.h"
#include "shell/Main.h"
#include "shell/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace pursekin {

namespace {

constexpr const char* Title = "Import Statement";
/// Files with more rows than this show a progress dialog while they are read and checked.
constexpr std::size_t ProgressThreshold = 20000;

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

using Progress = std::function<bool(double)>;

/// Files larger than this are read on a worker thread behind a progress dialog.
constexpr std::size_t LargeStatementBytes = 1024 * 1024;

/// Reads a large file on a worker thread while a progress dialog with Cancel shows and the window repaints; Cancel
/// ends the wait (OFX stops reading at once; the other readers are fast enough to be let finish, and their result
/// is dropped). Nothing when cancelled. An exception of the reading is rethrown here. A small file is read at once.
template <class Result>
std::optional<Result> readWithProgress(QWidget* parent, std::size_t size,
                                       const std::function<Result(const Progress&)>& work)
{
    if (size < LargeStatementBytes) {
        return work([](double) { return true; });
    }
    std::atomic<bool> cancelled{false};
    std::atomic<int> permille{0};
    std::optional<Result> result;
    std::exception_ptr error;
    QEventLoop loop;
    QProgressDialog progress("Reading the statement…", "Cancel", 0, 1000, parent);
    progress.setObjectName("dlgReadProgress");
    progress.setAccessibleName("Reading the statement");
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { progress.setValue(permille.load()); });
    std::thread worker([&] {
        try {
            result = work([&](double share) {
                permille = static_cast<int>(share * 1000);
                return !cancelled.load();
            });
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    timer.start(50);
    loop.exec();
    worker.join();
    if (error) {
        std::rethrow_exception(error);
    }
    if (cancelled) {
        return std::nullopt;
    }
    return result;
}

QLabel* note(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAccessibleName(accessibleName);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    return l;
}

/// "11 March 2025": the sample shows how a date was read in words, which no reader of any country takes the wrong
/// way round.
QString spelledDate(Date d)
{
    static const char* const Months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    return QString("%1 %2 %3").arg(d.day()).arg(Months[d.month() - 1]).arg(d.year());
}

/// "1 row", "2 rows".
QString count(std::size_t n, const char* one, const char* many)
{
    return QString("%1 %2").arg(n).arg(n == 1 ? one : many);
}

QString joined(const std::vector<std::string>& texts)
{
    QStringList lines;
    for (const std::string& t : texts) {
        lines << qs(t);
    }
    return lines.join('\n');
}

} // namespace

fImport::fImport(Main& main, const QString& fileName, std::string bytes, QWidget* parent)
    : QDialog(parent), main_(main), fileName_(fileName), bytes_(std::move(bytes))
{
    setObjectName("fImport");
    setWindowTitle(QString(Title) + " - " + QFileInfo(fileName).fileName());
    resize(900, 600);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName("pages");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    buildMappingPage();
    buildPreviewPage();
    try {
        existing_ = existingRecordsOf(main_.app());
        const StatementFormat format = detectStatementFormat(bytes_, us(fileName));
        if (format == StatementFormat::Csv) {
            isCsv_ = true;
            auto opened = readWithProgress<CsvDocument>(parentWidget(), bytes_.size(),
                                                        [this](const Progress&) { return openCsv(bytes_); });
            if (!opened) {
                return;
            }
            csv_ = std::move(*opened);
            CsvMapping mapping = csv_.mapping;
            if (const auto remembered = rememberedMapping(main_.app(), csvLayoutKey(csv_.table, mapping))) {
                if (remembered->delimiter != mapping.delimiter) {
                    csv_.table = parseCsv(csv_.text, remembered->delimiter);
                }
                mapping = *remembered;
                csv_.doubts.clear(); // the user chose this mapping for the bank's files before
            }
            setMappingControls(mapping);
            guessDoubts_->setText(joined(csv_.doubts));
            guessDoubts_->setVisible(!csv_.doubts.empty());
            pages_->setCurrentIndex(0);
            ready_ = true;
            return;
        }
        auto done =
            readWithProgress<StatementRead>(parentWidget(), bytes_.size(), [this, format](const Progress& progress) {
                return format == StatementFormat::Ofx ? readOfx(bytes_, progress)
                                                      : readQif(bytes_, std::nullopt, main_.app().today());
            });
        if (!done || done->refusal == CancelledRead) {
            return;
        }
        StatementRead read = std::move(*done);
        if (!read.refusal.empty()) {
            refuse(read.refusal);
            return;
        }
        if (read.datesAmbiguous) {
            const auto order = askDateOrder(read);
            if (!order) {
                return;
            }
            if (*order != DateOrder::MonthDayYear) {
                read = readQif(bytes_, *order);
            }
        }
        back_->hide();
        readNotes_ = read.notes;
        buildPlan(std::move(read));
        ready_ = true;
    } catch (const std::exception& e) {
        refuse(std::string("The statement could not be read: ") + e.what());
    }
}

std::optional<DateOrder> fImport::askDateOrder(const StatementRead& read)
{
    const Date first = read.rows.empty() ? Date() : read.rows.front().date;
    const QString example =
        read.rows.empty()
            ? QString()
            : QString(" The first would be %1 read month first, or %2 read day first.")
                  .arg(spelledDate(first), spelledDate(Date::fromYmd(first.year(), first.day(), first.month())));
    const PromptAnswer answer =
        main_.app().prompt.show(us("Every date in the file can be read month first or day first, and nothing in "
                                   "the file tells which is meant." +
                                   example +
                                   " Are the dates written month first?\n\nYes: month first. No: day "
                                   "first. Cancel: do not import the file."),
                                Title, PromptButtons::YesNoCancel, PromptIcon::Question);
    switch (answer) {
    case PromptAnswer::Yes:
        return DateOrder::MonthDayYear;
    case PromptAnswer::No:
        return DateOrder::DayMonthYear;
    case PromptAnswer::Ok:
    case PromptAnswer::Cancel:
        break;
    }
    return std::nullopt;
}

void fImport::refuse(const std::string& text)
{
    main_.app().prompt.show(text, Title, PromptButtons::Ok, PromptIcon::Warning);
}

void fImport::buildMappingPage()
{
    auto* page = new QWidget(pages_);
    page->setObjectName("pageMapping");
    auto* form = new QFormLayout;
    // Named before their entries are added: the screen-reader interface is chosen when the first entry comes.
    cboDelimiter_ = combo(page, "cboDelimiter");
    cboDelimiter_->setAccessibleName("Separator");
    cboDelimiter_->addItem("Comma", int(','));
    cboDelimiter_->addItem("Semicolon", int(';'));
    cboDelimiter_->addItem("Tab", int('\t'));
    cboDelimiter_->addItem("Vertical bar", int('|'));
    spnHeader_ = new QSpinBox(page);
    spnHeader_->setObjectName("spnHeaderRecord");
    spnHeader_->setSpecialValueText("none");
    spnFirst_ = new QSpinBox(page);
    spnFirst_->setObjectName("spnFirstRecord");
    spnFirst_->setMinimum(1);
    cboDate_ = combo(page, "cboDateColumn");
    cboDescription_ = combo(page, "cboDescriptionColumn");
    cboAmount_ = combo(page, "cboAmountColumn");
    cboDebit_ = combo(page, "cboDebitColumn");
    cboCredit_ = combo(page, "cboCreditColumn");
    cboDirection_ = combo(page, "cboDirectionColumn");
    cboDateOrder_ = combo(page, "cboDateOrder");
    cboDateOrder_->setAccessibleName("Dates");
    cboDateOrder_->addItem("MM/DD/YYYY", int(DateOrder::MonthDayYear));
    cboDateOrder_->addItem("DD/MM/YYYY or DD.MM.YYYY", int(DateOrder::DayMonthYear));
    cboDateOrder_->addItem("YYYY-MM-DD", int(DateOrder::YearMonthDay));
    cboDecimal_ = combo(page, "cboDecimalMark");
    cboDecimal_->setAccessibleName("Decimal mark");
    cboDecimal_->addItem("Point (1,234.56)", int('.'));
    cboDecimal_->addItem("Comma (1.234,56)", int(','));
    chkInvert_ = new QCheckBox("Charges are positive (credit card)", page);
    chkInvert_->setObjectName("chkInvertSign");
    form->addRow("Separator", cboDelimiter_);
    form->addRow("Header record", spnHeader_);
    form->addRow("First transaction record", spnFirst_);
    form->addRow("Date column", cboDate_);
    form->addRow("Description column", cboDescription_);
    form->addRow("Amount column", cboAmount_);
    form->addRow("Debit column (money out)", cboDebit_);
    form->addRow("Credit column (money in)", cboCredit_);
    form->addRow("Money in or out column", cboDirection_);
    form->addRow("Dates", cboDateOrder_);
    form->addRow("Decimal mark", cboDecimal_);
    form->addRow("", chkInvert_);
    // A screen reader names each field by its caption rather than by the value it shows.
    for (int r = 0; r < form->rowCount(); ++r) {
        const QLayoutItem* caption = form->itemAt(r, QFormLayout::LabelRole);
        const QLayoutItem* field = form->itemAt(r, QFormLayout::FieldRole);
        const auto* label = caption ? qobject_cast<const QLabel*>(caption->widget()) : nullptr;
        if (label && field && field->widget() && !label->text().isEmpty()) {
            field->widget()->setAccessibleName(label->text());
        }
    }
    sample_ = new QTableWidget(page);
    sample_->setObjectName("tblSample");
    sample_->setAccessibleName("First rows as they will be read");
    sample_->setColumnCount(4);
    sample_->setHorizontalHeaderLabels({"Line", "Date", "Description", "Amount"});
    sample_->horizontalHeader()->setStretchLastSection(true);
    sample_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mappingProblem_ = new QLabel(page);
    mappingProblem_->setObjectName("lblMappingProblem");
    guessDoubts_ = note(page, "lblGuessDoubts", "What the guess is unsure of");
    guessDoubts_->hide();
    next_ = button(page, "cmdPreview", "Preview");
    auto* cancel = button(page, "cmdCancelMapping", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mappingProblem_, 1);
    buttons->addWidget(next_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(guessDoubts_);
    auto* sampleCaption = new QLabel("The first rows as they will be read:", page);
    sampleCaption->setObjectName("lblSample");
    sampleCaption->setBuddy(sample_);
    layout->addWidget(sampleCaption);
    layout->addWidget(sample_, 1);
    layout->addLayout(buttons);
    pages_->addWidget(page);

    connect(cboDelimiter_, &QComboBox::currentIndexChanged, this, [this] { delimiterChosen(); });
    for (QComboBox* c :
         {cboDate_, cboDescription_, cboAmount_, cboDebit_, cboCredit_, cboDirection_, cboDateOrder_, cboDecimal_}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { refreshSample(); });
    }
    connect(spnHeader_, &QSpinBox::valueChanged, this, [this] { refreshSample(); });
    connect(spnFirst_, &QSpinBox::valueChanged, this, [this] { refreshSample(); });
    connect(chkInvert_, &QCheckBox::toggled, this, [this] { refreshSample(); });
    connect(next_, &QPushButton::clicked, this, [this] { showPreview(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void fImport::buildPreviewPage()
{
    auto* page = new QWidget(pages_);
    page->setObjectName("pagePreview");
    summary_ = new QLabel(page);
    summary_->setObjectName("lblSummary");
    preview_ = new QTableView(page);
    preview_->setObjectName("tblPreview");
    preview_->setAccessibleName("Rows to import");
    preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    notes_ = note(page, "lblImportNotes", "About the file");
    notes_->hide();
    rowReason_ = note(page, "lblRowReason", "Why the selected row is flagged");
    bulkCategory_ = combo(page, "cboBulkCategory");
    bulkCategory_->setAccessibleName("Category for the selected rows");
    setCategory_ = button(page, "cmdSetCategory", "Set &Category of Selected Rows");
    preview_->verticalHeader()->hide();
    preview_->horizontalHeader()->setStretchLastSection(true);
    back_ = button(page, "cmdBack", "Back");
    addToBudget_ = button(page, "cmdAddToBudget", "Add Category to Month's Budget");
    addCategory_ = combo(page, "cboAddCategory");
    addCategory_->setToolTip("The category to budget for a row that has none");
    addCategory_->setAccessibleName("Category to add to the month's budget");
    import_ = button(page, "cmdImport", "Import");
    auto* cancel = button(page, "cmdCancelImport", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(addToBudget_);
    buttons->addWidget(addCategory_);
    buttons->addStretch(1);
    buttons->addWidget(import_);
    buttons->addWidget(cancel);
    auto* bulk = new QHBoxLayout;
    bulk->addWidget(rowReason_, 1);
    bulk->addWidget(bulkCategory_);
    bulk->addWidget(setCategory_);
    ruleText_ = new QLineEdit(page);
    ruleText_->setObjectName("txtRuleText");
    ruleText_->setAccessibleName("Descriptions containing");
    auto* ruleCaption = new QLabel("Always put descriptions &containing", page);
    ruleCaption->setObjectName("lblRuleText");
    ruleCaption->setBuddy(ruleText_);
    auto* ruleInto = new QLabel("into the category chosen above", page);
    ruleInto->setObjectName("lblRuleInto");
    auto* addRule = button(page, "cmdAddRule", "Add &Rule");
    rules_ = new QListWidget(page);
    rules_->setObjectName("lstCategoryRules");
    rules_->setAccessibleName("Category rules");
    rules_->setMaximumHeight(80);
    auto* removeRule = button(page, "cmdRemoveRule", "Re&move Rule");
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(ruleCaption);
    ruleRow->addWidget(ruleText_, 1);
    ruleRow->addWidget(ruleInto);
    ruleRow->addWidget(addRule);
    auto* ruleList = new QHBoxLayout;
    ruleList->addWidget(rules_, 1);
    ruleList->addWidget(removeRule, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(summary_);
    layout->addWidget(notes_);
    layout->addWidget(preview_, 1);
    layout->addLayout(bulk);
    layout->addLayout(ruleRow);
    layout->addLayout(ruleList);
    connect(addRule, &QPushButton::clicked, this,
            [this] { this->addRule(ruleText_->text(), bulkCategory_->currentData().toInt()); });
    connect(removeRule, &QPushButton::clicked, this, [this] { this->removeRule(rules_->currentRow()); });
    layout->addLayout(buttons);
    connect(setCategory_, &QPushButton::clicked, this, [this] { setCategoryOfSelection(); });
    pages_->addWidget(page);
    connect(back_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(0); });
    connect(addToBudget_, &QPushButton::clicked, this, [this] {
        if (preview_->currentIndex().isValid()) {
            addCategoryToBudget(preview_->currentIndex().row());
        }
    });
    connect(import_, &QPushButton::clicked, this, [this] { importTicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void fImport::setMappingControls(const CsvMapping& m)
{
    settingControls_ = true;
    cboDelimiter_->setCurrentIndex(std::max(0, cboDelimiter_->findData(int(static_cast<unsigned char>(m.delimiter)))));
    fillColumnLists();
    const auto pick = [](QComboBox* c, int column) { c->setCurrentIndex(std::max(0, c->findData(column))); };
    const int records = static_cast<int>(csv_.table.records.size());
    spnHeader_->setRange(0, std::max(records, 1));
    spnFirst_->setRange(1, std::max(records, 1));
    spnHeader_->setValue(m.headerRecord + 1);
    spnFirst_->setValue(m.firstDataRecord + 1);
    pick(cboDate_, m.dateColumn);
    pick(cboDescription_, m.descriptionColumn);
    pick(cboAmount_, m.amountColumn);
    pick(cboDebit_, m.debitColumn);
    pick(cboCredit_, m.creditColumn);
    pick(cboDirection_, m.directionColumn);
    cboDateOrder_->setCurrentIndex(std::max(0, cboDateOrder_->findData(int(m.dateOrder))));
    cboDecimal_->setCurrentIndex(m.decimalMark == ',' ? 1 : 0);
    chkInvert_->setChecked(m.invertSign);
    settingControls_ = false;
    refreshSample();
}

void fImport::fillColumnLists()
{
    std::size_t width = 0;
    for (const CsvRecord& r : csv_.table.records) {
        width = std::max(width, r.fields.size());
        if (width >= 60) {
            break;
        }
    }
    const CsvMapping guess = guessCsvMapping(csv_.table, csv_.table.records.empty() ? ',' : currentMapping().delimiter);
    const std::vector<std::string>* header =
        guess.headerRecord >= 0 ? &csv_.table.records[guess.headerRecord].fields : nullptr;
    // Without a header a column is named by its first value ("3: -76.00"), which says more than its number.
    const std::size_t first = static_cast<std::size_t>(std::max(guess.firstDataRecord, 0));
    const std::vector<std::string>* sample =
        !header && first < csv_.table.records.size() ? &csv_.table.records[first].fields : nullptr;
    for (QComboBox* c : {cboDate_, cboDescription_, cboAmount_, cboDebit_, cboCredit_, cboDirection_}) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItem("(none)", -1);
        for (std::size_t i = 0; i < width; ++i) {
            const std::vector<std::string>* names = header ? header : sample;
            const QString name = names && i < names->size() ? qs(shortenForMessage((*names)[i], 30)) : QString();
            c->addItem(QString::number(i + 1) + (name.isEmpty() ? QString() : ": " + name), static_cast<int>(i));
        }
    }
}

CsvMapping fImport::currentMapping() const
{
    CsvMapping m;
    m.delimiter = static_cast<char>(cboDelimiter_->currentData().toInt());
    m.headerRecord = spnHeader_->value() - 1;
    m.firstDataRecord = spnFirst_->value() - 1;
    m.dateColumn = cboDate_->currentData().toInt();
    m.descriptionColumn = cboDescription_->currentData().toInt();
    m.amountColumn = cboAmount_->currentData().toInt();
    m.debitColumn = cboDebit_->currentData().toInt();
    m.creditColumn = cboCredit_->currentData().toInt();
    m.directionColumn = cboDirection_->currentData().toInt();
    m.dateOrder = static_cast<DateOrder>(cboDateOrder_->currentData().toInt());
    m.decimalMark = static_cast<char>(cboDecimal_->currentData().toInt());
    m.invertSign = chkInvert_->isChecked();
    return m;
}

void fImport::delimiterChosen()
{
    if (settingControls_) {
        return;
    }
    const char delimiter = static_cast<char>(cboDelimiter_->currentData().toInt());
    csv_.table = parseCsv(csv_.text, delimiter);
    setMappingControls(guessCsvMapping(csv_.table, delimiter));
}

void fImport::refreshSample()
{
    if (settingControls_) {
        return;
    }
    const CsvMapping m = currentMapping();
    const auto problem = m.problem();
    mappingProblem_->setText(problem ? qs(*problem) : QString());
    next_->setEnabled(!problem);
    sample_->setRowCount(0);
    if (problem) {
        return;
    }
    // The first rows only: the whole file is read once, for the preview.
    CsvTable head;
    const std::size_t last = std::min<std::size_t>(csv_.table.records.size(), m.firstDataRecord + 12);
    head.records.assign(csv_.table.records.begin(), csv_.table.records.begin() + static_cast<std::ptrdiff_t>(last));
    const StatementRead read = readCsv(head, m);
    struct Shown
    {
        int line;
        QString date, description, amount;
    };
    std::vector<Shown> shown;
    for (const StatementRow& r : read.rows) {
        shown.push_back({r.line, spelledDate(r.date), qs(r.description), qs(r.amount.format(2))});
    }
    for (const RowError& e : read.errors) {
        shown.push_back({e.line, QString(), qs(e.reason), QString()});
    }
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.line < b.line; });
    sample_->setRowCount(static_cast<int>(shown.size()));
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        sample_->setItem(i, 0, new QTableWidgetItem(QString::number(shown[i].line)));
        sample_->setItem(i, 1, new QTableWidgetItem(shown[i].date));
        sample_->setItem(i, 2, new QTableWidgetItem(shown[i].description));
        sample_->setItem(i, 3, new QTableWidgetItem(shown[i].amount));
    }
}

void fImport::showPreview()
{
    const CsvMapping m = currentMapping();
    if (const auto problem = m.problem()) {
        refuse(*problem);
        return;
    }
    layout_ = RememberedLayout{csvLayoutKey(csv_.table, m), m};
    StatementRead read = readCsv(csv_.table, m);
    readNotes_ = read.notes;
    buildPlan(std::move(read));
}

void fImport::buildPlan(StatementRead read)
{
    std::unique_ptr<QProgressDialog> progress;
    if (read.rows.size() > ProgressThreshold) {
        progress = std::make_unique<QProgressDialog>("Checking the rows against your budget…", "Cancel", 0, 2, this);
        progress->setObjectName("dlgImportProgress");
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(1);
        if (progress->wasCanceled()) {
            return;
        }
    }
    try {
        plan_ = planImport(std::move(read), existing_, main_.app().today());
    } catch (const std::exception& e) {
        refuse(std::string("The rows could not be checked: ") + e.what());
        return;
    }
    if (progress && progress->wasCanceled()) {
        plan_ = {};
        return;
    }
    delete model_;
    model_ = new ImportModel(plan_, existing_, main_.app().today(), this);
    preview_->setModel(model_);
    preview_->setItemDelegateForColumn(ImportModel::Category, new ImportCategoryDelegate(*model_, existing_, preview_));
    preview_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed);
    preview_->setColumnWidth(ImportModel::Description, 260);
    preview_->setColumnWidth(ImportModel::Category, 140);
    preview_->setColumnWidth(ImportModel::Flags, 220);
    connect(model_, &ImportModel::ticksChanged, this, [this] {
        updateSummary();
        showRowReason();
    });
    connect(preview_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showRowReason(); });
    notes_->setText(joined(readNotes_));
    notes_->setVisible(!readNotes_.empty());
    std::vector<std::pair<std::string, std::int32_t>> categories;
    for (const auto& [id, name] : existing_.categories) {
        categories.emplace_back(name, id);
    }
    std::sort(categories.begin(), categories.end());
    addCategory_->clear();
    bulkCategory_->clear();
    for (const auto& [name, id] : categories) {
        addCategory_->addItem(qs(name), id);
        bulkCategory_->addItem(qs(name), id);
    }
    showRowReason();
    fillRules();
    updateSummary();
    pages_->setCurrentIndex(1);
}

void fImport::updateSummary()
{
    summary_->setText(QString("%1 of %2 ticked for import; %3 could not be read.")
                          .arg(plan_.tickedCount())
                          .arg(count(plan_.rows.size(), "row", "rows"))
                          .arg(count(plan_.errors.size(), "line", "lines")));
    import_->setEnabled(plan_.tickedCount() > 0);
}

void fImport::showRowReason()
{
    const QModelIndex current = preview_->currentIndex();
    const QString reason = model_ && current.isValid() ? model_->reason(current.row()) : QString();
    if (model_ && current.isValid()) {
        if (const ImportRow* row = model_->planRow(current.row())) {
            ruleText_->setText(qs(row->source.description));
        }
    }
    rowReason_->setText(
        reason.isEmpty()
            ? QString()
            : "Line " + model_->data(model_->index(current.row(), ImportModel::Line), Qt::DisplayRole).toString() +
                  ": " + reason);
}

void fImport::fillRules()
{
    rules_->clear();
    for (const CategoryRule& rule : existing_.rules) {
        rules_->addItem(QString("Descriptions containing \u201C%1\u201D go into %2")
                            .arg(qs(rule.contains), qs(describeCategory(existing_.categories, rule.catId))));
    }
}

bool fImport::addRule(const QString& contains, std::int32_t catId)
{
    const std::string text(us(contains.simplified()));
    if (text.empty()) {
        refuse("Type the text that the descriptions contain.");
        return false;
    }
    if (catId <= 0) {
        refuse("Choose the category for the descriptions.");
        return false;
    }
    std::vector<CategoryRule> rules = existing_.rules;
    rules.push_back({text, catId});
    std::string error;
    if (!saveCategoryRules(main_.app(), rules, "Add Import Rule \u201C" + text + "\u201D", error)) {
        refuse(error);
        return false;
    }
    existing_.rules = std::move(rules);
    fillRules();
    if (model_) {
        std::vector<int> rows;
        for (int r = 0; r < static_cast<int>(plan_.rows.size()); ++r) {
            const ImportRow& row = plan_.rows[static_cast<std::size_t>(r)];
            if (row.isExpense() && row.catId == 0 && ruleCategory({existing_.rules.back()}, row.source.description)) {
                rows.push_back(r);
            }
        }
        model_->setCategory(rows, catId);
    }
    return true;
}

void fImport::removeRule(int index)
{
    if (index < 0 || index >= static_cast<int>(existing_.rules.size())) {
        return;
    }
    std::vector<CategoryRule> rules = existing_.rules;
    const std::string removed = rules[static_cast<std::size_t>(index)].contains;
    rules.erase(rules.begin() + index);
    std::string error;
    if (!saveCategoryRules(main_.app(), rules, "Remove Import Rule \u201C" + removed + "\u201D", error)) {
        refuse(error);
        return;
    }
    existing_.rules = std::move(rules);
    fillRules();
}

int fImport::setCategoryOfSelection()
{
    if (!model_ || bulkCategory_->currentIndex() < 0) {
        return 0;
    }
    std::vector<int> rows;
    for (const QModelIndex& index : preview_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    return model_->setCategory(rows, bulkCategory_->currentData().toInt());
}

bool fImport::addCategoryToBudget(int row)
{
    ImportRow* r = model_ ? model_->planRow(row) : nullptr;
    if (!r || !r->isExpense()) {
        refuse("Choose an expense row.");
        return false;
    }
    const std::int32_t catId = r->catId ? r->catId : addCategory_->currentData().toInt();
    if (catId == 0) {
        refuse("Choose the category to add to the month's budget.");
        return false;
    }
    const Date day = r->source.date;
    if (!existing_.isBudgeted(day, catId)) {
        AppContext& app = main_.app();
        try {
            cBudget& budget = *app.gBudget;
            budget.AddNew();
            budget.setMnth(static_cast<std::int16_t>(day.month()));
            budget.setYr(static_cast<std::int16_t>(day.year()));
            budget.setCatID(catId);
            budget.setAmount(Money{});
            if (!budget.Save()) {
                refuse("The budget line was not saved: " + budget.ErrDesc());
                return false;
            }
        } catch (const std::exception& e) {
            refuse(std::string("The budget line was not saved: ") + e.what());
            return false;
        }
        existing_.budgetLines.insert({day.year(), day.month(), catId});
        main_.refreshScreens();
    }
    const bool wasImportable = r->importable();
    if (r->catId == 0) {
        // Choosing the category runs the checks and ticks the row when nothing else stands in the way.
        model_->setData(model_->index(row, ImportModel::Category), catId, Qt::EditRole);
        return true;
    }
    model_->reevaluate();
    if (!wasImportable && r->importable() && r->duplicateOf.empty()) {
        model_->setData(model_->index(row, ImportModel::Tick), Qt::Checked, Qt::CheckStateRole);
    }
    return true;
}

bool fImport::importTicked()
{
    const ImportOutcome outcome = commitImport(main_.app(), plan_, layout_ ? &*layout_ : nullptr);
    if (!outcome.done) {
        refuse(outcome.message);
        return false;
    }
    main_.refreshScreens();
    main_.app().prompt.show(us(QString("Imported %1 and %2.")
                                   .arg(count(outcome.expensesAdded, "expense", "expenses"),
                                        count(outcome.incomeAdded, "income record", "income records"))),
                            Title, PromptButtons::Ok, PromptIcon::Information);
    accept();
    return true;
}

} // namespace pursekin
