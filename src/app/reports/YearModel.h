// SPDX-License-Identifier: MIT
#pragma once

// Qt's headers come first, and moc does not read the core's: it needs nothing of them.
#include <QAbstractTableModel>
#include <QFont>

#ifndef Q_MOC_RUN
#include "budget/YearFigures.h"
#endif

#include <cstdint>
#include <functional>

namespace pursekin {

/// The year's figures as a table: categories as rows, the twelve months and the year as columns, a totals row.
/// Each cell shows the budgeted, spent or remaining amount, or all of them; a screen reader reads each cell's
/// category, month and every figure. Budgeted amounts are edited in place (EditRole).
class YearModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Show
    {
        Budgeted,
        Spent,
        Remaining,
        All
    };
    static constexpr int YearColumn = 13;

    explicit YearModel(QObject* parent = nullptr);
    void setFigures(YearFigures figures, Show show);
    const YearFigures& figures() const { return figures_; }
    Show show() const { return show_; }
    /// The settings' font, which the overspent figures and the totals show in bold.
    void setFont(const QFont& font) { font_ = font; }

    /// The category row (nullptr for the totals row) and the figures of a cell (nullptr for the category column).
    const CategoryYear* rowAt(int row) const;
    const CellFigures* cellAt(int row, int column) const;
    /// The text a screen reader says for the cell, and its tool tip.
    QString describe(int row, int column) const;
    /// What a cell shows, without the markings only colour gives.
    QString cellText(int row, int column) const;

    /// Called with the category, month and typed text when a budgeted cell is edited; true when saved.
    std::function<bool(std::int32_t catId, int month, const QString& text)> editBudget;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    YearFigures figures_;
    Show show_ = Show::Budgeted;
    QFont font_;
};

} // namespace pursekin
