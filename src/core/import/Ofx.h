// SPDX-License-Identifier: MIT
#pragma once

#include "import/Statement.h"

#include <string_view>

namespace pursekin {

/// Reads a bank or credit-card statement in OFX or QFX, versions 1.x (SGML) and 2.x (XML), through libofx. libofx
/// gives the structure (which transactions, which accounts, the bank's status); the date and amount of each
/// transaction are read from the file's own DTPOSTED and TRNAMT text, because libofx moves dates with a time zone
/// into the machine's zone, reads an unreadable amount as 0.00 and an impossible date as a real one. Refused: an
/// error response of the bank (with its message), a statement of investments only, an incomplete file, a file
/// that is not OFX.
StatementRead readOfx(std::string_view bytes);

} // namespace pursekin
