// SPDX-License-Identifier: MIT
#pragma once

#include "import/Statement.h"

#include <string_view>

namespace pursekin {

/// Reads the bank, cash and credit-card sections of a QIF file (!Type:Bank, !Type:Cash, !Type:CCard): per record
/// D date, T (or U) amount, P payee, M memo, L category, ended by ^. The payee is the description, the memo when
/// there is no payee. Other sections (investments, the category and account lists) are skipped; a file with no
/// transaction section at all is refused. Dates are month first unless the file's dates only read day first.
StatementRead readQif(std::string_view bytes);

} // namespace pursekin
