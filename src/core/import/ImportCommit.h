// SPDX-License-Identifier: MIT
#pragma once

#include "import/ImportPlan.h"
#include "import/ImportSettings.h"

#include <cstddef>
#include <string>

namespace pursekin {

class AppContext;

struct ImportOutcome
{
    bool done = false;
    std::size_t expensesAdded = 0;
    std::size_t incomeAdded = 0;
    std::string message; ///< what failed and that nothing was imported; empty when done
};

/// Adds every ticked row of the plan (expenses with their categories, income) as one change: one step that Undo
/// takes back whole. When anything fails, nothing of the import stays: memory and files are as before, and the
/// message says why. Ticked rows that cannot be imported are refused before anything is added.
/// A CSV file's mapping, when given, is remembered for the bank's next file in the same step.
ImportOutcome commitImport(AppContext& app, const ImportPlan& plan, const RememberedLayout* layout = nullptr);

} // namespace pursekin
