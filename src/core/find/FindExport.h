// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pursekin {

class AppContext;
class FindIndex;

/// What a search found, in the order shown, as CSV in the form of the export (UTF-8, RFC 4180 quoting, CR LF, a
/// header row, ISO dates, amounts with a point, category names beside their numbers, texts kept from running as
/// formulas). Expenses and income share one table, told apart by a first column "Kind"; income has no category.
std::string exportFoundCsv(AppContext& app, const FindIndex& index, const std::vector<std::uint32_t>& hits);

} // namespace pursekin
