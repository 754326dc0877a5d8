// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "import/CsvMapping.h"
#include "import/ImportPlan.h"
#include "import/ImportSettings.h"

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace pursekin {

class AppContext;
class ImportMappingPage;
class ImportModel;

/// File > "Import Statement…": for a CSV file first the mapping page (which column is what, guessed, with the first
/// rows as they will be read), then the preview of every row with its tick, category and flags, and the import.
/// Nothing reaches the tables before "Import"; the import lands whole or not at all.
class fImport : public QDialog
{
    Q_OBJECT
public:
    fImport(AppContext& app, const QString& fileName, std::string bytes, QWidget* parent);

    /// False when the file could not be read as a statement at all (the user has been told why).
    bool ready() const { return ready_; }

    /// The mapping page's "Preview" button: reads the rows with the mapping and shows the preview.
    void showPreview();
    /// The "Import" button. True when the rows were imported and the dialog closed.
    bool importTicked();
    /// The "Add to Budget" button for a preview row: the row's category (or, for a row without one, the category
    /// chosen beside the button, which the row then takes) gets a line of 0.00 in the row's month.
    bool addCategoryToBudget(int row);

    /// The category chosen beside "Set Category" given to every selected expense row; the number of rows changed.
    int setCategoryOfSelection();

    /// "Always put descriptions containing … into …": keeps the rule in the settings file and gives its category to
    /// every expense row without one whose description matches. False when the text is empty or no category is
    /// chosen (the user is told).
    bool addRule(const QString& contains, std::int32_t catId);
    /// Forgets the rule at the index of the rule list; rows keep the categories they have.
    void removeRule(int index);

    CsvMapping currentMapping() const;
    ImportModel* model() const { return model_; }
    ImportPlan& plan() { return plan_; }

private:
    void buildPreviewPage();
    void buildPlan(StatementRead read);
    void updateSummary();
    void refuse(const std::string& text);
    /// Asks whether the dates of a file that reads both ways are month first; nothing when the user cancels.
    std::optional<DateOrder> askDateOrder(const StatementRead& read);
    void showRowReason();
    void fillRules();

    AppContext& app_;
    QString fileName_;
    std::string bytes_;
    bool ready_ = false;
    bool isCsv_ = false;
    CsvDocument csv_;
    /// The mapping the preview was made with, remembered when the import is committed.
    std::optional<RememberedLayout> layout_;
    ExistingRecords existing_;
    ImportPlan plan_;

    QStackedWidget* pages_ = nullptr;
    ImportMappingPage* mapping_ = nullptr;

    QLabel* summary_ = nullptr;
    QLabel* notes_ = nullptr;
    QLabel* rowReason_ = nullptr;
    QComboBox* bulkCategory_ = nullptr;
    QPushButton* setCategory_ = nullptr;
    std::vector<std::string> readNotes_;
    QLineEdit* ruleText_ = nullptr;
    QListWidget* rules_ = nullptr;
    QTableView* preview_ = nullptr;
    ImportModel* model_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* addToBudget_ = nullptr;
    QComboBox* addCategory_ = nullptr;
    QPushButton* import_ = nullptr;
};

} // namespace pursekin
