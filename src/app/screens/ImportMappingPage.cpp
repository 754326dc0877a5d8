// SPDX-License-Identifier: MIT
#include "screens/ImportMappingPage.h"

#include "common/Cp1252.h"
#include "import/StatementReader.h"
#include "screens/ImportWidgets.h"
#include "shell/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pursekin {

using namespace importui;

// Keeps a reference to the dialog's CsvDocument, so the page must not outlive it; delimiterChosen
// replaces that document's table in place and every other method reads from it.
ImportMappingPage::ImportMappingPage(CsvDocument& csv, QWidget* parent) : QWidget(parent), csv_(csv)
{
    setObjectName("pageMapping");
    auto* form = new QFormLayout;
    // Named before their entries are added: the screen-reader interface is chosen when the first entry comes.
    cboDelimiter_ = combo(this, "cboDelimiter");
    cboDelimiter_->setAccessibleName("Separator");
    // Each separator item stores its character as int data, which mapping() casts back to char and
    // setMapping looks up by the same int, e.g. ';' selects index 1.
    cboDelimiter_->addItem("Comma", int(','));
    cboDelimiter_->addItem("Semicolon", int(';'));
    cboDelimiter_->addItem("Tab", int('\t'));
    cboDelimiter_->addItem("Vertical bar", int('|'));
    spnHeader_ = new QSpinBox(this);
    spnHeader_->setObjectName("spnHeaderRecord");
    // The special text shows at the minimum, 0, which mapping() turns into headerRecord -1 for no
    // header; a shown 1 is record index 0.
    spnHeader_->setSpecialValueText("none");
    spnFirst_ = new QSpinBox(this);
    spnFirst_->setObjectName("spnFirstRecord");
    // Records are counted from 1 for the user; mapping() subtracts one, so the first transaction
    // record is never below index 0.
    spnFirst_->setMinimum(1);
    cboDate_ = combo(this, "cboDateColumn");
    cboDescription_ = combo(this, "cboDescriptionColumn");
    cboDescriptionFallback_ = combo(this, "cboDescriptionFallbackColumn");
    cboAmount_ = combo(this, "cboAmountColumn");
    cboDebit_ = combo(this, "cboDebitColumn");
    cboCredit_ = combo(this, "cboCreditColumn");
    cboDirection_ = combo(this, "cboDirectionColumn");
    cboMoneyOut_ = combo(this, "cboMoneyOutValue");
    cboMoneyIn_ = combo(this, "cboMoneyInValue");
    cboDateOrder_ = combo(this, "cboDateOrder");
    cboDateOrder_->setAccessibleName("Dates");
    // The enum's int is the item data, cast back to DateOrder in mapping().
    cboDateOrder_->addItem("MM/DD/YYYY", int(DateOrder::MonthDayYear));
    cboDateOrder_->addItem("DD/MM/YYYY or DD.MM.YYYY", int(DateOrder::DayMonthYear));
    cboDateOrder_->addItem("YYYY-MM-DD", int(DateOrder::YearMonthDay));
    cboDecimal_ = combo(this, "cboDecimalMark");
    cboDecimal_->setAccessibleName("Decimal mark");
    // setMapping picks this combo by index (comma gives 1, anything else 0) rather than by data,
    // so these two items must stay in this order.
    cboDecimal_->addItem("Point (1,234.56)", int('.'));
    cboDecimal_->addItem("Comma (1.234,56)", int(','));
    chkInvert_ = new QCheckBox("Charges are positive (credit card)", this);
    chkInvert_->setObjectName("chkInvertSign");
    form->addRow("Separator", cboDelimiter_);
    form->addRow("Header record", spnHeader_);
    form->addRow("First transaction record", spnFirst_);
    form->addRow("Date column", cboDate_);
    form->addRow("Description column", cboDescription_);
    form->addRow("Description where that is empty", cboDescriptionFallback_);
    form->addRow("Amount column", cboAmount_);
    form->addRow("Debit column (money out)", cboDebit_);
    form->addRow("Credit column (money in)", cboCredit_);
    form->addRow("Money in or out column", cboDirection_);
    form->addRow("Its value for money out", cboMoneyOut_);
    form->addRow("Its value for money in", cboMoneyIn_);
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
    sample_ = new QTableWidget(this);
    sample_->setObjectName("tblSample");
    sample_->setAccessibleName("First rows as they will be read");
    // The four columns match the fields that refreshSample fills for each shown line.
    sample_->setColumnCount(4);
    sample_->setHorizontalHeaderLabels({"Line", "Date", "Description", "Amount"});
    sample_->horizontalHeader()->setStretchLastSection(true);
    sample_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mappingProblem_ = new QLabel(this);
    mappingProblem_->setObjectName("lblMappingProblem");
    guessDoubts_ = note(this, "lblGuessDoubts", "What the guess is unsure of");
    // Stays hidden until showDoubts receives a non-empty list.
    guessDoubts_->hide();
    next_ = button(this, "cmdPreview", "Preview");
    auto* cancel = button(this, "cmdCancelMapping", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mappingProblem_, 1);
    buttons->addWidget(next_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(guessDoubts_);
    auto* sampleCaption = new QLabel("The first rows as they will be read:", this);
    sampleCaption->setObjectName("lblSample");
    sampleCaption->setBuddy(sample_);
    layout->addWidget(sampleCaption);
    layout->addWidget(sample_, 1);
    layout->addLayout(buttons);

    // A new separator parses the text again and guesses a new mapping, rather than only refreshing
    // the sample.
    connect(cboDelimiter_, &QComboBox::currentIndexChanged, this, [this] { delimiterChosen(); });
    // cboDirection_ is missing from this list because it needs its own handler that refills the
    // money in and out values first.
    for (QComboBox* c : {cboDate_, cboDescription_, cboDescriptionFallback_, cboAmount_, cboDebit_, cboCredit_,
                         cboMoneyOut_, cboMoneyIn_, cboDateOrder_, cboDecimal_}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { refreshSample(); });
    }
    // Refills the money in and out choices from the current direction column, keeping the current
    // choices, then redraws the sample; during setMapping the refill is skipped because setMapping
    // fills those lists itself once the column and first record are set.
    const auto directionMoved = [this] {
        if (!settingControls_) {
            const CsvMapping m = mapping();
            fillDirectionValues(m.moneyOutValue, m.moneyInValue);
        }
        refreshSample();
    };
    connect(cboDirection_, &QComboBox::currentIndexChanged, this, directionMoved);
    connect(spnHeader_, &QSpinBox::valueChanged, this, [this] { refreshSample(); });
    // The first transaction record also moves where fillDirectionValues starts reading values, so
    // it takes the same handler as the direction column.
    connect(spnFirst_, &QSpinBox::valueChanged, this, directionMoved);
    connect(chkInvert_, &QCheckBox::toggled, this, [this] { refreshSample(); });
    connect(next_, &QPushButton::clicked, this, &ImportMappingPage::previewAsked);
    connect(cancel, &QPushButton::clicked, this, &ImportMappingPage::cancelled);
}

