// SPDX-License-Identifier: MIT
#include "support/AppFixture.h"

#include "change/ChangePath.h"

#include "storage/cTextTable.h"

#include <sstream>

namespace pursekin::test {

AppFixture::AppFixture()
{
    dir.installFormatFiles();
}

// Replaces each '|' with FieldSep and ends each line with CRLF, so "1|Food" is written as 1, the
// separator, Food, "\r\n"; lines() reverses both steps.
void AppFixture::table(const std::string& name, std::initializer_list<std::string> lines)
{
    std::string bytes;
    for (std::string line : lines) {
        for (char& c : line) {
            if (c == '|') {
                c = FieldSep;
            }
        }
        bytes += line + "\r\n";
    }
    dir.writeBytes("DataFiles/" + name, bytes);
}

std::vector<std::string> AppFixture::lines(const std::string& name)
{
    std::vector<std::string> result;
    std::istringstream in(dir.readBytes("DataFiles/" + name));
    for (std::string line; std::getline(in, line);) {
        // getline splits only on '\n', so the '\r' of each CRLF is removed here.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        for (char& c : line) {
            if (c == FieldSep) {
                c = '|';
            }
        }
        result.push_back(line);
    }
    return result;
}

AppContext& AppFixture::start()
{
    return start(files);
}

AppContext& AppFixture::start(FileOps& ops)
{
    // Replaces any earlier context. The new one keeps using ops, clock and prompt, so they must
    // outlive it.
    app = std::make_unique<AppContext>(dir.path(), ops, clock, prompt);
    // As the program starts: an interrupted change is finished or taken back before the tables are read.
    recovered = app->changes->recover();
    app->createTables();
    // The history is opened only after the tables are loaded; its problem text is kept for tests
    // to check.
    historyProblem = app->changes->openHistory();
    return *app;
}

} // namespace pursekin::test
