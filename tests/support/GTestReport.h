// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace pursekin::test {

/// Fails the running GoogleTest test with this text and goes on: what the core tests give a scripted prompt, so that
/// an unexpected prompt fails the test where it is shown.
void reportToGTest(const std::string& failure);

} // namespace pursekin::test