void ImportMappingPage::showDoubts(const std::vector<std::string>& doubts)
{
    guessDoubts_->setText(joined(doubts));
    // The label takes no space when there are no doubts.
    guessDoubts_->setVisible(!doubts.empty());
}

void ImportMappingPage::setMapping(const CsvMapping& m)
{
    // Each setter below emits a change signal; while the flag is set, delimiterChosen and
    // refreshSample return at once, so the separator change cannot parse again and re-enter
    // setMapping, and the sample is not read from a half-set mapping.
    settingControls_ = true;
    // The separator is set before fillColumnLists, which reads it back through mapping(); an
    // unknown separator gives findData -1, clamped to index 0 (Comma).
    cboDelimiter_->setCurrentIndex(std::max(0, cboDelimiter_->findData(int(static_cast<unsigned char>(m.delimiter)))));
    // The column lists are rebuilt before the picks below, because pick looks the column numbers
    // up among their items.
    fillColumnLists();
    // A column not in the list, e.g. column 9 of a five-column file, gives -1 and falls to index
    // 0, "(none)".
    const auto pick = [](QComboBox* c, int column) { c->setCurrentIndex(std::max(0, c->findData(column))); };
    const int records = static_cast<int>(csv_.table.records.size());
    // The spin boxes clamp values outside these ranges; the max with 1 keeps a valid range for an
    // empty table. With 40 records, headerRecord 0 shows 1 and firstDataRecord 1 shows 2.
    spnHeader_->setRange(0, std::max(records, 1));
    spnFirst_->setRange(1, std::max(records, 1));
    spnHeader_->setValue(m.headerRecord + 1);
    spnFirst_->setValue(m.firstDataRecord + 1);
    pick(cboDate_, m.dateColumn);
    pick(cboDescription_, m.descriptionColumn);
    pick(cboDescriptionFallback_, m.descriptionFallbackColumn);
    pick(cboAmount_, m.amountColumn);
    pick(cboDebit_, m.debitColumn);
    pick(cboCredit_, m.creditColumn);
    pick(cboDirection_, m.directionColumn);
    // Runs after the direction column and first record are set, since it reads both from the
    // controls.
    fillDirectionValues(m.moneyOutValue, m.moneyInValue);
    cboDateOrder_->setCurrentIndex(std::max(0, cboDateOrder_->findData(int(m.dateOrder))));
    cboDecimal_->setCurrentIndex(m.decimalMark == ',' ? 1 : 0);
    chkInvert_->setChecked(m.invertSign);
    settingControls_ = false;
    // One redraw, now that the flag is cleared and every control holds the new mapping.
    refreshSample();
}

