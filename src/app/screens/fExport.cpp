// SPDX-License-Identifier: MIT
#include "screens/fExport.h"

#include "budget/AppContext.h"
#include "export/CsvExport.h"
#include "shell/Dialogs.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>
#include <vector>

namespace pursekin {

namespace {
// Item data of the table choice that stands for every table. exportNow compares with it before
// casting the data to ExportTable.
constexpr int AllTables = -1;
}

fExport::fExport(Workspace& workspace, QWidget* parent) : QDialog(parent), workspace_(workspace)
{
    setObjectName("fExport");
    setWindowTitle("Export");
    table_ = new QComboBox(this);
    table_->setObjectName("cboExportTable");
    table_->setAccessibleName("Table to export");
    table_->addItem("Expenses", int(ExportTable::Expenses));
    table_->addItem("Income", int(ExportTable::Income));
    table_->addItem("Budget lines", int(ExportTable::BudgetLines));
    table_->addItem("Categories", int(ExportTable::Categories));
    table_->addItem("All four tables (one file each)", AllTables);
    period_ = new QComboBox(this);
    period_->setObjectName("cboExportPeriod");
    period_->setAccessibleName("Period to export");
    // The item data doubles as the month passed to exportCsv: -1 for all time, 0 for a whole year.
    // The value 1 only marks "one month", and the spin box then supplies the real month.
    period_->addItem("All time", -1);
    period_->addItem("One year", 0);
    period_->addItem("One month", 1);
    const Date today = workspace.app().today();
    year_ = new QSpinBox(this);
    year_->setObjectName("spnExportYear");
    year_->setAccessibleName("Year to export");
    year_->setRange(1991, 2700);
    year_->setValue(today.year());
    month_ = new QSpinBox(this);
    month_->setObjectName("spnExportMonth");
    month_->setAccessibleName("Month to export");
    month_->setRange(1, 12);
    month_->setValue(static_cast<int>(today.month()));
    auto* form = new QFormLayout;
    form->addRow("Table", table_);
    form->addRow("Period", period_);
    form->addRow("Year", year_);
    form->addRow("Month", month_);
    // Only what the period uses can be changed: no year for all time, no month for a whole year.
    const auto followPeriod = [this] {
        // Example: "One year" has data 0, which enables the year and disables the month.
        const int scope = period_->currentData().toInt();
        year_->setEnabled(scope >= 0);
        month_->setEnabled(scope == 1);
    };
    connect(period_, &QComboBox::currentIndexChanged, this, followPeriod);
    // Run once so the first state matches the initial "All time" choice, with both spin boxes
    // disabled.
    followPeriod();
    auto* ok = new QPushButton("Export", this);
    ok->setObjectName("cmdExport");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cmdCancelExport");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog closes only when every file was written. A cancelled file choice or a failed
    // write leaves it open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (exportNow()) {
            accept();
        }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool fExport::exportNow()
{
    AppContext& app = workspace_.app();
    const int choice = table_->currentData().toInt();
    std::vector<ExportTable> tables;
    if (choice == AllTables) {
        tables = {ExportTable::Expenses, ExportTable::Income, ExportTable::BudgetLines, ExportTable::Categories};
    } else {
        tables = {static_cast<ExportTable>(choice)};
    }
    const int scope = period_->currentData().toInt();
    const auto year = static_cast<std::int16_t>(year_->value());
    // Traced: "One month" with month 3 gives month 3, "One year" gives 0 and "All time" gives -1.
    // The year is passed in every case.
    const auto month = static_cast<std::int16_t>(scope == 1 ? month_->value() : scope);
    const QString suggested =
        "pursekin-" + (tables.size() == 1 ? qs(exportName(tables.front())) : QString("export")) + ".csv";
    const std::optional<QString> chosen = workspace_.dialogs().chooseExportFile(suggested, this);
    if (!chosen) {
        return false;
    }
    QStringList written;
    for (const ExportTable t : tables) {
        QString file = *chosen;
        if (tables.size() > 1) {
            const QFileInfo info(*chosen);
            // With several tables, each file name comes from the chosen one, and the chosen file
            // itself is not written. Choosing dir/data.csv writes dir/data-<export name>.csv for
            // each table.
            file = info.path() + "/" + info.completeBaseName() + "-" + qs(exportName(t)) + ".csv";
        }
        std::string error;
        // Each table is written in turn, and the first failure stops the loop. Files written
        // before it stay on disk, and the success message is not shown.
        try {
            const std::string csv = exportCsv(app, t, month, year);
            if (!writeFileAtomically(app.files, us(file), csv, error)) {
                app.prompt.show("The export was not written: " + error, "Export", PromptButtons::Ok,
                                PromptIcon::Warning);
                return false;
            }
        } catch (const std::exception& e) {
            app.prompt.show(std::string("The export was not written: ") + e.what(), "Export", PromptButtons::Ok,
                            PromptIcon::Warning);
            return false;
        }
        written << file;
    }
    // Lists every path written, joined with commas.
    app.prompt.show("Exported to " + us(written.join(", ")) + ".", "Export", PromptButtons::Ok,
                    PromptIcon::Information);
    return true;
}

} // namespace pursekin
