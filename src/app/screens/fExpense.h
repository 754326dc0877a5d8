// SPDX-License-Identifier: MIT
#pragma once

#include "screens/TransactionScreen.h"

#include <cstdint>
#include <optional>
#include <utility>

class QComboBox;

namespace pursekin {

class Workspace;
class cExpense;

/// The expense screen: the expenses of one month (or of a whole year, read only), each charged to a category of
/// its own month's budget. Expenses are added in the add strip, changed in place and deleted from their row.
class fExpense : public TransactionScreen
{
    Q_OBJECT
public:
    explicit fExpense(Workspace& workspace, QWidget* parent = nullptr);

    /// Checks an expense in the fixed order (date, amount, description, its length, the category budgeted in the
    /// date's month, a future date, a move into another month for an existing expense), telling the user of the
    /// first refusal. `id` names the expense being changed; none for a new one.
    bool ValidateExpense(const QString& date, const QString& category, const QString& description,
                         const QString& amount, std::optional<std::int32_t> id = std::nullopt);

protected:
    ColumnSpecs defineColumns() const override;
    QString initialSortOrder() const override { return "CatDesc"; }
    RecordSet::Ptr periodRecords() override;
    QString titleText() const override;
    std::vector<OverlayControl> overlayControls() const override;
    int descriptionColumn() const override;
    bool gridClicksAllowed() const override;
    void beforeRows() override;
    void decorateCell(GridCell& cell, const ColumnSpec& column, const RecordView& records) override;
    bool editChanged(int row) override;
    bool saveEdit(int row) override;
    void deleteRow(int row) override;
    void loaded() override;
    void activated() override;
    std::vector<StripField> addStripFields() const override;
    void addTransaction() override;
    void resetAddStrip() override;
    void styleAddStrip() override;
    int stripFieldHeight() const override;

private:
    /// Saves the expense set on the table object, with the month's budget line its category lacks when the user
    /// accepted one, as one step; false (with the reason shown) when nothing was saved.
    bool saveExpense(cExpense& expense, bool added);

    /// The month and year to give the expense's category a budget line in, when the user accepted that while
    /// checking.
    std::optional<std::pair<std::int16_t, std::int16_t>> lineToAdd_;
    QComboBox* NewCatDesc;
    QComboBox* CatDesc;
};

} // namespace pursekin
