// SPDX-License-Identifier: MIT
#pragma once

#include "import/Statement.h"

#include <string_view>

namespace pursekin {

enum class StatementFormat
{
    Csv,
    Ofx,
    Qif
};

/// What the file holds, by its content first (an OFX header or <OFX> element, a QIF !Type line) and its name's
/// ending (.ofx, .qfx, .qif) second; everything else is read as CSV.
StatementFormat detectStatementFormat(std::string_view bytes, std::string_view fileName);

} // namespace pursekin
