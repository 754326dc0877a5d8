// SPDX-License-Identifier: MIT
// The import dialog driven as a user would: map a CSV, untick a row, fix a category, import; a failing save leaves
// everything as it was. And the export of a table.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <cmath>

#ifndef Q_MOC_RUN
#include "budget/cExpense.h"
#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "screens/ImportModel.h"
#include "screens/fExport.h"
#include "screens/fImport.h"
#endif

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Writes the four tables every test here builds on: two categories, a March 2004 budget for each,
// one expense and one income. Later checks compare whole tables with these exact lines, so the ids
// the tests expect for new records follow from them: the next expense is 2 and the next budget row
// is 3.
void writeFixture(GuiHarness& h)
{
    h.writeTable("category.txt", {"1|Food", "2|Rent"});
    h.writeTable("budget.txt", {"1|3|2004|1|200", "2|3|2004|2|800"});
    h.writeTable("expense.txt", {"1|3/1/2004|1|Corner Shop|5"});
    h.writeTable("income.txt", {"1|3/1/2004|Salary|1000"});
}

// Writes a semicolon CSV with CRLF endings and a title line above the header, as some bank exports
// have. Its dates are day first and its amounts use a comma decimal mark and a dot for thousands.
// The last line, 31.02.2004, is no real day, so it gives the statement one line that cannot be
// read.
QString writeStatement(GuiHarness& h)
{
    const QString file = h.path("statement.csv");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write("Bank statement export\r\n"
              "Date;Text;Amount\r\n"
              "03.03.2004;corner  shop;-12,50\r\n"
              "04.03.2004;Landlord;-800,00\r\n"
              "05.03.2004;Salary;1.500,00\r\n"
              "31.02.2004;Broken;-1,00\r\n");
    // The path is returned so the caller can queue it as the file the chooser gives back.
    return file;
}

} // namespace

