// SPDX-License-Identifier: MIT
#pragma once

#include "reports/MonthYearList.h"
#include "storage/RecordSet.h"

#include <QFont>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QTableView;
class QWidget;

namespace pursekin {

class AppContext;
class ClickableLabel;

/// The appearance settings a screen is styled with: taken when it opens and kept while it is open, so that
/// saving new options leaves an open screen wholly as it was rather than restyled by halves (it takes them the
/// next time it opens).
struct Appearance
{
    std::uint32_t mainColor = 0;
    std::uint32_t fontColor = 0;
    QString fontName;
    int fontSize = 0;

    static Appearance of(const AppContext& app);
    /// The settings font (a size of 0 counts as 10 points).
    QFont font(bool bold = false) const;
};

/// One column of a grid screen's grid: its heading, the record-set field it shows (also the sort key of its
/// heading), its share of the usable width (0 hides it) and how its cell text is made ("Money", "Date", "Number",
/// "String").
struct ColumnSpec
{
    QString Caption;
    QString Field;
    double WidthShare = 0.0;
    QString Kind;
};

/// A screen's columns: entries 0 to N-1 are the data columns in grid order; entry N stays empty and stands for the
/// last grid column, which carries the delete picture. The index of that column is therefore `size() - 1`.
using ColumnSpecs = std::vector<ColumnSpec>;

// --- the shared routines of the grid screens --------------------------------------------------------------------
// The grid stands in for a cell grid with one fixed header row: the table's horizontal header is that row (a thin
// strip; the readable headings are the labels above the grid), and table row r is data row r + 1.

/// Shape, header row, fonts and colours of a grid whose model has the columns. Hidden columns get width 0; the
/// delete column 250 twips. The other widths come from the screen's layout pass (SizeGridColumns).
void SetupGrid(const Appearance& look, QTableView& fg, const ColumnSpecs& columns);
/// The layout pass's column rule: with W the grid's width in twips, data column i gets (W - 590) x share. A grid
/// of 590 twips or less keeps its widths.
void SizeGridColumns(QTableView& fg, const ColumnSpecs& columns);
/// Creates the missing heading labels (children of `frame`, all named "ColumnLabel" with their index in the
/// property "Index"), styles them and lays them out left to right by width share over `usableWidth` twips, hidden
/// ones with width 0, so that they stand over the grid's columns when the frame has the grid's left and width.
void LayoutColumnLabels(const Appearance& look, QWidget& frame, std::vector<ClickableLabel*>& labels,
                        const ColumnSpecs& columns, int usableWidth);
/// Styles and places the banner: title, banner shape and month selector (centred under the title).
void StyleFormTitle(const Appearance& look, QLabel& title, QWidget& shape, QComboBox& monthYear);
/// Appends "2004 Overall" for every budget year, then "2004 January" for every budgeted month, both ascending,
/// and selects the entry of the month and year; "[SELECT]" with nothing selected when it is not listed.
void FillMonthYearList(AppContext& app, QComboBox& list, std::int16_t month, std::int16_t year);
/// The categories budgeted in the period (an empty month is first copied from the month before), nothing
/// selected.
void FillBudgetCategoryList(AppContext& app, std::int16_t month, std::int16_t year, QComboBox& list);
/// The categories not budgeted in the period, by description, nothing selected.
void FillUnusedCategoryList(AppContext& app, std::int16_t month, std::int16_t year, QComboBox& list);

/// "Budget for March 2004"; "Budget for  2004" for a whole year.
QString periodTitle(const QString& prefix, MonthYear period);
/// The text of the current record's field as its column shows it: "Money" with two decimals, "Date" as
/// MM/DD/YYYY, anything else as stored.
QString cellTextOf(const RecordView& records, const ColumnSpec& column);
/// The delete picture: a red cross of the given size in pixels.
QPixmap deletePicture(int size);

} // namespace pursekin
