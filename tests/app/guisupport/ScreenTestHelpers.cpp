// SPDX-License-Identifier: MIT
#include "guisupport/ScreenTestHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "guisupport/GuiHarness.h"
#include "screens/GridScreen.h"
#include "screens/GridTable.h"

namespace pursekin::test {

void letRefreshRun()
{
    // Two passes: the second handles what the first posts, such as the refresh queued once the
    // change has finished.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // An open popup menu takes keys before the focus widget, and the active window catches them
    // when nothing has focus; with none of these the test fails here.
    QWidget* target = QApplication::activePopupWidget();
    if (!target) {
        target = QApplication::focusWidget();
    }
    if (!target) {
        target = QApplication::activeWindow();
    }
    QVERIFY2(target, "no widget takes the keyboard");
    QTest::keyClick(target, key, modifiers);
}

void type(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "no widget has the focus");
    QTest::keyClicks(target, text);
}

QString focusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

bool tabTo(const QString& name, int limit)
{
    // Stops as soon as the named widget has focus, so with the focus already there no key is
    // pressed; false when limit presses did not reach it.
    for (int i = 0; i < limit && focusName() != name; ++i) {
        press(Qt::Key_Tab);
    }
    return focusName() == name;
}

QStringList gridRows(const GridScreen& screen, const QList<int>& columns)
{
    QStringList result;
    const GridTable* fg = screen.grid();
    // One string per grid row in grid order, its cells in the order of columns.
    for (int row = 0; row < fg->rowCount(); ++row) {
        QStringList cells;
        for (const int column : columns) {
            cells << fg->cellText(row, column);
        }
        result << cells.join('|');
    }
    return result;
}

QStringList entries(const QComboBox* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i) {
        result << list->itemText(i);
    }
    return result;
}

void clickCell(const GridScreen* screen, int row, int column)
{
    GridTable* fg = screen->grid();
    // visualRect is in viewport coordinates, so the click goes to the viewport rather than the
    // table widget.
    const QRect cell = fg->visualRect(fg->model()->index(row, column));
    QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, cell.center());
}

void choosePeriod(const GridScreen* screen, const QString& entry)
{
    QComboBox* list = screen->monthYear();
    const int index = list->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it
    // is emitted here to run the screen's handler.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    // Selecting all first makes typed text replace the old text; an empty text deletes the
    // selection instead.
    box->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Delete);
    } else {
        QTest::keyClicks(box, text);
    }
}

void expectPrompts(GuiHarness& h, const QStringList& prompts)
{
    for (const QString& prompt : prompts) {
        // The prefix is stripped before queuing: "No: Delete it?" queues No for the prompt text
        // "Delete it?".
        if (prompt.startsWith("Yes: ")) {
            h.prompt.answer(PromptAnswer::Yes, prompt.mid(5).toStdString());
        } else if (prompt.startsWith("No: ")) {
            h.prompt.answer(PromptAnswer::No, prompt.mid(4).toStdString());
        } else {
            h.prompt.answer(PromptAnswer::Ok, prompt.toStdString());
        }
    }
}

QString recentActivity(GuiHarness& h)
{
    return h.main().findChild<QPlainTextEdit*>("rtbRecent")->toPlainText();
}

void addFailedChangeRows()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("add") << "add";
    QTest::newRow("edit, Yes, then No") << "edit";
    QTest::newRow("delete") << "delete";
}

std::string refuseSaves(GuiHarness& h, const QString& fileName)
{
    const std::string file = h.path("DataFiles/" + fileName).toStdString();
    // Only the _TEMP path is failed; the expected message names both it and the table file.
    h.files.failPath(file + "_TEMP");
    return "Could not save " + file + ". Injected failure of open on " + file +
           "_TEMP. Nothing was changed: the table is as its file holds it.";
}

QString failures(const GuiHarness& h)
{
    return QString::fromStdString(h.prompt.failureText());
}

} // namespace pursekin::test
