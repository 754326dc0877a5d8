// SPDX-License-Identifier: MIT
#pragma once

#include "import/ImportText.h"
#include "import/Statement.h"

#include <optional>

#include <string_view>

namespace pursekin {

/// Reads the bank, cash and credit-card sections of a QIF file (!Type:Bank, !Type:Cash, !Type:CCard): per record
/// D date, T (or U) amount, P payee, M memo, L category, ended by ^. The payee is the description, the memo when
/// there is no payee. Other sections (investments, the category and account lists) are skipped; a file with no
/// transaction section at all is refused. Without `order`, the order of the dates is decided over all of them
/// (dotted dates day first, else the one order that reads them all, else the one under which they run in
/// sequence, else the one that puts no date after `latest`: a statement lists nothing that has not happened yet);
/// when nothing decides, they are read month first and `datesAmbiguous` is set, for the user to answer.
StatementRead readQif(std::string_view bytes, std::optional<DateOrder> order = std::nullopt,
                      std::optional<Date> latest = std::nullopt);

} // namespace pursekin
