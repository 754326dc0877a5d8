// SPDX-License-Identifier: MIT
#pragma once

// Qt first: moc reads this file and stumbles on C++20 standard headers before Qt has set up its own definitions.
#include <QWidget>

#include "budget/cRecurring.h"
#include "change/ChangeSubscription.h"
#include "common/Date.h"
#include "common/Money.h"

#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace pursekin {

class AppContext;

/// Tools > "Recurring…": the recurring expenses and income, each with its next date, and the form under the list
/// that adds, changes and deletes them. Choosing an item fills the form; "Add" adds the form as a new item, "Save
/// Changes" writes it over the chosen one, "Delete" (or the Delete key in the list) asks and deletes it. Entries are
/// checked as an expense's or an income's are. Every change goes through the one change path.
class fRecurring : public QWidget
{
    Q_OBJECT
public:
    explicit fRecurring(AppContext& app, QWidget* parent = nullptr);

    /// Lists the items again, keeping the chosen one chosen.
    void fill();
    /// "Repeat…" on an expense or income: a new item filled from it, monthly from its date.
    void startFrom(bool expense, std::int32_t catId, const QString& description, Money amount, Date date);
    bool addItem();
    bool saveChosen();
    void deleteChosen();
    QTreeWidget* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The form as an item, checked; a refusal has been shown when nothing is returned.
    std::optional<RecurringItem> formItem();
    void showItem(const RecurringItem& item);
    void kindChanged();
    void fillCategories();

    AppContext& app_;
    QTreeWidget* list_;
    QComboBox* sortBy_;
    QComboBox* kind_;
    QComboBox* category_;
    QLineEdit* description_;
    QLineEdit* amount_;
    QSpinBox* every_;
    QComboBox* unit_;
    QSpinBox* day_;
    QLineEdit* first_;
    QLineEdit* last_;
    QSpinBox* times_;
    QPushButton* add_;
    QPushButton* save_;
    QPushButton* delete_;
    ChangeSubscription changes_;
};

} // namespace pursekin
