// SPDX-License-Identifier: MIT
#pragma once

#include "find/FindIndex.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pursekin {

class AppContext;
class FindModel;
class Main;

/// Edit > "Find…": every expense and income of all the years whose description holds the words typed, narrowed by
/// kind, category, dates and amount; the results as a grid with their totals, updated at each keystroke. A result
/// is edited in place (F2), deleted (Delete) or opened in its month's screen (Return); each change is one step of
/// the change path, so Undo takes it back.
class fFind : public QWidget
{
    Q_OBJECT
public:
    fFind(Main& main, FindIndex& index, QWidget* parent = nullptr);
    ~fFind() override;

    /// Searches again with what the box and the filters say, keeping the current result current.
    void search();
    /// Return on a result: its month's screen, with its row current.
    void openCurrent();
    /// Delete on a result: asks, then deletes it.
    void deleteCurrent();
    /// The results, in the order shown, to a CSV file the user chooses.
    void exportResults();

    QTableView* grid() const { return grid_; }
    QLabel* summary() const { return summary_; }
    QLineEdit* findBox() const { return find_; }

    /// Saves one edited field of a result (FindModel's setData): the same checks as the entry screens, then a save
    /// through the change path. False when refused (the user has been told) or nothing changed.
    bool saveField(std::uint32_t hit, int column, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillCategories();
    void quickRangeChosen(int index);
    /// The query the controls describe; nothing (with the reason in `problem`) when a date or amount does not read.
    std::optional<FindQuery> query(QString& problem) const;
    void showSummary(const QString& text);
    void sortChosen(int index);

    Main& main_;
    AppContext& app_;
    FindIndex& index_;
    QLineEdit* find_;
    QComboBox* kind_;
    QComboBox* category_;
    QComboBox* dates_;
    QLineEdit* dateFrom_;
    QLineEdit* dateTo_;
    QLineEdit* amountFrom_;
    QLineEdit* amountTo_;
    QComboBox* sort_;
    QTableView* grid_;
    FindModel* model_;
    QLabel* summary_;
    QPushButton* open_;
    QPushButton* delete_;
    QPushButton* export_;
    int changeToken_ = 0;
    bool refreshQueued_ = false;
    bool fillingDates_ = false;
};

/// Edit > "Find…" (Ctrl+F from anywhere): opens the Find window, or brings it forward with the box's text chosen;
/// nullptr when a table it searches could not be read (the user has been told). The index is built at the first Find
/// and kept, current, for as long as the main window lives, so that opening Find again costs nothing.
fFind* openFind(Main& main);

} // namespace pursekin
