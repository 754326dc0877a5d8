// SPDX-License-Identifier: MIT
#include "import/Csv.h"

#include "import/ImportText.h"

#include <algorithm>
#include <map>

namespace pursekin {

// A parser of our own rather than libcsv: errors must name the line where the record starts, which libcsv's
// callbacks do not give, and the rules are few. CsvTest checks each quoting rule of RFC 4180 against a table of
// cases, and compares the records with libcsv's on generated well-formed files.
CsvTable parseCsv(std::string_view text, char delimiter)
{
    CsvTable table;
    std::size_t i = 0;
    int line = 1;
    const std::size_t n = text.size();
    while (i < n) {
        CsvRecord record;
        record.line = line;
        std::string field;
        std::string error;
        bool tooMany = false;
        bool recordDone = false;
        while (!recordDone) {
            field.clear();
            if (i < n && text[i] == '"') {
                const int quoteLine = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const char c = text[i];
                    if (c == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == '\n' || (c == '\r' && (i + 1 >= n || text[i + 1] != '\n'))) {
                        ++line;
                    }
                    field += c;
                    ++i;
                }
                if (!closed) {
                    if (error.empty()) {
                        error = "a quoted field opened on line " + std::to_string(quoteLine) + " is never closed";
                    }
                    recordDone = true;
                } else if (i < n && text[i] != delimiter && text[i] != '\r' && text[i] != '\n') {
                    if (error.empty()) {
                        error = "text follows the closing quote of a field";
                    }
                    // Skip to the end of this field so that the next record starts where it should.
                    while (i < n && text[i] != delimiter && text[i] != '\r' && text[i] != '\n') {
                        ++i;
                    }
                }
            } else {
                const std::size_t start = i;
                while (i < n && text[i] != delimiter && text[i] != '\r' && text[i] != '\n') {
                    ++i;
                }
                field.assign(text.substr(start, i - start));
            }
            if (record.fields.size() < MaxCsvFields) {
                record.fields.push_back(field);
            } else {
                tooMany = true;
            }
            if (i >= n) {
                recordDone = true;
            } else if (text[i] == delimiter) {
                ++i;
                if (i >= n) {
                    // A delimiter at the very end still ends an (empty) field.
                    if (record.fields.size() < MaxCsvFields) {
                        record.fields.emplace_back();
                    }
                    recordDone = true;
                }
            } else if (text[i] == '\r' || text[i] == '\n') {
                if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
                    ++i;
                }
                ++i;
                ++line;
                recordDone = true;
            }
        }
        if (tooMany && error.empty()) {
            error = "the line holds more than " + std::to_string(MaxCsvFields) + " fields";
        }
        if (!error.empty()) {
            std::string shown;
            for (std::size_t f = 0; f < record.fields.size() && f < 6; ++f) {
                shown += (f ? std::string(1, delimiter) : std::string()) + record.fields[f];
            }
            table.errors.push_back({record.line, error, shortenForMessage(shown), {}});
            continue;
        }
        const bool blank = record.fields.size() == 1 && trimBlanks(record.fields[0]).empty();
        if (!blank) {
            table.records.push_back(std::move(record));
        }
    }
    return table;
}

char guessCsvDelimiter(std::string_view text)
{
    // The first few dozen lines decide; a preamble above the header has other counts and loses the vote.
    std::size_t end = 0;
    for (int lines = 0; lines < 40 && end < text.size(); ++lines) {
        const std::size_t next = text.find('\n', end);
        end = next == std::string_view::npos ? text.size() : next + 1;
    }
    const std::string_view head = text.substr(0, end);
    char best = ',';
    std::size_t bestVotes = 0;
    std::size_t bestFields = 0;
    for (const char candidate : {',', ';', '\t', '|'}) {
        const CsvTable table = parseCsv(head, candidate);
        std::map<std::size_t, std::size_t> votes;
        for (const CsvRecord& record : table.records) {
            if (record.fields.size() >= 2) {
                ++votes[record.fields.size()];
            }
        }
        for (const auto& [fields, count] : votes) {
            if (count > bestVotes || (count == bestVotes && fields > bestFields)) {
                best = candidate;
                bestVotes = count;
                bestFields = fields;
            }
        }
    }
    return best;
}

} // namespace pursekin
