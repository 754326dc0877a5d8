// SPDX-License-Identifier: MIT
#pragma once

// Qt first: moc reads this file and stumbles on C++20 standard headers before Qt has set up its own definitions.
#include <QGridLayout>

#ifndef Q_MOC_RUN
#include "budget/cCategory.h"
#include "common/Date.h"
#endif

#include <functional>

class QComboBox;
class QLineEdit;

namespace pursekin {

/// The Find window's filter bar, above the results: the words to find, the kind, the category, the dates (a quick
/// choice, which fills the two dates, or dates typed, which make it "Other dates"), an amount or a range of amounts,
/// and the "Sort by" list. Each is one Tab stop with its underlined caption. It says when what it describes
/// changed; the window reads the query from its controls.
class FindFilterBar : public QGridLayout
{
    Q_OBJECT
public:
    /// `today` dates the quick choices ("this month").
    explicit FindFilterBar(std::function<Date()> today);

    QLineEdit* findBox() const { return find_; }
    QComboBox* kind() const { return kind_; }
    QComboBox* category() const { return category_; }
    QComboBox* dates() const { return dates_; }
    QLineEdit* dateFrom() const { return dateFrom_; }
    QLineEdit* dateTo() const { return dateTo_; }
    QLineEdit* amountFrom() const { return amountFrom_; }
    QLineEdit* amountTo() const { return amountTo_; }
    QComboBox* sortBy() const { return sort_; }

    /// "All categories" and the categories by name, the chosen one staying chosen; no change is said.
    void fillCategories(const CategoryDescriptions& names);

signals:
    /// A filter changed: the results are to be searched again.
    void changed();

private:
    void quickRangeChosen(int index);

    std::function<Date()> today_;
    QLineEdit* find_;
    QComboBox* kind_;
    QComboBox* category_;
    QComboBox* dates_;
    QLineEdit* dateFrom_;
    QLineEdit* dateTo_;
    QLineEdit* amountFrom_;
    QLineEdit* amountTo_;
    QComboBox* sort_;
    bool fillingDates_ = false;
};

} // namespace pursekin
