// SPDX-License-Identifier: MIT
#pragma once

// Qt first: moc reads this file and stumbles on C++20 standard headers before Qt has set up its own definitions.
#include <QAbstractTableModel>
#include <QTableView>

#ifndef Q_MOC_RUN
#include "budget/cCategory.h"
#include "find/FindIndex.h"
#endif

#include <cstdint>
#include <memory>

namespace pursekin {

class fFind;

/// The columns of the Find window's results.
enum FindResultColumn
{
    ColDate,
    ColKind,
    ColCategory,
    ColDescription,
    ColAmount,
    FindColumnCount
};

/// The choices of the "Sort by" list, each a column and a direction, in the list's order.
struct SortChoice
{
    const char* caption;
    FindResultColumn column;
    Qt::SortOrder order;
};
inline constexpr SortChoice SortChoices[] = {
    {"Date, newest first", ColDate, Qt::DescendingOrder},
    {"Date, oldest first", ColDate, Qt::AscendingOrder},
    {"Kind, expenses first", ColKind, Qt::AscendingOrder},
    {"Kind, income first", ColKind, Qt::DescendingOrder},
    {"Category, A to Z", ColCategory, Qt::AscendingOrder},
    {"Category, Z to A", ColCategory, Qt::DescendingOrder},
    {"Description, A to Z", ColDescription, Qt::AscendingOrder},
    {"Description, Z to A", ColDescription, Qt::DescendingOrder},
    {"Amount, smallest first", ColAmount, Qt::AscendingOrder},
    {"Amount, largest first", ColAmount, Qt::DescendingOrder},
};

/// The results as the grid shows them: one row per hit, formatted when a view asks for it, so that a million
/// results cost what is on screen. It keeps the index it reads alive for as long as it lives.
class FindModel : public QAbstractTableModel
{
public:
    FindModel(fFind& owner, std::shared_ptr<FindIndex> index, QObject* parent);

    FindIndex& findIndex() const { return *index_; }
    void setResults(FindResults results, CategoryDescriptions names);
    const FindResults& results() const { return results_; }
    std::uint32_t hit(int row) const { return results_.hits[static_cast<std::size_t>(row)]; }
    /// The row of a record; -1 when it is not among the results.
    int rowOf(TableKind table, std::int32_t id) const;
    QString categoryName(std::uint32_t h) const;
    QString text(std::uint32_t h, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void sortHits();

    fFind& owner_;
    std::shared_ptr<FindIndex> index_;
    FindResults results_;
    CategoryDescriptions names_;
    int column_ = ColDate;
    Qt::SortOrder order_ = Qt::DescendingOrder;
};

/// The Find window's result grid: one Tab stop whose arrow keys move between the results, newest first until the
/// user sorts by a heading (or the "Sort by" list); F2 or a double-click edits a result in place.
class FindResultGrid : public QTableView
{
    Q_OBJECT
public:
    FindResultGrid(fFind& owner, std::shared_ptr<FindIndex> index, QWidget* parent = nullptr);

    FindModel* results() const { return model_; }
    /// Sorts by the choice of the "Sort by" list at `choice`.
    void sortByChoice(int choice);
    /// The "Sort by" choice of a heading's sort; -1 when there is none.
    static int choiceOf(int column, Qt::SortOrder order);

private:
    FindModel* model_;
};

} // namespace pursekin
