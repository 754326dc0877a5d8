// SPDX-License-Identifier: MIT
#include "guisupport/GuiTestBase.h"

#include "change/ChangePath.h"

#include <QtTest>

namespace pursekin::test {

void GuiTestBase::init()
{
    harness_ = std::make_unique<GuiHarness>(today_);
}

void GuiTestBase::cleanup()
{
    const std::unique_ptr<GuiHarness> done = std::move(harness_);
    // A test that already failed stopped part-way: the answers it left are a consequence, not a second fault.
    if (done && !QTest::currentTestFailed()) {
        checkPrompts(*done);
    }
}

GuiHarness& GuiTestBase::restartHarness(Date today)
{
    if (harness_) {
        checkPrompts(*harness_);
    }
    harness_ = std::make_unique<GuiHarness>(today);
    return *harness_;
}

void GuiTestBase::checkPrompts(GuiHarness& done)
{
    // Whatever the test did, each action finished its change: one left gathering would be saved by the next.
    QVERIFY2(!done.hasContext() || done.app().changes->idle(), "an action left a change pending on the change path");
    done.prompt.expectNoMorePrompts(); // an answer left unused becomes a failure that names its prompt
    QVERIFY2(done.prompt.failures().empty(), done.prompt.failureText().c_str());
    // A colour or file the test scripted but no dialog asked for means the screen skipped a step.
    QVERIFY2(done.dialogs.colors.empty(), "a scripted colour was never asked for");
    QVERIFY2(done.dialogs.statementFiles.empty(), "a scripted statement file was never asked for");
    QVERIFY2(done.dialogs.exportFiles.empty(), "a scripted export file was never asked for");
    QVERIFY2(done.dialogs.backupFolders.empty(), "a scripted backup folder was never asked for");
}

} // namespace pursekin::test
