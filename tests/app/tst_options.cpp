// SPDX-License-Identifier: MIT
// Qt before the project headers: moc reads this file too and needs the Qt configuration seen first.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "budget/cExpense.h"
#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "guisupport/ScreenTestHelpers.h"
#include "shell/Ui.h"
#include "shell/fOption.h"

using namespace pursekin;
using namespace pursekin::test;

namespace {

// Drives the Options screen through its lists and buttons and checks what saving writes to the
// settings file, to the app's globals and to the main window. settings() gives each test the same
// start, with only the font size varying; child() finds a widget by object name, and click()
// presses a named button. Colour dialogs are answered ahead by queuing onto
// harness().dialogs.colors: Command1 asks for the main colour, Command3 for the font colour, and
// Command2 saves.
QStringList settings(int fontSize)
{
    return {"[Variables]",
            "AGREEMENT=1",
            "MAIN_COLOR=8279087",
            "FONT_COLOR=16777215",
            "FONT_SIZE=" + QString::number(fontSize),
            "FONT_NAME=DejaVu Sans"};
}

template <class T> T* child(QWidget* screen, const char* name)
{
    T* found = screen->findChild<T*>(name);
    if (!found) {
        // qFatal ends the whole run, since QVERIFY cannot be used in a function that returns a
        // pointer.
        qFatal("no %s", name);
    }
    return found;
}

void click(QWidget* screen, const char* button)
{
    QTest::mouseClick(child<QPushButton>(screen, button), Qt::LeftButton);
}

} // namespace

class tst_Options : public GuiTestBase
{
    Q_OBJECT
private slots:
    void opening_data();
    void opening();
    void fontSizeOnSave_data();
    void fontSizeOnSave();
    void colourOnSave_data();
    void colourOnSave();
    void fontNamePreviewAndSave();
    void closingWithoutSave();
};

// Each row pairs the saved font size with the text the size list should show for it.
void tst_Options::opening_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QString>("sizeText");

    QTest::newRow("8") << 8 << "Small";
    QTest::newRow("10") << 10 << "Medium";
    QTest::newRow("12") << 12 << "Large";
    // A size the list does not offer leaves it showing "FontSize" instead of a size name.
    QTest::newRow("9, not offered") << 9 << "FontSize";
}

void tst_Options::opening()
{
    QFETCH(int, fontSize);
    QFETCH(QString, sizeText);

    GuiHarness& h = harness();
    h.writeSettings(settings(fontSize));
    Main& main = h.start();
    main.ApplyMainWindowStyle();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    fOption* screen = main.openOptions();

    QCOMPARE(screen->windowTitle(), QString("Options"));
    QCOMPARE(child<QComboBox>(screen, "FntSz")->currentText(), sizeText);
    QCOMPARE(child<QLabel>(screen, "lMainColor")->font().pointSize(), fontSize);
    // The colour is given as the saved number and turned into a QColor through colorFromBgr, as
    // the screen itself is expected to do.
    QCOMPARE(child<QLabel>(screen, "lMainColor")->palette().color(QPalette::Window), colorFromBgr(8279087));

    auto* mainColor = child<QLineEdit>(screen, "MainColor");
    auto* fontColor = child<QLineEdit>(screen, "FontColor");
    QCOMPARE(mainColor->text(), QString("8279087"));
    QCOMPARE(fontColor->text(), QString("16777215"));
    // The colour numbers are kept in boxes that are neither shown nor editable.
    QVERIFY(!mainColor->isVisible() && !mainColor->isEnabled());
    QVERIFY(!fontColor->isVisible() && !fontColor->isEnabled());

    // Every installed font, in alphabetical order, with the current one chosen.
    auto* names = child<QComboBox>(screen, "FntName");
    QCOMPARE(names->currentText(), QString("DejaVu Sans"));
    QStringList listed;
    for (int i = 0; i < names->count(); ++i) {
        listed << names->itemText(i);
    }
    // Sorting a copy case-insensitively and comparing it with the list proves the list was already
    // in that order.
    QStringList sorted = listed;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(listed, sorted);

    // One screenshot, at the default medium size.
    if (fontSize == 10) {
        saveScreenshot(&main, "options");
    }
}

void tst_Options::fontSizeOnSave_data()
{
    QTest::addColumn<QString>("typed"); // empty: the list is left as it opened
    QTest::addColumn<int>("choose");    // index chosen in the list, -1 for none
    QTest::addColumn<int>("expected");

    // Saving an untouched list keeps the starting size of 10.
    QTest::newRow("untouched") << "" << -1 << 10;
    QTest::newRow("Small") << "" << 0 << 8;
    QTest::newRow("Large") << "" << 2 << 12;
    // A size typed into the list's edit box is not taken; saving keeps 10.
    QTest::newRow("14 typed") << "14" << -1 << 10;
}

void tst_Options::fontSizeOnSave()
{
    QFETCH(QString, typed);
    QFETCH(int, choose);
    QFETCH(int, expected);

    GuiHarness& h = harness();
    h.writeSettings(settings(10));
    Main& main = h.start();
    main.ApplyMainWindowStyle();
    fOption* screen = main.openOptions();
    auto* sizes = child<QComboBox>(screen, "FntSz");
    if (choose >= 0) {
        sizes->setCurrentIndex(choose);
    }
    if (!typed.isEmpty()) {
        // Clears the edit box first, so the keys typed replace the shown size instead of adding to
        // it.
        sizes->lineEdit()->clear();
        QTest::keyClicks(sizes->lineEdit(), typed);
    }
    click(screen, "Command2");

    QCOMPARE(h.app().gFontSize, std::int16_t(expected));
    // Settings lines end in CR LF, so the expected line is matched with its ending.
    QVERIFY2(h.readSettings().contains(QStringLiteral("FONT_SIZE=%1\r\n").arg(expected)), qPrintable(h.readSettings()));
    // The main window takes the new size; the options screen is gone.
    QCOMPARE(main.findChild<QLabel*>("Main_Label_0")->font().pointSize(), expected);
    // QTRY_VERIFY waits, since the sub-window may close only after later event processing.
    QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
}

