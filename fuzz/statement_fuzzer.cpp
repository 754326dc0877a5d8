// SPDX-License-Identifier: MIT
// Bank statements. The first byte picks the reader ("0" CSV with its guessed mapping, "1" QIF, "2" OFX; anything
// else as the import dialog does, by content); the rest is the file. Whatever the bytes, a reader
// returns rows or errors or a refusal: a refusal comes without rows, rows carry readable UTF-8 descriptions and
// line numbers inside the file in ascending order, and the preview's checks take every row. For CSV, every record
// written back with the export's quoting splits into the same fields again.
#include "FuzzSupport.h"
#include "export/CsvExport.h"
#include "import/CsvMapping.h"
#include "import/ImportPlan.h"
#include "import/ImportText.h"
#include "import/Ofx.h"
#include "import/Qif.h"
#include "import/StatementReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace pursekin;

namespace {

void checkRead(const StatementRead& read, std::string_view bytes)
{
    if (!read.refusal.empty() && !read.rows.empty()) {
        fuzz::fail("a refused statement has rows");
    }
    const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n') +
                                        std::count(bytes.begin(), bytes.end(), '\r') + 1);
    int previous = 0;
    for (const StatementRow& row : read.rows) {
        if (row.line < 1 || row.line > lines || row.line < previous) {
            fuzz::fail("row line number out of order or outside the file", std::to_string(row.line));
        }
        previous = row.line;
        if (!isValidUtf8(row.description) || row.description.empty()) {
            fuzz::fail("row description empty or not UTF-8", row.description);
        }
    }
    ExistingRecords existing;
    existing.index();
    const ImportPlan plan = planImport(read, existing, Date::fromYmd(2030, 1, 1));
    if (plan.rows.size() != read.rows.size()) {
        fuzz::fail("the preview lost rows");
    }
}

void checkCsvRoundTrip(const CsvTable& table, char delimiter)
{
    for (const CsvRecord& record : table.records) {
        std::string line;
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            std::string field = csvField(record.fields[i]);
            // The export quotes for commas; another delimiter inside a field needs quotes as well.
            if (delimiter != ',' && field.find(delimiter) != std::string::npos && field.front() != '"') {
                field = "\"" + field + "\"";
            }
            line += (i ? std::string(1, delimiter) : std::string()) + field;
        }
        const CsvTable again = parseCsv(line + "\r\n", delimiter);
        const bool blank = record.fields.size() == 1 && trimBlanks(record.fields[0]).empty();
        if (!blank && (again.records.size() != 1 || again.records[0].fields != record.fields)) {
            fuzz::fail("a record written back splits differently", line);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const char selector = static_cast<char>(data[0]);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    StatementFormat format = detectStatementFormat(bytes, "");
    if (selector == '0') {
        format = StatementFormat::Csv;
    } else if (selector == '1') {
        format = StatementFormat::Qif;
    } else if (selector == '2') {
        format = StatementFormat::Ofx;
    }
    switch (format) {
    case StatementFormat::Csv: {
        const CsvDocument doc = openCsv(bytes);
        checkCsvRoundTrip(doc.table, doc.mapping.delimiter);
        checkRead(readCsv(doc.table, doc.mapping), doc.text);
        break;
    }
    case StatementFormat::Qif:
        checkRead(readQif(bytes), decodeStatementText(bytes));
        break;
    case StatementFormat::Ofx:
        checkRead(readOfx(bytes), bytes);
        break;
    }
    return 0;
}
