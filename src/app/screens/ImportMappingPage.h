// SPDX-License-Identifier: MIT
#pragma once

// Qt first: moc reads this file and stumbles on C++20 standard headers before Qt has set up its own definitions.
#include <QWidget>

#ifndef Q_MOC_RUN
#include "import/CsvMapping.h"
#endif

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace pursekin {

/// The import dialog's first page for a CSV file: which column is what (guessed, or as chosen for the bank's
/// files before), the separator, the header and first records, the date order and decimal mark, with the first
/// rows as the mapping reads them; "Preview" goes on to the preview of every row.
class ImportMappingPage : public QWidget
{
    Q_OBJECT
public:
    /// The page shows the records of `csv`, which the dialog holds; choosing another separator parses its text
    /// again and guesses the columns anew.
    ImportMappingPage(CsvDocument& csv, QWidget* parent);

    /// Shows the mapping in the controls, and the first rows as it reads them.
    void setMapping(const CsvMapping& mapping);
    /// The mapping the controls describe.
    CsvMapping mapping() const;
    /// What the guess is unsure of, above the sample; hidden when there is nothing.
    void showDoubts(const std::vector<std::string>& doubts);

signals:
    /// "Preview": the rows are to be read with the mapping.
    void previewAsked();
    void cancelled();

private:
    void fillColumnLists();
    /// The values of the money in or out column, for the user to say which means which; the choices stay when
    /// the value is still there.
    void fillDirectionValues(const std::string& out, const std::string& in);
    void delimiterChosen();
    void refreshSample();

    CsvDocument& csv_;
    bool settingControls_ = false;
    QComboBox* cboDelimiter_ = nullptr;
    QSpinBox* spnHeader_ = nullptr;
    QSpinBox* spnFirst_ = nullptr;
    QComboBox* cboDate_ = nullptr;
    QComboBox* cboDescription_ = nullptr;
    QComboBox* cboDescriptionFallback_ = nullptr;
    QComboBox* cboAmount_ = nullptr;
    QComboBox* cboDebit_ = nullptr;
    QComboBox* cboCredit_ = nullptr;
    QComboBox* cboDirection_ = nullptr;
    QComboBox* cboMoneyOut_ = nullptr;
    QComboBox* cboMoneyIn_ = nullptr;
    QComboBox* cboDateOrder_ = nullptr;
    QComboBox* cboDecimal_ = nullptr;
    QCheckBox* chkInvert_ = nullptr;
    QTableWidget* sample_ = nullptr;
    QLabel* mappingProblem_ = nullptr;
    QLabel* guessDoubts_ = nullptr;
    QPushButton* next_ = nullptr;
};

} // namespace pursekin
