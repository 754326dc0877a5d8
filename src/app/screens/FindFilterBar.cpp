// SPDX-License-Identifier: MIT
#include "screens/FindFilterBar.h"

#include "find/FindIndex.h"
#include "screens/FindResults.h"
#include "shell/Ui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <utility>
#include <vector>

namespace pursekin {

namespace {

/// The index of "Other dates" in the dates list: the quick choices come before it.
constexpr int OtherDates = 5;

// The buddy makes the caption's underlined letter move the focus to the field.
QLabel* buddyLabel(const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* box(const char* name, const QString& accessibleName, const QString& placeholder)
{
    QLineEdit* edit = namedBox(name, accessibleName);
    edit->setPlaceholderText(placeholder);
    edit->setClearButtonEnabled(true);
    return edit;
}

} // namespace

// `today` is stored and called only when a quick choice is made, so "This month" is dated when it
// is chosen.
FindFilterBar::FindFilterBar(std::function<Date()> today)
    : today_(std::move(today)), find_(box("txtFind", "Find descriptions containing", "Words of the description")),
      kind_(namedList("cboKind", "Kind", {"Expenses and income", "Expenses", "Income"})),
      category_(namedList("cboCategory", "Category", {"All categories"})),
      dates_(namedList("cboDates", "Dates",
                       {"All time", "This month", "Last month", "This year", "Last year", "Other dates"})),
      dateFrom_(box("txtDateFrom", "Dates from", "MM/DD/YYYY")), dateTo_(box("txtDateTo", "Dates to", "MM/DD/YYYY")),
      amountFrom_(box("txtAmount", "Amount, or the least amount", "12.50")),
      amountTo_(box("txtAmountTo", "Greatest amount", "")), sort_(new QComboBox)
{
    sort_->setObjectName("cboSort");
    sort_->setAccessibleName("Sort by");
    // Position i of the list is SortChoices[i]; FindResultGrid::sortByChoice and choiceOf rely on
    // this order.
    for (const SortChoice& choice : SortChoices) {
        sort_->addItem(choice.caption);
    }
    dates_->setToolTip("Quick choices fill the dates below; typing dates makes them the other dates");
    amountFrom_->setToolTip("An amount alone finds that amount; with a greatest amount, every amount between");

    // Each control with its caption before it, in rows: the caption's row and column, and the columns it spans.
    struct Place
    {
        const char* caption;
        QWidget* field;
        int row;
        int column;
        int span;
    };
    // Each caption goes at (row, column) and its field at column + 1, spanning `span` columns. For
    // example, Find's field spans columns 1 to 5, and Category's caption at column 2 puts its
    // field at columns 3 to 5, so both end at the same edge.
    const Place places[] = {{"&Find:", find_, 0, 0, 5},         {"&Kind:", kind_, 1, 0, 1},
                            {"&Category:", category_, 1, 2, 3}, {"Da&tes:", dates_, 2, 0, 1},
                            {"fro&m", dateFrom_, 2, 2, 1},      {"unti&l", dateTo_, 2, 4, 1},
                            {"&Amount:", amountFrom_, 3, 0, 1}, {"to (&greatest)", amountTo_, 3, 2, 1},
                            {"&Sort by:", sort_, 3, 4, 1}};
    for (const Place& place : places) {
        addWidget(buddyLabel(place.caption, place.field), place.row, place.column);
        addWidget(place.field, place.row, place.column + 1, 1, place.span);
    }

    // Typing in these boxes says changed() on every keystroke.
    for (QLineEdit* edit : {find_, amountFrom_, amountTo_}) {
        connect(edit, &QLineEdit::textChanged, this, &FindFilterBar::changed);
    }
    // A typed date turns the list to "Other dates". Setting that index makes quickRangeChosen(5)
    // return at once, so the typed text is kept. fillingDates_ stops the switch only; changed() is
    // still said.
    for (QLineEdit* date : {dateFrom_, dateTo_}) {
        connect(date, &QLineEdit::textChanged, this, [this] {
            if (!fillingDates_) {
                dates_->setCurrentIndex(OtherDates);
            }
            emit changed();
        });
    }
    connect(kind_, &QComboBox::currentIndexChanged, this, &FindFilterBar::changed);
    connect(category_, &QComboBox::currentIndexChanged, this, &FindFilterBar::changed);
    // The dates list goes through quickRangeChosen, which says changed() itself.
    connect(dates_, &QComboBox::currentIndexChanged, this, &FindFilterBar::quickRangeChosen);
}

// The chosen id is remembered as 0 when "All categories" (no data) is current. Names sort without
// regard to case, with equal names ordered by id. The signal blocker keeps the clearing and
// refilling from saying changed(). If the chosen id is gone, the list stays on "All categories".
void FindFilterBar::fillCategories(const CategoryDescriptions& names)
{
    const std::int32_t chosen = category_->currentData().isValid() ? category_->currentData().toInt() : 0;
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

// -1 (an emptied list) and "Other dates" leave the boxes as typed. The cast takes the list
// position as the QuickRange value, so the first five entries and that type must keep the same
// order.
void FindFilterBar::quickRangeChosen(int index)
{
    if (index < 0 || index >= OtherDates) {
        return;
    }
    const DateRange range = quickRange(static_cast<QuickRange>(index), today_());
    {
        // The flag keeps each setText from turning the list to "Other dates". An absent bound
        // empties its box.
        fillingDates_ = true;
        dateFrom_->setText(range.from ? qs(range.from->format()) : QString());
        dateTo_->setText(range.to ? qs(range.to->format()) : QString());
        fillingDates_ = false;
    }
    // Said even when both dates were already shown.
    emit changed();
}

} // namespace pursekin
