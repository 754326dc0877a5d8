// SPDX-License-Identifier: MIT
#pragma once

#include "common/Result.h"

#include <gtest/gtest.h>

#include <string>

namespace pursekin::test {

/// Fails the running GoogleTest test with this text and goes on: what the core tests give a scripted prompt, so that
/// an unexpected prompt fails the test where it is shown.
void reportToGTest(const std::string& failure);

} // namespace pursekin::test

namespace pursekin {

/// An operation's outcome as an assertion: ASSERT_TRUE(isDone(path.undo())) says the refusal when there is one.
inline ::testing::AssertionResult isDone(const Done& done)
{
    if (done) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << done.message();
}

} // namespace pursekin
