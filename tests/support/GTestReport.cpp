// SPDX-License-Identifier: MIT
#include "support/GTestReport.h"

#include <gtest/gtest.h>

namespace pursekin::test {

// Adds a non-fatal GoogleTest failure with this text; the test keeps running.
void reportToGTest(const std::string& failure)
{
    ADD_FAILURE() << failure;
}

} // namespace pursekin::test
