// SPDX-License-Identifier: MIT
#pragma once

#include "budget/AppContext.h"
#include "common/Clock.h"
#include "storage/FileOps.h"
#include "support/GTestReport.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace pursekin::test {

/// A program folder with the installed format files, a clock on 15 March 2004 and a scripted prompt, for tests of
/// the table classes and the report builders. Tables are written and read with '|' standing for the field
/// separator.
class AppFixture : public ::testing::Test
{
protected:
    AppFixture();

    /// Writes DataFiles/<name> from lines whose fields are separated by '|'.
    void table(const std::string& name, std::initializer_list<std::string> lines);
    /// The lines of DataFiles/<name>, with '|' for the field separator and without line ends.
    std::vector<std::string> lines(const std::string& name);
    /// Builds the application-wide values over the folder and loads the four tables.
    AppContext& start();
    /// The same, with every file operation going through `ops`.
    AppContext& start(FileOps& ops);

    TempDir dir;
    PosixFileOps files;
    FixedClock clock{Date::fromYmd(2004, 3, 15)};
    ScriptedPrompt prompt{reportToGTest};
    std::unique_ptr<AppContext> app;
    /// What the latest start said about an interrupted change, and about the history.
    std::vector<std::string> recovered;
    std::string historyProblem;
};

} // namespace pursekin::test
