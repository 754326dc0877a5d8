// SPDX-License-Identifier: MIT
#pragma once

#include "import/Statement.h"

#include <functional>
#include <string_view>

namespace pursekin {

/// Reads a bank or credit-card statement in OFX or QFX, versions 1.x (SGML, leaf elements without end tags) and
/// 2.x (XML), in one pass over the file. Each STMTTRN of a bank (STMTRS) or card (CCSTMTRS) statement is a row: the
/// day written at the start of DTPOSTED, whatever time zone follows; TRNAMT; NAME, else MEMO, else "Cheque" and
/// its CHECKNUM, else the name of its TRNTYPE; FITID is the row's bank id. Refused: an error status of the bank (with
/// its message), a file with investment statements only or with no statement at all, an incomplete file, a file that is
/// not OFX. An investment statement beside a bank statement is skipped with a note. `progress`, when given, is called
/// now and then with the share of the file read (0 to 1) and stops the reading when it returns false; the read is then
/// refused with CancelledRead.
StatementRead readOfx(std::string_view bytes, const std::function<bool(double)>& progress = {});

/// The refusal of a read that the user cancelled.
inline constexpr const char* CancelledRead = "The reading was cancelled.";

} // namespace pursekin
