// SPDX-License-Identifier: MIT
#include "reports/fMonthYear.h"

#include "budget/AppContext.h"
#include "reports/MonthYearList.h"
#include "shell/Ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pursekin {

// Builds the combo box and both buttons, fills the list from the budget, then sets ReportMonth and
// ReportYear to -1. A caller that reads them after the dialog closes sees -1 unless select reached
// accept.
fMonthYear::fMonthYear(AppContext& app, QWidget* parent)
    : QDialog(parent), app_(app), cMonthYear_(new QComboBox(this)), command1_(new QPushButton("Select", this)),
      command2_(new QPushButton("Cancel", this))
{
    setObjectName("fMonthYear");
    setWindowTitle("Get Month and Year");
    setModal(true);

    cMonthYear_->setObjectName("cMonthYear");
    cMonthYear_->setAccessibleName("Month and year");
    // The box is editable but NoInsert, so typed text is never added as an item. Whatever is typed
    // is checked against entries_ in select.
    cMonthYear_->setEditable(true);
    cMonthYear_->setInsertPolicy(QComboBox::NoInsert);
    cMonthYear_->lineEdit()->setAccessibleName(cMonthYear_->accessibleName()); // the typing part has the focus
    cMonthYear_->setMinimumWidth(twipsToPixels(2400));
    command1_->setObjectName("Command1");
    command1_->setDefault(true);
    command2_->setObjectName("Command2");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command1_);
    buttons->addWidget(command2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cMonthYear_);
    layout->addLayout(buttons);
    // Wide enough that the title bar shows the whole caption beside its buttons.
    setMinimumWidth(std::max(layout->minimumSize().width(),
                             fontMetrics().horizontalAdvance(windowTitle()) * 5 / 4 + twipsToPixels(2000)));

    const Date today = app_.today();
    // The list is built for today's month and year; list.selected is an index into list.entries,
    // negative when no entry is to be preselected.
    const MonthYearList list = monthYearEntries(*app_.gBudget, static_cast<int>(today.month()), today.year());
    // Kept in the same order as the combo items so that select can compare the typed text with the
    // exact entry strings.
    entries_ = list.entries;
    for (const std::string& entry : entries_) {
        cMonthYear_->addItem(qs(entry));
    }
    if (list.selected >= 0) {
        cMonthYear_->setCurrentIndex(list.selected);
    } else {
        // With nothing preselected the box shows no item, only the text "[SELECT]"; that text is
        // not in entries_, so select refuses it.
        cMonthYear_->setCurrentIndex(-1);
        cMonthYear_->setEditText("[SELECT]");
    }
    // Reset on every construction, so a value left by an earlier picker is never read as this
    // one's answer.
    app_.ReportMonth = -1;
    app_.ReportYear = -1;

    connect(command1_, &QPushButton::clicked, this, &fMonthYear::select);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);
}

void fMonthYear::select()
{
    // Only a listed period can be reported: a typed text that names none is refused and the picker stays open.
    const std::string text = us(cMonthYear_->currentText().trimmed());
    // The match is exact after trimming: "May 2005 " passes, "may 2005" does not. A listed entry
    // that parseMonthYearEntry cannot read is refused in the same way.
    const auto listed = std::find(entries_.begin(), entries_.end(), text) != entries_.end();
    const auto period = listed ? parseMonthYearEntry(text) : std::nullopt;
    if (!period) {
        app_.prompt.show("Please choose a month and year from the list.", "Validation Error", PromptButtons::Ok,
                         PromptIcon::Warning);
        cMonthYear_->setFocus();
        return;
    }
    // Both fields are written only once a period has parsed; accept then closes the dialog as
    // accepted.
    app_.ReportYear = period->year;
    app_.ReportMonth = period->month;
    accept();
}

} // namespace pursekin
