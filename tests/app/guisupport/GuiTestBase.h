// SPDX-License-Identifier: MIT
#pragma once

// Qt's headers come first, as in GuiHarness.h: moc reads this file.
#include <QObject>

#ifndef Q_MOC_RUN
#include "guisupport/GuiHarness.h"
#endif

#include <memory>

namespace pursekin::test {

/// What every screen's QtTest class derives from: each test starts with a harness of its own (a fresh program and
/// data folder, the clock on 15 March 2004, scripted prompt and dialogs), and however it ends, it fails when a
/// question was asked that the test did not script, when a step's prompt text was not the one expected, or when a
/// scripted answer (or colour or file dialog answer) was left unused. A test class adds no init() or cleanup() of its
/// own, so that no screen's tests can skip these checks.
class GuiTestBase : public QObject
{
    Q_OBJECT

protected:
    /// Each test's harness starts with its clock on `today`.
    explicit GuiTestBase(Date today = Date::fromYmd(2004, 3, 15)) : today_(today) {}

    GuiHarness& harness() { return *harness_; }
    /// Starts this test over on a new harness whose clock says `today`; what the old one was told is checked first.
    GuiHarness& restartHarness(Date today);

protected slots:
    void init();
    void cleanup();

private:
    /// Fails the test for whatever went wrong with the prompts of a harness the test is done with.
    void checkPrompts(GuiHarness& done);

    const Date today_;
    std::unique_ptr<GuiHarness> harness_;
};

} // namespace pursekin::test
