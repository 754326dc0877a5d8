// SPDX-License-Identifier: MIT
#include "screens/fImport.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "import/ImportCommit.h"
#include "import/ImportSettings.h"
#include "import/Ofx.h"
#include "import/Qif.h"
#include "import/StatementReader.h"
#include "screens/ImportMappingPage.h"
#include "screens/ImportModel.h"
#include "screens/ImportProgress.h"
#include "screens/ImportWidgets.h"
#include "shell/Ui.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <optional>

namespace pursekin {

using namespace importui;

namespace {

// The caption of every prompt, and the start of the window title.
constexpr const char* Title = "Import Statement";
/// Files with more rows than this show a progress dialog while they are read and checked.
constexpr std::size_t ProgressThreshold = 20000;

/// "1 row", "2 rows".
QString count(std::size_t n, const char* one, const char* many)
{
    // For example, count(1, "row", "rows") gives "1 row", and count(0, "row", "rows") gives "0
    // rows".
    return QString("%1 %2").arg(n).arg(n == 1 ? one : many);
}

} // namespace

// The whole file is read here. ready_ becomes true only when a page is ready to show; a refusal, a
// cancel or an exception leaves it false.
fImport::fImport(AppContext& app, const QString& fileName, std::string bytes, QWidget* parent)
    : QDialog(parent), app_(app), fileName_(fileName), bytes_(std::move(bytes))
{
    setObjectName("fImport");
    setWindowTitle(QString(Title) + " - " + QFileInfo(fileName).fileName());
    resize(900, 600);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName("pages");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    mapping_ = new ImportMappingPage(csv_, pages_);
    pages_->addWidget(mapping_);
    connect(mapping_, &ImportMappingPage::previewAsked, this, &fImport::showPreview);
    connect(mapping_, &ImportMappingPage::cancelled, this, &QDialog::reject);
    // The preview page exists before reading, so buildPlan can fill it.
    buildPreviewPage();
    try {
        // The current records are read first, since the plan checks every row against them.
        existing_ = existingRecordsOf(app_);
        const StatementFormat format = detectStatementFormat(bytes_, us(fileName));
        if (format == StatementFormat::Csv) {
            isCsv_ = true;
            auto opened = readWithProgress<CsvDocument>(parentWidget(), bytes_.size(),
                                                        [this](const Progress&) { return openCsv(bytes_); });
            // An empty result means the read did not finish; it returns quietly with ready_ still
            // false.
            if (!opened) {
                return;
            }
            csv_ = std::move(*opened);
            CsvMapping mapping = csv_.mapping;
            // The key is built from the table as parsed with the detected delimiter. When the
            // remembered mapping uses a different delimiter, the text is parsed again with it
            // before the mapping is applied.
            if (const auto remembered = rememberedMapping(app_, csvLayoutKey(csv_.table, mapping))) {
                if (remembered->delimiter != mapping.delimiter) {
                    csv_.table = parseCsv(csv_.text, remembered->delimiter);
                }
                mapping = *remembered;
                csv_.doubts.clear(); // the user chose this mapping for the bank's files before
            }
            mapping_->setMapping(mapping);
            mapping_->showDoubts(csv_.doubts);
            // Page 0 is the mapping page. A CSV file waits there until the user asks for the
            // preview.
            pages_->setCurrentIndex(0);
            ready_ = true;
            return;
        }
        auto done =
            readWithProgress<StatementRead>(parentWidget(), bytes_.size(), [this, format](const Progress& progress) {
                // Only the OFX reader is given the progress. A QIF file is first read with no date
                // order given.
                return format == StatementFormat::Ofx ? readOfx(bytes_, progress)
                                                      : readQif(bytes_, std::nullopt, app_.today());
            });
        // CancelledRead marks a read the user cancelled, which ends without a message.
        if (!done || done->refusal == CancelledRead) {
            return;
        }
        StatementRead read = std::move(*done);
        if (!read.refusal.empty()) {
            refuse(read.refusal);
            return;
        }
        // The read already made serves for month first; only day first reads the bytes again.
        if (read.datesAmbiguous) {
            const auto order = askDateOrder(read);
            if (!order) {
                return;
            }
            if (*order != DateOrder::MonthDayYear) {
                read = readQif(bytes_, *order);
            }
        }
        // OFX and QIF files have no mapping page to go back to.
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
    // The example takes the first row's day and month and swaps them. A date read as month 3, day
    // 4 is also shown as month 4, day 3.
    const Date first = read.rows.empty() ? Date() : read.rows.front().date;
    const QString example =
        read.rows.empty()
            ? QString()
            : QString(" The first would be %1 read month first, or %2 read day first.")
                  .arg(spelledDate(first), spelledDate(Date::fromYmd(first.year(), first.day(), first.month())));
    const PromptAnswer answer =
        app_.prompt.show(us("Every date in the file can be read month first or day first, and nothing in "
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
    // Both Ok and Cancel mean no import.
    case PromptAnswer::Ok:
    case PromptAnswer::Cancel:
        break;
    }
    return std::nullopt;
}

void fImport::refuse(const std::string& text)
{
    app_.prompt.show(text, Title, PromptButtons::Ok, PromptIcon::Warning);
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
    // A rule takes the category chosen in the bulk combo, the same one that "Set Category" uses.
    connect(addRule, &QPushButton::clicked, this,
            [this] { this->addRule(ruleText_->text(), bulkCategory_->currentData().toInt()); });
    connect(removeRule, &QPushButton::clicked, this, [this] { this->removeRule(rules_->currentRow()); });
    layout->addLayout(buttons);
    connect(setCategory_, &QPushButton::clicked, this, [this] { setCategoryOfSelection(); });
    pages_->addWidget(page);
    connect(back_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(0); });
    connect(addToBudget_, &QPushButton::clicked, this, [this] {
        // Works only with a current row; without one, the click does nothing.
        if (preview_->currentIndex().isValid()) {
            addCategoryToBudget(preview_->currentIndex().row());
        }
    });
    connect(import_, &QPushButton::clicked, this, [this] { importTicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CsvMapping fImport::currentMapping() const
{
    return mapping_->mapping();
}

void fImport::showPreview()
{
    // Called from the mapping page. A mapping with a problem is refused, and the user stays on
    // that page.
    const CsvMapping m = currentMapping();
    if (const auto problem = m.problem()) {
        refuse(*problem);
        return;
    }
    // Only a CSV preview sets this, so importTicked passes a layout for CSV files alone.
    layout_ = RememberedLayout{csvLayoutKey(csv_.table, m), m};
    StatementRead read = readCsv(csv_.table, m);
    readNotes_ = read.notes;
    buildPlan(std::move(read));
}

void fImport::buildPlan(StatementRead read)
{
    std::unique_ptr<QProgressDialog> progress;
    // Planning itself cannot be interrupted. The modal dialog with a minimum duration of 0 appears
    // at once, at step 1 of 2, and the cancel is checked before planning starts and again after it
    // ends.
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
        plan_ = planImport(std::move(read), existing_, app_.today());
    } catch (const std::exception& e) {
        refuse(std::string("The rows could not be checked: ") + e.what());
        return;
    }
    if (progress && progress->wasCanceled()) {
        // A cancel during planning throws the new plan away and leaves the pages as they were.
        plan_ = {};
        return;
    }
    // Each plan gets a new model, along with the category editor and edit triggers that depend on
    // it.
    delete model_;
    model_ = new ImportModel(plan_, existing_, app_.today(), this);
    preview_->setModel(model_);
    preview_->setItemDelegateForColumn(ImportModel::Category, new ImportCategoryDelegate(*model_, existing_, preview_));
    preview_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed);
    preview_->setColumnWidth(ImportModel::Description, 260);
    preview_->setColumnWidth(ImportModel::Category, 140);
    preview_->setColumnWidth(ImportModel::Flags, 220);
    // A change of ticks or categories updates both the counts and the current row's reason.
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
    // Pairs sort by name, then by id. Both combos get the same list, with the id as item data.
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
    // For example: "3 of 5 rows ticked for import; 1 line could not be read."
    summary_->setText(QString("%1 of %2 ticked for import; %3 could not be read.")
                          .arg(plan_.tickedCount())
                          .arg(count(plan_.rows.size(), "row", "rows"))
                          .arg(count(plan_.errors.size(), "line", "lines")));
    // Importing is possible only with at least one ticked row.
    import_->setEnabled(plan_.tickedCount() > 0);
}

void fImport::showRowReason()
{
    const QModelIndex current = preview_->currentIndex();
    const QString reason = model_ && current.isValid() ? model_->reason(current.row()) : QString();
    if (model_ && current.isValid()) {
        if (const ImportRow* row = model_->planRow(current.row())) {
            // Fills the rule text with the current row's description, so a rule can start from
            // that row.
            ruleText_->setText(qs(row->source.description));
        }
    }
    // Empty when there is no model, no current row, or no reason. Otherwise it is prefixed with
    // the row's line number from the Line column.
    rowReason_->setText(
        reason.isEmpty()
            ? QString()
            : "Line " + model_->data(model_->index(current.row(), ImportModel::Line), Qt::DisplayRole).toString() +
                  ": " + reason);
}

void fImport::fillRules()
{
    rules_->clear();
    // The list rows follow the order of existing_.rules, and removeRule relies on that order
    // through currentRow.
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
    // An empty combo gives no item data, which reads as 0 and is refused here.
    if (catId <= 0) {
        refuse("Choose the category for the descriptions.");
        return false;
    }
    std::vector<CategoryRule> rules = existing_.rules;
    rules.push_back({text, catId});
    // The rules are saved as a whole list, with a name for the change. existing_ is updated only
    // after the save succeeds.
    if (const Done saved = saveCategoryRules(app_, rules, "Add Import Rule \u201C" + text + "\u201D"); !saved) {
        refuse(saved.message());
        return false;
    }
    existing_.rules = std::move(rules);
    fillRules();
    if (model_) {
        std::vector<int> rows;
        for (int r = 0; r < static_cast<int>(plan_.rows.size()); ++r) {
            const ImportRow& row = plan_.rows[static_cast<std::size_t>(r)];
            // Only the new rule is applied. It applies to expense rows that have no category yet;
            // rows that already have one keep it.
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
    // An index of -1 (no list row selected), or one past the end, does nothing.
    if (index < 0 || index >= static_cast<int>(existing_.rules.size())) {
        return;
    }
    std::vector<CategoryRule> rules = existing_.rules;
    const std::string removed = rules[static_cast<std::size_t>(index)].contains;
    rules.erase(rules.begin() + index);
    if (const Done saved = saveCategoryRules(app_, rules, "Remove Import Rule \u201C" + removed + "\u201D"); !saved) {
        refuse(saved.message());
        return;
    }
    // Rows that the removed rule already categorised keep their category.
    existing_.rules = std::move(rules);
    fillRules();
}

int fImport::setCategoryOfSelection()
{
    // Returns the model's count of changed rows, or 0 when there is no model or nothing is chosen
    // in the combo.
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
    // The row's own category comes first; the combo is used only for a row that has none.
    const std::int32_t catId = r->catId ? r->catId : addCategory_->currentData().toInt();
    if (catId == 0) {
        refuse("Choose the category to add to the month's budget.");
        return false;
    }
    const Date day = r->source.date;
    // A zero-amount line is added for the row's month, unless that month already budgets the
    // category. existing_ then records the line, so the model's checks see it.
    if (!existing_.isBudgeted(day, catId)) {
        AppContext& app = app_;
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
    }
    // Taken before the re-evaluation, to tell whether this row has just become importable.
    const bool wasImportable = r->importable();
    if (r->catId == 0) {
        // Choosing the category runs the checks and ticks the row when nothing else stands in the way.
        model_->setData(model_->index(row, ImportModel::Category), catId, Qt::EditRole);
        return true;
    }
    // Every row is checked again, since the new budget line can clear other rows of the same
    // month. Only this row is ticked by the code below.
    model_->reevaluate();
    if (!wasImportable && r->importable() && r->duplicateOf.empty()) {
        model_->setData(model_->index(row, ImportModel::Tick), Qt::Checked, Qt::CheckStateRole);
    }
    return true;
}

bool fImport::importTicked()
{
    // On failure the dialog stays open with its plan. On success the counts are shown and the
    // dialog is accepted.
    const ImportOutcome outcome = commitImport(app_, plan_, layout_ ? &*layout_ : nullptr);
    if (!outcome.done) {
        refuse(outcome.message);
        return false;
    }
    app_.prompt.show(us(QString("Imported %1 and %2.")
                            .arg(count(outcome.expensesAdded, "expense", "expenses"),
                                 count(outcome.incomeAdded, "income record", "income records"))),
                     Title, PromptButtons::Ok, PromptIcon::Information);
    accept();
    return true;
}

} // namespace pursekin
