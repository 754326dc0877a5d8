// SPDX-License-Identifier: MIT
// A grid fill that fails part-way leaves a screen that still works: the grid paints, the screen takes clicks, the
// user is told, and the next fill shows the rows.
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "screens/GridScreen.h"

#include <stdexcept>

using namespace pursekin;
using namespace pursekin::test;

namespace {

/// A screen of two numbered rows whose fill can be made to fail after the rows are written.
class FailingScreen : public GridScreen
{
public:
    explicit FailingScreen(Main& main) : GridScreen(main, "TestTitle", nullptr), box_(new QLineEdit(this))
    {
        box_->hide();
        loadScreen();
    }
    bool failFill = true;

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
        for (int i = 1; i <= 2; ++i) {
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
    void arrangeControls() override { arrangeStripAndGrid(20, 100); }

private:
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
        FailingScreen screen(main);
        QVERIFY(h.prompt.allAnswered());
        QVERIFY(screen.grid()->updatesEnabled());
        QCOMPARE(screen.grid()->rowCount(), 0); // no half-written list passes for the whole

        screen.failFill = false;
        screen.fillGrid();
        QCOMPARE(screen.grid()->rowCount(), 2);
        QVERIFY(screen.grid()->updatesEnabled());
    }
};

QTEST_MAIN(tst_GridScreen)
#include "tst_gridscreen.moc"
