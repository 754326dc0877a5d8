// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pursekin::test {

/// A transaction as libofx reports it: the reference the program's own OFX reader is compared with.
struct LibofxTransaction
{
    std::string fitId;
    std::string name;
    std::string memo;
    long long cents = 0;
    bool investment = false;
};

struct LibofxRead
{
    std::vector<LibofxTransaction> transactions;
    bool statusError = false;
};

/// Runs libofx on the bytes (through a temporary file, one statement at a time).
LibofxRead readWithLibofx(std::string_view bytes);

} // namespace pursekin::test
