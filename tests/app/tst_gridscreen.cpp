// SPDX-License-Identifier: MIT
// A grid fill that fails part-way leaves a screen that still works: the grid paints, the screen takes clicks, the
// user is told, and the next fill shows the rows. A month of many rows costs what the grid shows of it.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "screens/GridScreen.h"
#include "screens/GridTable.h"
#include "screens/MonthYearBox.h"

#include <stdexcept>

using namespace pursekin;
using namespace pursekin::test;

namespace {

/// A screen of numbered rows (the amount of row i is i units) whose fill can be made to fail after the rows are
/// written.
class NumberedScreen : public GridScreen
{
public:
    NumberedScreen(Main& main, int rows, bool failing)
        : GridScreen(main, "TestTitle", nullptr), failFill(failing), rows_(rows), box_(new QLineEdit(this))
    {
        box_->hide();
        loadScreen();
    }
    bool failFill;

protected:
    ColumnSpecs defineColumns() const override
    {
        return {{"ID", "ID", 0.5, "Number"}, {"Amount", "Amount", 0.5, "Money"}, {}};
    }
    QString initialSortOrder() const override { return "ID"; }
    RecordSet::Ptr periodRecords() override
    {
        auto rs = RecordSet::create();
        rs->AppendField("ID", FieldType::Integer);
        rs->AppendField("Amount", FieldType::Currency);
        rs->Open();
        rs->Reserve(rows_);
        for (int i = 1; i <= rows_; ++i) {
            rs->AddNew();
            rs->Set("ID", Value(i));
            rs->Set("Amount", Value(Money::fromUnits(i)));
        }
        return rs;
    }
    QString titleText() const override { return "Test"; }
    std::vector<OverlayControl> overlayControls() const override { return {{1, box_}}; }
    void afterRows() override
    {
        if (failFill) {
            throw std::overflow_error("The amount is beyond the range of money values.");
        }
    }
    bool editChanged(int) override { return false; }
    QString editDescription(int) const override { return {}; }
    bool saveEdit(int) override { return true; }
    void deleteRow(int) override {}
    void arrangeControls() override
    {
        arrangeStripAndGrid(20, 100);
        layoutBannerAndLabels();
    }

private:
    int rows_;
    QLineEdit* box_;
};

} // namespace

class tst_GridScreen : public GuiTestBase
{
    Q_OBJECT
private slots:
    void aFailedFillLeavesTheScreenUsable()
    {
        GuiHarness& h = harness();
        Main& main = h.start();
        h.prompt.answer(PromptAnswer::Ok,
                        "The last action could not be completed:\n\nThe amount is beyond the range of "
                        "money values.\n\nEverything saved before it is kept.");
        NumberedScreen screen(main, 2, true);
        QVERIFY(h.prompt.allAnswered());
        QVERIFY(screen.grid()->updatesEnabled());
        QCOMPARE(screen.grid()->rowCount(), 0); // no half-written list passes for the whole

        screen.failFill = false;
        screen.fillGrid();
        QCOMPARE(screen.grid()->rowCount(), 2);
        QVERIFY(screen.grid()->updatesEnabled());
    }

    void aLargeMonthFormatsOnlyTheRowsOnScreen()
    {
        constexpr int Rows = 100'000;
        Main& main = harness().start();
        NumberedScreen screen(main, Rows, false);
        screen.resize(700, 500);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCoreApplication::processEvents();
        const GridTable* fg = screen.grid();
        const GridModel& model = *fg->gridModel();
        QCOMPARE(fg->rowCount(), Rows);
        // A few rows beyond those on screen are fine (those of the figures' widths); a whole month is not.
        const long long onScreen = (fg->viewport()->height() / fg->rowHeight(0) + 1) * fg->columnCount();
        const long long budget = onScreen + 8LL * fg->columnCount();
        const long long opened = model.formattedCells();
        QVERIFY2(opened > 0 && opened <= budget, qPrintable(QString("%1 cells formatted").arg(opened)));
        // The amount column is as wide as the largest amount, in a row the grid never painted.
        const QString largest = fg->cellText(Rows - 1, 1);
        QCOMPARE(largest, QString("100000.00"));
        QVERIFY(fg->columnWidth(1) >= QFontMetrics(fg->font()).horizontalAdvance(largest));

        // Sorting the other way shows the last record first, again formatting only what is shown.
        QVERIFY(screen.columnLabel(0));
        QTest::mouseClick(screen.columnLabel(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(screen.sortOrder(), QString("ID Desc"));
        QCOMPARE(fg->cellText(0, 0), QString::number(Rows));
        const long long sorted = model.formattedCells() - opened;
        QVERIFY2(sorted <= budget, qPrintable(QString("%1 cells formatted").arg(sorted)));
    }

    // The month selector measures fewer entries than a standard box; it must come to what the standard box gives
    // (two pixels wider at most), at the smallest and the largest font.
    void theMonthSelectorIsSizedAsAStandardBox()
    {
        QStringList entries;
        for (int year = 1997; year <= 2026; ++year) {
            entries << QString("%1 Overall").arg(year);
        }
        for (int year = 1997; year <= 2026; ++year) {
            for (const char* month : {"January", "May", "September", "December"}) {
                entries << QString("%1 %2").arg(year).arg(month);
            }
        }
        for (const int points : {8, 10, 20}) {
            for (const QStringList& items : {entries, QStringList(), QStringList{"[SELECT]"}}) {
                MonthYearBox box;
                QComboBox standard;
                for (QComboBox* b : {static_cast<QComboBox*>(&box), &standard}) {
                    b->setFont(QFont("DejaVu Sans", points));
                    b->addItems(items);
                }
                QCOMPARE(box.sizeHint().height(), standard.sizeHint().height());
                QVERIFY(box.sizeHint().width() >= standard.sizeHint().width());
                QVERIFY(box.sizeHint().width() <= standard.sizeHint().width() + 2);
                // A later entry and a font change are taken into account.
                for (QComboBox* b : {static_cast<QComboBox*>(&box), &standard}) {
                    b->addItem("2031 Wednesdayyyy");
                    b->setFont(QFont("DejaVu Sans", points + 2));
                }
                QVERIFY(box.sizeHint().width() >= standard.sizeHint().width());
                QVERIFY(box.sizeHint().width() <= standard.sizeHint().width() + 2);
            }
        }
    }
};

QTEST_MAIN(tst_GridScreen)
#include "tst_gridscreen.moc"