// Each row presses one colour button and gives the numbers both colours must have after saving.
void tst_Options::colourOnSave_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<std::optional<QColor>>("answer"); // nothing: the colour dialog is cancelled
    QTest::addColumn<QString>("mainColor");
    QTest::addColumn<QString>("fontColor");

    QTest::newRow("white main colour") << "Command1" << std::optional<QColor>(Qt::white) << "16777215"
                                       << "16777215";
    // A cancelled dialog leaves both colours at their starting numbers.
    QTest::newRow("main colour cancelled") << "Command1" << std::optional<QColor>() << "8279087"
                                           << "16777215";
    QTest::newRow("red font colour") << "Command3" << std::optional<QColor>(Qt::red) << "8279087"
                                     << "255";
    QTest::newRow("font colour cancelled") << "Command3" << std::optional<QColor>() << "8279087"
                                           << "16777215";
}

void tst_Options::colourOnSave()
{
    QFETCH(QString, button);
    QFETCH(std::optional<QColor>, answer);
    QFETCH(QString, mainColor);
    QFETCH(QString, fontColor);

    GuiHarness& h = harness();
    h.writeSettings(settings(10));
    h.writeTable("expense.txt", {"1|3/14/2004|1|Groceries|12.5"});
    Main& main = h.start();
    main.ApplyMainWindowStyle();
    fOption* screen = main.openOptions();
    // The queued answer is taken by the dialog the button opens; an empty optional makes it behave
    // as cancelled.
    h.dialogs.colors.push_back(answer);
    click(screen, qPrintable(button));
    // An empty queue shows the button did open the dialog and used the answer.
    QVERIFY(h.dialogs.colors.empty());
    QVERIFY(!child<QLineEdit>(screen, "MainColor")->isEnabled());

    // An expense that arrived meanwhile shows up, since saving refreshes the recent activity.
    h.writeTable("expense.txt", {"1|3/14/2004|1|Groceries|12.5", "2|3/15/2004|1|Bus|2"});
    // A fresh cExpense reads the rewritten table, so the second expense exists only in memory
    // before saving.
    h.app().gExpense = std::make_unique<cExpense>(h.app());
    click(screen, "Command2");

    const QString saved = h.readSettings();
    QVERIFY2(saved.contains("Main_Color=" + mainColor + "\r\n"), qPrintable(saved));
    QVERIFY2(saved.contains("Font_Color=" + fontColor + "\r\n"), qPrintable(saved));
    QCOMPARE(QString::number(h.app().gMainColor), mainColor);
    QCOMPARE(QString::number(h.app().gFontColor), fontColor);
    QCOMPARE(main.findChild<QLabel*>("Main_Label_0")->palette().color(QPalette::WindowText),
             colorFromBgr(fontColor.toUInt()));
    // After saving, the recent activity starts with the newest expense, date then description.
    QVERIFY(main.findChild<QPlainTextEdit*>("rtbRecent")->toPlainText().startsWith("3/15/2004\nBus\n"));
}

void tst_Options::fontNamePreviewAndSave()
{
    GuiHarness& h = harness();
    h.writeSettings(settings(10));
    Main& main = h.start();
    main.ApplyMainWindowStyle();
    fOption* screen = main.openOptions();
    auto* names = child<QComboBox>(screen, "FntName");
    // Chooses index 1 when the current font is first, otherwise index 0, so the chosen font always
    // differs from the current one.
    const int other = names->currentIndex() == 0 ? 1 : 0;
    const QString chosen = names->itemText(other);
    names->setCurrentIndex(other);
    // The preview label takes the font before anything is saved.
    QCOMPARE(child<QLabel>(screen, "lFontName")->font().family(), chosen);

    click(screen, "Command2");
    QCOMPARE(qs(h.app().gFontName), chosen);
    QVERIFY(h.readSettings().contains("FONT_NAME=" + chosen + "\r\n"));
    // After saving, the main window's buttons take the chosen family.
    QCOMPARE(main.findChild<QPushButton*>("Main_Command_0")->font().family(), chosen);
}

void tst_Options::closingWithoutSave()
{
    GuiHarness& h = harness();
    h.writeSettings(settings(10));
    const QString before = h.readSettings();
    Main& main = h.start();
    fOption* screen = main.openOptions();
    // A white main colour and the Large size are chosen but never saved.
    h.dialogs.colors.push_back(QColor(Qt::white));
    click(screen, "Command1");
    child<QComboBox>(screen, "FntSz")->setCurrentIndex(2);
    // Closing the options window without Command2 must discard both choices.
    main.mdiArea()->closeAllSubWindows();

    // The settings file is compared whole with what was written before start-up.
    QCOMPARE(h.readSettings(), before);
    QCOMPARE(h.app().gMainColor, std::uint32_t{8279087});
    QCOMPARE(h.app().gFontSize, std::int16_t{10});
}

QTEST_MAIN(tst_Options)
#include "tst_options.moc"