void ImportMappingPage::fillColumnLists()
{
    // The lists offer columns 1 to the widest record seen; the scan stops at the first record
    // reaching 60 fields.
    std::size_t width = 0;
    for (const CsvRecord& r : csv_.table.records) {
        width = std::max(width, r.fields.size());
        if (width >= 60) {
            break;
        }
    }
    // The guess is made again only to learn the header and first data record for naming the
    // columns; an empty table falls back to ','.
    const CsvMapping guess = guessCsvMapping(csv_.table, csv_.table.records.empty() ? ',' : mapping().delimiter);
    // Points into csv_.table's records, which stay in place while the lists are filled.
    const std::vector<std::string>* header =
        guess.headerRecord >= 0 ? &csv_.table.records[guess.headerRecord].fields : nullptr;
    // Without a header a column is named by its first value ("3: -76.00"), which says more than its number.
    const std::size_t first = static_cast<std::size_t>(std::max(guess.firstDataRecord, 0));
    const std::vector<std::string>* sample =
        !header && first < csv_.table.records.size() ? &csv_.table.records[first].fields : nullptr;
    for (QComboBox* c :
         {cboDate_, cboDescription_, cboDescriptionFallback_, cboAmount_, cboDebit_, cboCredit_, cboDirection_}) {
        // Without the blocker, clearing and refilling would emit currentIndexChanged and run
        // refreshSample or the direction handler on a half-filled list.
        const QSignalBlocker block(c);
        c->clear();
        // Data -1 is what mapping() stores for a column that is not used.
        c->addItem("(none)", -1);
        for (std::size_t i = 0; i < width; ++i) {
            const std::vector<std::string>* names = header ? header : sample;
            const QString name = names && i < names->size() ? qs(shortenForMessage((*names)[i], 30)) : QString();
            // The text counts from 1 but the data is the zero-based index, e.g. "3: Amount"
            // carries 2.
            c->addItem(QString::number(i + 1) + (name.isEmpty() ? QString() : ": " + name), static_cast<int>(i));
        }
    }
}

void ImportMappingPage::fillDirectionValues(const std::string& out, const std::string& in)
{
    // -1 when "(none)" is chosen: then only the remembered values are listed and both boxes are
    // disabled.
    const int column = cboDirection_->currentData().toInt();
    std::vector<std::string> values;
    if (column >= 0) {
        // The first records show the words a bank writes there; a long text is no such word.
        constexpr std::size_t MaxValues = 20;
        // Starts at the first transaction record (the spin box counts from 1) and stops at the
        // end, after record 2000, or once 20 distinct values are found.
        for (std::size_t r = static_cast<std::size_t>(std::max(spnFirst_->value() - 1, 0));
             r < csv_.table.records.size() && r < 2000 && values.size() < MaxValues; ++r) {
            const auto& fields = csv_.table.records[r].fields;
            const std::string value = static_cast<std::size_t>(column) < fields.size()
                                          ? std::string(trimBlanks(fields[static_cast<std::size_t>(column)]))
                                          : std::string();
            // Values are trimmed, non-empty, no longer than MaxDirectionValue characters and kept
            // once each; a column reading "DR", "CR", "DR" gives DR and CR.
            if (!value.empty() && utf8Length(value) <= MaxDirectionValue &&
                std::find(values.begin(), values.end(), value) == values.end()) {
                values.push_back(value);
            }
        }
    }
    for (const std::string& chosen : {out, in}) {
        // A value remembered from the bank's earlier file stays chosen though this one's first lines lack it.
        if (!chosen.empty() && std::find(values.begin(), values.end(), chosen) == values.end()) {
            // Remembered values come after those found in the file.
            values.push_back(chosen);
        }
    }
    const auto fill = [&](QComboBox* c, const std::string& chosen) {
        const QSignalBlocker block(c);
        c->clear();
        // This item's data is an empty string, which mapping() passes on as an empty money out or
        // in value.
        c->addItem("(the usual words)", QString());
        for (const std::string& v : values) {
            c->addItem(qs(v), qs(v));
        }
        // A chosen value not in the list, or an empty one, selects index 0.
        c->setCurrentIndex(std::max(0, c->findData(qs(chosen))));
        c->setEnabled(column >= 0);
    };
    fill(cboMoneyOut_, out);
    fill(cboMoneyIn_, in);
}

