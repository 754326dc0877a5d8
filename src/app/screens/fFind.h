// SPDX-License-Identifier: MIT
#pragma once

// Qt first: moc reads this file and stumbles on C++20 standard headers before Qt has set up its own definitions.
#include <QWidget>

#ifndef Q_MOC_RUN
#include "change/ChangeSubscription.h"
#include "find/FindIndex.h"
#endif

#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pursekin {

class AppContext;
class FindFilterBar;
class FindModel;
class FindResultGrid;
class Workspace;

/// Edit > "Find…": every expense and income of all the years whose description holds the words typed, narrowed by
/// kind, category, dates and amount; the results as a grid with their totals, updated at each keystroke. A result
/// is edited in place (F2), deleted (Delete) or opened in its month's screen (Return); each change is one step of
/// the change path, so Undo takes it back.
class fFind : public QWidget
{
    Q_OBJECT
public:
    /// The window keeps the index it searches alive for as long as it is open.
    fFind(Workspace& workspace, std::shared_ptr<FindIndex> index, QWidget* parent = nullptr);

    /// Searches again with what the box and the filters say, keeping the current result current.
    void search();
    /// Return on a result: its month's screen, with its row current.
    void openCurrent();
    /// Delete on a result: asks, then deletes it.
    void deleteCurrent();
    /// The results, in the order shown, to a CSV file the user chooses.
    void exportResults();

    QTableView* grid() const;
    QLabel* summary() const { return summary_; }
    QLineEdit* findBox() const { return find_; }

    /// Saves one edited field of a result (FindModel's setData): the same checks as the entry screens, then a save
    /// through the change path. False when refused (the user has been told) or nothing changed.
    bool saveField(std::uint32_t hit, int column, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The query the controls describe; nothing (with the reason in `problem`) when a date or amount does not read.
    std::optional<FindQuery> query(QString& problem) const;
    void showSummary(const QString& text);

    Workspace& workspace_;
    AppContext& app_;
    FindFilterBar* filters_;
    // The filter bar's controls that the query reads.
    QLineEdit* find_;
    QComboBox* kind_;
    QComboBox* category_;
    QLineEdit* dateFrom_;
    QLineEdit* dateTo_;
    QLineEdit* amountFrom_;
    QLineEdit* amountTo_;
    FindResultGrid* grid_;
    FindModel* model_;
    FindIndex& index_;
    QLabel* summary_;
    QPushButton* open_;
    QPushButton* delete_;
    QPushButton* export_;
    ChangeSubscription changes_;
};

} // namespace pursekin
