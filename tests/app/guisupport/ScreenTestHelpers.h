// SPDX-License-Identifier: MIT
#pragma once

// Qt's headers come first, as in GuiHarness.h: moc reads the tests that include this file.
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <string>

class QComboBox;
class QLineEdit;

namespace pursekin {
class GridScreen;
}

namespace pursekin::test {

class GuiHarness;

// The steps the tests of the grid screens drive them with, done as the user does them.

/// Lets the refresh that follows each change run (the change path announces it once the action has finished).
void letRefreshRun();
/// Presses a key where the keyboard's input goes: an open menu, else the focus widget, else the active window.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
/// Types text where the focus is.
void type(const QString& text);
/// The object name of the widget with the focus; empty when none has it.
QString focusName();
/// Tabs on until the widget of that name has the focus; at most `limit` presses.
bool tabTo(const QString& name, int limit = 12);

/// The texts of the given grid columns of each row, joined by '|': "03/02/2004|Food|Groceries|12.50".
QStringList gridRows(const GridScreen& screen, const QList<int>& columns);
/// The entries of a list, in order.
QStringList entries(const QComboBox* list);
/// A left click in the middle of a grid cell (table row, grid column).
void clickCell(const GridScreen* screen, int row, int column);
/// Chooses an entry of the month selector; a test failure when it is not listed.
void choosePeriod(const GridScreen* screen, const QString& entry);
/// Types over the whole text of a box after giving it the focus; an empty text deletes it.
void typeInto(QLineEdit* box, const QString& text);
/// Queues the answers to the prompts expected, each "Yes: text", "No: text" or a message answered with OK.
void expectPrompts(GuiHarness& h, const QStringList& prompts);
/// The text of the main window's recent-activity panel.
QString recentActivity(GuiHarness& h);
/// The changes each screen's failure test makes while the disk refuses its table: "add", "edit" (Yes, then No at
/// the next question) and "delete", as the rows of a data function with the column "change".
void addFailedChangeRows();
/// Makes every save of the table file (e.g. "budget.txt") fail from now on, and returns the message such a save
/// gives.
std::string refuseSaves(GuiHarness& h, const QString& fileName);
/// The prompts nobody expected, one a line.
QString failures(const GuiHarness& h);

} // namespace pursekin::test