CsvMapping ImportMappingPage::mapping() const
{
    CsvMapping m;
    // Read fresh from the controls on each call; nothing is cached, so during setMapping it
    // reflects only the controls already set.
    m.delimiter = static_cast<char>(cboDelimiter_->currentData().toInt());
    m.headerRecord = spnHeader_->value() - 1;
    m.firstDataRecord = spnFirst_->value() - 1;
    m.dateColumn = cboDate_->currentData().toInt();
    m.descriptionColumn = cboDescription_->currentData().toInt();
    m.descriptionFallbackColumn = cboDescriptionFallback_->currentData().toInt();
    m.amountColumn = cboAmount_->currentData().toInt();
    m.debitColumn = cboDebit_->currentData().toInt();
    m.creditColumn = cboCredit_->currentData().toInt();
    m.directionColumn = cboDirection_->currentData().toInt();
    m.moneyOutValue = us(cboMoneyOut_->currentData().toString());
    m.moneyInValue = us(cboMoneyIn_->currentData().toString());
    m.dateOrder = static_cast<DateOrder>(cboDateOrder_->currentData().toInt());
    m.decimalMark = static_cast<char>(cboDecimal_->currentData().toInt());
    m.invertSign = chkInvert_->isChecked();
    return m;
}

void ImportMappingPage::delimiterChosen()
{
    if (settingControls_) {
        return;
    }
    // The flag check above stops this from running when setMapping itself changes the separator.
    const char delimiter = static_cast<char>(cboDelimiter_->currentData().toInt());
    // Replaces the table the dialog shares, then guesses the whole mapping anew, so columns chosen
    // by hand are dropped.
    csv_.table = parseCsv(csv_.text, delimiter);
    setMapping(guessCsvMapping(csv_.table, delimiter));
}

void ImportMappingPage::refreshSample()
{
    if (settingControls_) {
        return;
    }
    const CsvMapping m = mapping();
    // When the mapping has a problem, its text is shown and Preview is disabled.
    const auto problem = m.problem();
    mappingProblem_->setText(problem ? qs(*problem) : QString());
    next_->setEnabled(!problem);
    // Cleared before the early return, so a sample from an earlier valid mapping does not stay on
    // screen.
    sample_->setRowCount(0);
    if (problem) {
        return;
    }
    // The first rows only: the whole file is read once, for the preview.
    CsvTable head;
    // Takes records from index 0 up to twelve past the first transaction record, so the header and
    // the records before it keep their indices; with firstDataRecord 2 and 100 records this gives
    // records 0 to 13.
    const std::size_t last = std::min<std::size_t>(csv_.table.records.size(), m.firstDataRecord + 12);
    head.records.assign(csv_.table.records.begin(), csv_.table.records.begin() + static_cast<std::ptrdiff_t>(last));
    // Good rows and unreadable lines come back in separate lists; they are merged and sorted by
    // line so each error appears in file order, its reason in the description column.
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
    // The table takes ownership of each new item.
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        sample_->setItem(i, 0, new QTableWidgetItem(QString::number(shown[i].line)));
        sample_->setItem(i, 1, new QTableWidgetItem(shown[i].date));
        sample_->setItem(i, 2, new QTableWidgetItem(shown[i].description));
        sample_->setItem(i, 3, new QTableWidgetItem(shown[i].amount));
    }
}

} // namespace pursekin
