// SPDX-License-Identifier: MIT
#pragma once

#include "import/Statement.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

/// One record of a CSV file and the line it starts on.
struct CsvRecord
{
    int line = 0;
    std::vector<std::string> fields;
};

/// The records of a CSV file; records that break the quoting rules or hold too many fields are errors instead.
struct CsvTable
{
    std::vector<CsvRecord> records;
    std::vector<RowError> errors;
};

/// More fields than any bank writes in one record: such a record is an error, and the reader does not keep them.
inline constexpr std::size_t MaxCsvFields = 1000;

/// Splits CSV text (UTF-8) as RFC 4180 writes it: fields separated by `delimiter`, records by CR LF (a lone LF or CR
/// too); a field that begins with a double quote runs to the next lone double quote, holding delimiters and line
/// breaks, with "" standing for one quote. A quote inside an unquoted field is an ordinary character, as banks write
/// 5" screens. Errors: text after a closing quote, a quoted field never closed, more than MaxCsvFields fields.
/// Blank lines are skipped.
CsvTable parseCsv(std::string_view text, char delimiter);

/// The delimiter among comma, semicolon, tab and '|' that splits the first lines into the most records with one
/// and the same number of fields (two at least); comma when none does.
char guessCsvDelimiter(std::string_view text);

} // namespace pursekin