// Each slot drives the import or export dialog the way a user would, through the harness. Any
// prompt the code will show is answered in advance with harness().prompt.answer, usually with its
// exact text. Any file chooser is fed by pushing a path onto harness().dialogs before the call
// that opens it.
class tst_Import : public GuiTestBase
{
    Q_OBJECT

private:
    // Sets up the fixture, the active main window and the queued statement, then opens the dialog.
    // It returns nullptr when startActive fails, so every caller QVERIFYs the result. The
    // statement path must be queued before importStatement, because that call asks the chooser for
    // its file.
    fImport* openImport()
    {
        writeFixture(harness());
        Main* main = harness().startActive();
        if (!main) {
            return nullptr;
        }
        harness().dialogs.statementFiles.push_back(writeStatement(harness()));
        return main->importStatement();
    }

private slots:
    // The full path through the dialog: the guessed mapping, the preview and its flags, the
    // category editor, unticking and fixing rows, importing, and a second import of the same file.
    void mapUntickFixCategoryAndImport()
    {
        restartHarness(Date::fromYmd(2004, 3, 6)); // so the imported days are recent activity
        fImport* dialog = openImport();
        QVERIFY(dialog);
        auto* pages = dialog->findChild<QStackedWidget*>("pages");
        // Page 0 holds the mapping and page 1 the preview.
        QCOMPARE(pages->currentIndex(), 0);
        const CsvMapping guessed = dialog->currentMapping();
        QCOMPARE(guessed.delimiter, ';');
        QCOMPARE(guessed.headerRecord, 1);
        QCOMPARE(guessed.amountColumn, 2);
        QCOMPARE(guessed.decimalMark, ',');
        auto* sample = dialog->findChild<QTableWidget*>("tblSample");
        // One sample row per data line, the broken one included. The amount is shown again with a
        // dot mark, and the broken row carries the reason its date failed instead of a value.
        QCOMPARE(sample->rowCount(), 4);
        QCOMPARE(sample->item(0, 3)->text(), QString("-12.50"));
        QCOMPARE(sample->item(3, 2)->text(), QString("the date \"31.02.2004\" cannot be read"));

        // The preview button switches to page 1 and fills the model the rest of the test reads.
        dialog->findChild<QPushButton*>("cmdPreview")->click();
        QCOMPARE(pages->currentIndex(), 1);
        ImportModel* model = dialog->model();
        // Line is the 1-based line of the file. Worked through: 1 is the title, 2 the header, 3 to
        // 5 the three transactions, and 6 the broken line, which row 3 reports.
        QCOMPARE(model->rowCount(), 4); // three rows and the unreadable line
        // The one recorded expense, "Corner Shop", is in category 1, Food. The guess still finds
        // it for "corner  shop", despite the different case and the double space.
        QCOMPARE(model->index(0, ImportModel::Category).data().toString(), QString("Food")); // guessed
        QCOMPARE(model->index(0, ImportModel::Tick).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->index(1, ImportModel::Flags).data().toString(), QString("choose a category"));
        // A positive amount (1.500,00) makes the row income; the negative ones are expenses.
        QCOMPARE(model->index(2, ImportModel::Kind).data().toString(), QString("Income"));
        QCOMPARE(model->index(3, ImportModel::Line).data().toInt(), 6);
        // The unreadable line cannot be ticked, so it can never be imported as it stands.
        QVERIFY(!(model->flags(model->index(3, ImportModel::Tick)) & Qt::ItemIsUserCheckable));
        // Every flag is readable on the preview's white: at least the 4.5:1 contrast asked of normal text.
        const auto luminance = [](const QColor& c) {
            // Turns a 0..1 sRGB channel into linear light: a straight division below the small
            // threshold, and the 2.4 power curve above it.
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            // Relative luminance weights the channels by the eye's sensitivity, green most and
            // blue least.
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        // Only rows whose flag sets a foreground colour are checked; the rest use the view's
        // default text colour.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant ink = model->index(row, ImportModel::Flags).data(Qt::ForegroundRole);
            if (ink.isValid()) {
                // Contrast against white is (1 + 0.05) / (L + 0.05). Black (L = 0) gives 21:1.
                // Reaching 4.5:1 needs L at most about 0.183.
                const double contrast = 1.05 / (luminance(ink.value<QBrush>().color()) + 0.05);
                QVERIFY2(contrast >= 4.5, qPrintable(QString("row %1: %2:1").arg(row).arg(contrast)));
            }
        }

        // The category picker offers the categories budgeted in the row's month.
        auto* preview = dialog->findChild<QTableView*>("tblPreview");
        // Row 1 is the Landlord line, dated March 2004. Both categories have budget rows for that
        // month, so both are offered after the leading empty choice.
        const QModelIndex landlordCategory = model->index(1, ImportModel::Category);
        // The editor is made with a default style option and no view owns it, so the unique_ptr
        // does. It is destroyed by reset before the model is changed further.
        std::unique_ptr<QWidget> editor(preview->itemDelegateForColumn(ImportModel::Category)
                                            ->createEditor(preview->viewport(), {}, landlordCategory));
        auto* picker = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(picker);
        QStringList offered;
        for (int i = 0; i < picker->count(); ++i) {
            offered << picker->itemText(i);
        }
        QCOMPARE(offered, QStringList({"", "Food", "Rent"}));
        editor.reset();

        // Unticking the Salary row and giving Landlord category 2 (Rent) leaves two ticked
        // expenses and no income. That matches the answer queued for the result prompt.
        QVERIFY(model->setData(model->index(2, ImportModel::Tick), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(model->setData(model->index(1, ImportModel::Category), 2, Qt::EditRole));
        // Setting the missing category clears the row's flag and ticks it without a separate call.
        QCOMPARE(model->index(1, ImportModel::Tick).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        harness().prompt.answer(PromptAnswer::Ok, "Imported 2 expenses and 0 income records.");
        dialog->findChild<QPushButton*>("cmdImport")->click();
        // The new ids continue from the fixture's 1. Dates are written month first without
        // padding. Amounts are stored positive with trailing zeros dropped (12.50 becomes 12.5),
        // and the description is kept exactly as read, double space included.
        QCOMPARE(
            harness().readTable("expense.txt"),
            QStringList({"1|3/1/2004|1|Corner Shop|5", "2|3/3/2004|1|corner  shop|12.5", "3|3/4/2004|2|Landlord|800"}));
        // Salary was unticked, so the income table is unchanged.
        QCOMPARE(harness().readTable("income.txt"), QStringList({"1|3/1/2004|Salary|1000"}));
        QVERIFY(harness().main().findChild<QPlainTextEdit*>()->toPlainText().contains("Landlord"));
        // The mapping chosen for this header is written to the settings file; the next import
        // reads it back.
        QVERIFY(harness().readSettings().contains("[ImportMappings]"));

        // The same file again: what was imported is on record and unticked; only the row left out is offered.
        harness().dialogs.statementFiles.push_back(harness().path("statement.csv"));
        // The same file again. Corner shop and Landlord now match recorded expenses, so they are
        // unticked as duplicates. Only Salary, row 2, is ticked, giving a ticked count of 1. The
        // reject closes the dialog without importing.
        fImport* again = harness().main().importStatement();
        QVERIFY(again);
        QCOMPARE(again->currentMapping(), guessed); // remembered for this header
        again->showPreview();
        QCOMPARE(again->plan().tickedCount(), std::size_t(1));
        QCOMPARE(again->plan().rows[0].duplicateOf, std::string("a recorded transaction"));
        QCOMPARE(again->plan().rows[1].duplicateOf, std::string("a recorded transaction"));
        QVERIFY(again->plan().rows[2].ticked);
        again->reject();
    }

    // No restartHarness here, so the harness's default today applies.
    void failingSaveLeavesEverythingAsBefore()
    {
        fImport* dialog = openImport();
        QVERIFY(dialog);
        dialog->showPreview();
        // A non-empty directory now takes the name expense.txt_TEMP next to the data file, and the
        // import below is expected to fail to save.
        QDir(harness().path("DataFiles")).mkpath("expense.txt_TEMP/blocker");
        // The file and the in-memory record count are taken before the import. The checks after it
        // require both to be unchanged, so a failed save must also undo the records already added
        // in memory.
        const QStringList expenses = harness().readTable("expense.txt");
        const long long inMemory = harness().app().gExpense->table().RecordCount();
        QVERIFY(dialog->plan().tickedCount() > 0);
        harness().prompt.answer(PromptAnswer::Ok);
        dialog->importTicked();
        // A single prompt means the failure message was shown and no success message followed it.
        QCOMPARE(harness().prompt.prompts().size(), std::size_t(1));
        QVERIFY2(harness().prompt.prompts().back().text.starts_with("Nothing was imported: Could not save "),
                 harness().prompt.prompts().back().text.c_str());
        QCOMPARE(harness().readTable("expense.txt"), expenses);
        QCOMPARE(harness().readTable("income.txt"), QStringList({"1|3/1/2004|Salary|1000"}));
        QCOMPARE(harness().app().gExpense->table().RecordCount(), inMemory);
        // The dialog stays open, so the user keeps the preview and can try again.
        QVERIFY(dialog->isVisible());
    }

    // The QIF record (D date, T amount, P payee, ^ end) falls in February 2004, and the fixture
    // budgets only March. The row is therefore flagged and left unticked until a category is added
    // to that month's budget.
    void addsACategoryToAMonthWithoutBudget()
    {
        writeFixture(harness());
        Main* main = harness().startActive();
        QVERIFY(main);
        const QString file = harness().path("february.qif");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("!Type:Cash\nD2/10/2004\nT-30.00\nPPlumber\n^\n");
        out.close();
        harness().dialogs.statementFiles.push_back(file);
        fImport* dialog = main->importStatement();
        QVERIFY(dialog);
        ImportModel* model = dialog->model();
        QCOMPARE(model->index(0, ImportModel::Flags).data().toString(), QString("the month has no budget"));
        QVERIFY(!dialog->plan().rows[0].ticked);
        auto* category = dialog->findChild<QComboBox*>("cboAddCategory");
        category->setCurrentIndex(category->findText("Rent"));
        // addCategoryToBudget appends budget row 3 for month 2 of 2004, with category 2 (Rent) and
        // an amount of 0. The row then takes that category, loses its flag and is ticked.
        QVERIFY(dialog->addCategoryToBudget(0));
        QCOMPARE(harness().readTable("budget.txt"), QStringList({"1|3|2004|1|200", "2|3|2004|2|800", "3|2|2004|2|0"}));
        QCOMPARE(model->index(0, ImportModel::Category).data().toString(), QString("Rent"));
        QCOMPARE(model->index(0, ImportModel::Flags).data().toString(), QString());
        QVERIFY(dialog->plan().rows[0].ticked);
        dialog->reject();
    }

    // Covers a file with no header, whose columns are date, description, cheque number and amount.
    void headerlessColumnsSpelledDatesDoubtsAndCategoriesInBulk()
    {
        restartHarness(Date::fromYmd(2004, 3, 31));
        writeFixture(harness());
        Main* main = harness().startActive();
        QVERIFY(main);
        const QString file = harness().path("headerless.csv");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("03/11/2004,Kiosk,122,-7.00\n03/12/2004,Bakery,123,-8.00\n");
        out.close();
        harness().dialogs.statementFiles.push_back(file);
        fImport* dialog = main->importStatement();
        QVERIFY(dialog);
        auto* amount = dialog->findChild<QComboBox*>("cboAmountColumn");
        // With no header a column is named by its 1-based number and first value. Column 3's
        // cheque numbers (122, 123) are not taken as the amount.
        QCOMPARE(amount->currentText(), QString("4: -7.00")); // named by its first value, not the cheque number
        // Both orders read every date and both run in sequence: the dialog says so instead of guessing silently.
        auto* doubts = dialog->findChild<QLabel*>("lblGuessDoubts");
        // 03/11 and 03/12 read as dates in either order, and in either order they fall one after
        // the other. The guess is therefore shown as a doubt instead of being taken silently.
        QVERIFY(!doubts->isHidden());
        QVERIFY(doubts->text().contains("Choose the order of the dates"));
        auto* sample = dialog->findChild<QTableWidget*>("tblSample");
        // The sample spells the date out, so the order in use can be seen: month first here.
        QCOMPARE(sample->item(0, 1)->text(), QString("11 March 2004"));

        dialog->showPreview();
        ImportModel* model = dialog->model();
        auto* preview = dialog->findChild<QTableView*>("tblPreview");
        auto* reason = dialog->findChild<QLabel*>("lblRowReason");
        preview->setCurrentIndex(model->index(1, ImportModel::Description));
        QCOMPARE(reason->text(), QString("Line 2: choose a category"));
        // The bulk category goes to every selected row. Once both rows have Food they are ticked
        // and the reason label clears.
        preview->selectAll();
        auto* category = dialog->findChild<QComboBox*>("cboBulkCategory");
        category->setCurrentIndex(category->findText("Food"));
        dialog->findChild<QPushButton*>("cmdSetCategory")->click();
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(model->index(row, ImportModel::Category).data().toString(), QString("Food"));
            QCOMPARE(model->index(row, ImportModel::Tick).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        }
        QCOMPARE(reason->text(), QString());
        QCOMPARE(dialog->findChild<QLabel*>("lblSummary")->text(),
                 QString("2 of 2 rows ticked for import; 0 lines could not be read."));
        dialog->reject();
    }

    // A rule matches text within a description. "kiosk" is typed in lower case and still matches
    // "KIOSK 12 MAIN ST", as the category that follows shows.
    void categoryRulesAreKeptAppliedAndRemoved()
    {
        restartHarness(Date::fromYmd(2004, 3, 31));
        writeFixture(harness());
        Main* main = harness().startActive();
        QVERIFY(main);
        const QString file = harness().path("kiosk.qif");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("!Type:Bank\nD3/10/2004\nT-4.00\nPKIOSK 12 MAIN ST\n^\n");
        out.close();
        harness().dialogs.statementFiles.push_back(file);
        fImport* dialog = main->importStatement();
        QVERIFY(dialog);
        ImportModel* model = dialog->model();
        QCOMPARE(model->index(0, ImportModel::Flags).data().toString(), QString("choose a category"));
        dialog->findChild<QTableView*>("tblPreview")->setCurrentIndex(model->index(0, ImportModel::Description));
        auto* text = dialog->findChild<QLineEdit*>("txtRuleText");
        // The rule text starts as the selected row's description so the user can cut it down.
        QCOMPARE(text->text(), QString("KIOSK 12 MAIN ST")); // the selected row's description, to shorten
        text->setText("kiosk");
        auto* category = dialog->findChild<QComboBox*>("cboBulkCategory");
        category->setCurrentIndex(category->findText("Food"));
        dialog->findChild<QPushButton*>("cmdAddRule")->click();
        QCOMPARE(model->index(0, ImportModel::Category).data().toString(), QString("Food"));
        QCOMPARE(model->index(0, ImportModel::Tick).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Adding a rule applies it to the open preview at once and stores it in settings, so later
        // imports find it.
        QVERIFY(harness().readSettings().contains("[ImportCategoryRules]"));
        harness().prompt.answer(PromptAnswer::Ok, "Imported 1 expense and 0 income records.");
        QVERIFY(dialog->importTicked());

        // The next statement's rows are guessed by the rule; removing it forgets it.
        harness().dialogs.statementFiles.push_back(file);
        // A new dialog for the same file takes its category from the stored rule.
        fImport* again = main->importStatement();
        QVERIFY(again);
        QCOMPARE(again->model()->index(0, ImportModel::Category).data().toString(), QString("Food"));
        auto* rules = again->findChild<QListWidget*>("lstCategoryRules");
        QCOMPARE(rules->count(), 1);
        QCOMPARE(rules->item(0)->text(), QString("Descriptions containing \u201Ckiosk\u201D go into Food"));
        rules->setCurrentRow(0);
        // Removing the rule also drops it from settings: the third import gets no category.
        again->findChild<QPushButton*>("cmdRemoveRule")->click();
        QCOMPARE(rules->count(), 0);
        again->reject();
        harness().dialogs.statementFiles.push_back(file);
        fImport* third = main->importStatement();
        QVERIFY(third);
        QCOMPARE(third->model()->index(0, ImportModel::Category).data().toString(), QString());
        third->reject();
    }

    // Cells typed in the preview are checked again at once. An unread line becomes a real row when
    // its missing date and amount are given.
    void badRowsAreEditedAndUnreadLinesCompletedInThePreview()
    {
        restartHarness(Date::fromYmd(2004, 3, 6));
        fImport* dialog = openImport();
        QVERIFY(dialog);
        dialog->showPreview();
        ImportModel* model = dialog->model();
        auto* summary = dialog->findChild<QLabel*>("lblSummary");
        // At the start, corner shop and Salary are ticked, Landlord lacks a category, and the
        // broken line counts as unread.
        QCOMPARE(summary->text(), QString("2 of 3 rows ticked for import; 1 line could not be read."));
        const auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
        const auto ticked = [&](int row) {
            return model->index(row, ImportModel::Tick).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        };

        // A row's date, amount and description are typed over, and checked again at once.
        QVERIFY(model->setData(model->index(0, ImportModel::DateColumn), "03/09/2004", Qt::EditRole));
        // Today is 6 March 2004. The typed date is read month first as 9 March, so the row is
        // flagged and unticked.
        QCOMPARE(cell(0, ImportModel::Flags), QString("the date 03/09/2004 is after today"));
        QVERIFY(!ticked(0));
        // A dotted date is accepted and shown again in the month-first slash form.
        QVERIFY(model->setData(model->index(0, ImportModel::DateColumn), "03.03.2004", Qt::EditRole));
        QCOMPARE(cell(0, ImportModel::DateColumn), QString("03/03/2004"));
        QVERIFY(ticked(0));
        // An impossible date and a zero amount are refused: setData returns false and the cell
        // keeps its value.
        QVERIFY(!model->setData(model->index(0, ImportModel::DateColumn), "31/02/2004", Qt::EditRole));
        QVERIFY(!model->setData(model->index(0, ImportModel::Amount), "0", Qt::EditRole));
        // A positive amount typed on an expense row keeps it an expense.
        QVERIFY(model->setData(model->index(0, ImportModel::Amount), "13.00", Qt::EditRole));
        QCOMPARE(cell(0, ImportModel::Amount), QString("13.00"));
        QCOMPARE(cell(0, ImportModel::Kind), QString("Expense"));
        // An empty description is accepted but flagged; Landlord is put back so the row can be
        // imported.
        QVERIFY(model->setData(model->index(1, ImportModel::Description), "", Qt::EditRole));
        QCOMPARE(cell(1, ImportModel::Flags), QString("the description is empty"));
        QVERIFY(model->setData(model->index(1, ImportModel::Description), "Landlord", Qt::EditRole));

        // The line whose date could not be read keeps its description; a date and an amount make it a row.
        QCOMPARE(cell(3, ImportModel::Description), QString("Broken"));
        QVERIFY(model->flags(model->index(3, ImportModel::DateColumn)) & Qt::ItemIsEditable);
        QVERIFY(model->setData(model->index(3, ImportModel::DateColumn), "03/05/2004", Qt::EditRole));
        // Text that is not a number is refused, and the line still counts as an error until a
        // valid amount is given.
        QVERIFY(!model->setData(model->index(3, ImportModel::Amount), "one", Qt::EditRole));
        QCOMPARE(dialog->plan().errors.size(), std::size_t(1));
        // The negative amount makes the line an expense row. The row count stays 4 and the line
        // keeps its number, 6.
        QVERIFY(model->setData(model->index(3, ImportModel::Amount), "-1.00", Qt::EditRole));
        QCOMPARE(dialog->plan().errors.size(), std::size_t(0));
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(cell(3, ImportModel::Line), QString("6"));
        QCOMPARE(cell(3, ImportModel::Kind), QString("Expense"));
        QCOMPARE(cell(3, ImportModel::Flags), QString("choose a category"));
        QCOMPARE(summary->text(), QString("2 of 4 rows ticked for import; 0 lines could not be read."));

        // Rent for Landlord and Food for Broken tick both rows, giving three expenses and the
        // Salary income.
        QVERIFY(model->setData(model->index(1, ImportModel::Category), 2, Qt::EditRole));
        QVERIFY(model->setData(model->index(3, ImportModel::Category), 1, Qt::EditRole));
        QVERIFY(ticked(3));
        harness().prompt.answer(PromptAnswer::Ok, "Imported 3 expenses and 1 income record.");
        QVERIFY(dialog->importTicked());
        // Corner shop is saved with the edited 13 in place of 12.50, and Broken gets the 3/5/2004
        // date typed for it.
        QCOMPARE(harness().readTable("expense.txt"),
                 QStringList({"1|3/1/2004|1|Corner Shop|5", "2|3/3/2004|1|corner  shop|13", "3|3/4/2004|2|Landlord|800",
                              "4|3/5/2004|1|Broken|1"}));
    }

    // The Description column is empty on two of the three lines. Payee, the fuller column, becomes
    // the description, and Description is kept as the fallback for lines where Payee is empty.
    void takesTheDescriptionFromTheColumnThatIsFilled()
    {
        writeFixture(harness());
        Main* main = harness().startActive();
        QVERIFY(main);
        const QString file = harness().path("payees.csv");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("Date,Description,Payee,Amount\r\n03/01/2004,,Kiosk,-7.00\r\n03/02/2004,,Bakery,-8.00\r\n"
                  "03/03/2004,Card fee,,-1.00\r\n");
        out.close();
        harness().dialogs.statementFiles.push_back(file);
        fImport* dialog = main->importStatement();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QComboBox*>("cboDescriptionColumn")->currentText(), QString("3: Payee"));
        auto* otherwise = dialog->findChild<QComboBox*>("cboDescriptionFallbackColumn");
        QCOMPARE(otherwise->currentText(), QString("2: Description"));
        auto* sample = dialog->findChild<QTableWidget*>("tblSample");
        QCOMPARE(sample->item(2, 2)->text(), QString("Card fee"));
        // Data -1 means no fallback column, so the card fee line, whose Payee is empty, loses its
        // description.
        otherwise->setCurrentIndex(otherwise->findData(-1));
        QCOMPARE(sample->item(2, 2)->text(), QString("the description is empty"));
        dialog->reject();
    }

    // Amounts here carry no sign; a separate column says which way the money went, in words the
    // guess does not recognise.
    void mapsTheValuesOfAMoneyInOrOutColumnAndRemembersThem()
    {
        restartHarness(Date::fromYmd(2004, 3, 31));
        writeFixture(harness());
        Main* main = harness().startActive();
        QVERIFY(main);
        const QString file = harness().path("signs.csv");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("Date;Description;Amount;Kind\r\n03.03.2004;Kiosk;7,00;Obciazenie\r\n"
                  "05.03.2004;Salary;100,00;Uznanie\r\n");
        out.close();
        harness().dialogs.statementFiles.push_back(file);
        fImport* dialog = main->importStatement();
        QVERIFY(dialog);
        QCOMPARE(dialog->currentMapping().directionColumn, -1); // words Pursekin does not know
        auto* direction = dialog->findChild<QComboBox*>("cboDirectionColumn");
        // The combo's data is the zero-based column, so 3 is Kind.
        direction->setCurrentIndex(direction->findData(3));
        auto* sample = dialog->findChild<QTableWidget*>("tblSample");
        // Until the two words are mapped, every row of that column is reported as unreadable.
        QVERIFY(sample->item(0, 2)->text().startsWith("\"Obciazenie\" says neither money in nor out"));
        auto* moneyOut = dialog->findChild<QComboBox*>("cboMoneyOutValue");
        auto* moneyIn = dialog->findChild<QComboBox*>("cboMoneyInValue");
        // The list offers the usual words plus this column's two distinct values.
        QCOMPARE(moneyOut->count(), 3); // the usual words, and the column's two values
        moneyOut->setCurrentIndex(moneyOut->findText("Obciazenie"));
        moneyIn->setCurrentIndex(moneyIn->findText("Uznanie"));
        // The mapped words give the sign: the money-out value turns 7,00 into -7.00.
        QCOMPARE(sample->item(0, 3)->text(), QString("-7.00"));
        QCOMPARE(sample->item(1, 3)->text(), QString("100.00"));

        dialog->showPreview();
        ImportModel* model = dialog->model();
        QCOMPARE(model->index(0, ImportModel::Kind).data().toString(), QString("Expense"));
        QCOMPARE(model->index(1, ImportModel::Kind).data().toString(), QString("Income"));
        // Only the expense needs a category here; the income row is imported without one.
        QVERIFY(model->setData(model->index(0, ImportModel::Category), 1, Qt::EditRole));
        harness().prompt.answer(PromptAnswer::Ok, "Imported 1 expense and 1 income record.");
        QVERIFY(dialog->importTicked());

        // The bank's next file is read with the values the user chose.
        harness().dialogs.statementFiles.push_back(file);
        // The chosen values are saved with the mapping for this header and come back on the next
        // import of the same file.
        fImport* again = main->importStatement();
        QVERIFY(again);
        QCOMPARE(again->currentMapping().moneyOutValue, std::string("Obciazenie"));
        QCOMPARE(again->findChild<QComboBox*>("cboMoneyInValue")->currentText(), QString("Uznanie"));
        again->reject();
    }

    // Both QIF records are dated 3/2/2004, which reads either way, so the user is asked once per
    // import and each answer must be queued before that import.
    void asksTheOrderOfQifDatesThatReadBothWays()
    {
        restartHarness(Date::fromYmd(2004, 3, 31));
        writeFixture(harness());
        Main* main = harness().startActive();
        QVERIFY(main);
        const QString file = harness().path("both-ways.qif");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("!Type:Bank\nD3/2/2004\nT-2.00\nPTea\n^\nD3/2/2004\nT-3.00\nPCake\n^\n");
        out.close();
        const std::string question =
            "Every date in the file can be read month first or day first, and nothing in the file tells which is "
            "meant. The first would be 2 March 2004 read month first, or 3 February 2004 read day first. Are the "
            "dates written month first?\n\nYes: month first. No: day first. Cancel: do not import the file.";
        harness().prompt.answer(PromptAnswer::No, question);
        harness().dialogs.statementFiles.push_back(file);
        fImport* dialog = main->importStatement();
        QVERIFY(dialog);
        // No means day first: 3 February 2004, which the preview shows month first as 02/03/2004.
        QCOMPARE(dialog->model()->index(1, ImportModel::DateColumn).data().toString(), QString("02/03/2004"));
        dialog->reject();

        harness().prompt.answer(PromptAnswer::Yes, question);
        harness().dialogs.statementFiles.push_back(file);
        dialog = main->importStatement();
        QVERIFY(dialog);
        QCOMPARE(dialog->model()->index(1, ImportModel::DateColumn).data().toString(), QString("03/02/2004"));
        dialog->reject();

        harness().prompt.answer(PromptAnswer::Cancel, question);
        harness().dialogs.statementFiles.push_back(file);
        // Cancel stops the import, so no dialog is returned.
        QVERIFY(!main->importStatement());
    }

    void readsALargeStatementOnAWorkerThread()
    {
        writeFixture(harness());
        Main* main = harness().startActive();
        QVERIFY(main);
        // An OFX SGML header and body; its inner tags have no closing tags, as that form allows.
        QByteArray ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS>"
                         "<CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKTRANLIST>\n";
        constexpr int Rows = 12000; // over the size that is read behind a progress dialog
        // The amounts cycle from 1.25 to 90.25, and each transaction gets a unique FITID and name.
        for (int i = 0; i < Rows; ++i) {
            ofx += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20040302<TRNAMT>-" + QByteArray::number(i % 90 + 1) +
                   ".25<FITID>" + QByteArray::number(i) + "<NAME>Corner shop number " + QByteArray::number(i) +
                   "</STMTTRN>\n";
        }
        ofx += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
        // The check confirms the file really crosses 1 MiB, as the comment on Rows says it must.
        QVERIFY(ofx.size() > 1024 * 1024);
        const QString file = harness().path("large.ofx");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(ofx);
        out.close();
        harness().dialogs.statementFiles.push_back(file);
        fImport* dialog = main->importStatement();
        QVERIFY(dialog);
        QCOMPARE(dialog->plan().rows.size(), std::size_t(Rows));
        // The last row keeps the last record's name, so the order of the records survives the
        // worker thread.
        QCOMPARE(dialog->plan().rows.back().source.description, std::string("Corner shop number 11999"));
        dialog->reject();
    }

    void refusesAFileTooLargeForAStatementBeforeReadingIt()
    {
        writeFixture(harness());
        Main* main = harness().startActive();
        QVERIFY(main);
        const QString file = harness().path("huge.csv");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file is refused by its size alone. The message gives 2.0 GB against a 100 MB limit.
        QVERIFY(out.resize(qint64(2) * 1024 * 1024 * 1024)); // sparse: no disk is used, and nothing reads it
        out.close();
        harness().dialogs.statementFiles.push_back(file);
        harness().prompt.answer(
            PromptAnswer::Ok, "The file is 2.0 GB, larger than the 100 MB a statement may have, so it was not read. A "
                              "bank statement is far smaller: check that this is the statement, or download a "
                              "shorter period from the bank.");
        QVERIFY(!main->importStatement());
        // Removed at once so the large file does not stay in the harness folder.
        QFile::remove(file);
    }

    void exportsATableForAMonth()
    {
        writeFixture(harness());
        Main* main = harness().startActive();
        QVERIFY(main);
        fExport* dialog = main->exportRecords();
        // The output below shows that index 2 picks a period holding the fixture's 1 March 2004
        // expense.
        dialog->findChild<QComboBox*>("cboExportPeriod")->setCurrentIndex(2);
        const QString file = harness().path("out.csv");
        harness().dialogs.exportFiles.push_back(file);
        harness().prompt.answer(PromptAnswer::Ok, "Exported to " + file.toStdString() + ".");
        QVERIFY(dialog->exportNow());
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The export has a header row, ISO dates, the category name next to its id, two-decimal
        // amounts and CRLF endings.
        QCOMPARE(in.readAll(), QByteArray("ID,Date,CategoryID,Category,Description,Amount\r\n"
                                          "1,2004-03-01,1,Food,Corner Shop,5.00\r\n"));
        dialog->reject();
    }
};

// QTEST_MAIN makes the application object and runs each private slot in turn. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_Import)
#include "tst_import.moc"
