// SPDX-License-Identifier: MIT
#pragma once

#include "screens/TransactionScreen.h"

#include <cstdint>
#include <optional>

namespace pursekin {

class Workspace;

/// The income screen: the income of one month or of a whole year. Income needs no budget, so the add strip, the
/// in-place editing and the delete picture work in every view.
class fIncome : public TransactionScreen
{
    Q_OBJECT
public:
    explicit fIncome(Workspace& workspace, QWidget* parent = nullptr);

    /// Checks an income in the fixed order (date, amount, description, its length, a future date, a move into
    /// another month for an existing income), telling the user of the first refusal. `id` names the income being
    /// changed; none for a new one.
    bool ValidateIncome(const QString& date, const QString& description, const QString& amount,
                        std::optional<std::int32_t> id = std::nullopt);

protected:
    ColumnSpecs defineColumns() const override;
    QString initialSortOrder() const override { return "IncDate"; }
    RecordSet::Ptr periodRecords() override;
    QString titleText() const override;
    std::vector<OverlayControl> overlayControls() const override;
    int descriptionColumn() const override;
    bool hideGridWhileFilling() const override { return false; }
    bool editChanged(int row) override;
    bool saveEdit(int row) override;
    void beforeRows() override;
    void decorateCell(GridCell& cell, const ColumnSpec& column, const RecordView& records) override;
    void deleteRow(int row) override;
    void loaded() override;
    std::vector<StripField> addStripFields() const override;
    void addTransaction() override;
    void resetAddStrip() override;
    void styleAddStrip() override;
};

} // namespace pursekin
