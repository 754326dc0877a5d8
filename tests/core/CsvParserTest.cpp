// SPDX-License-Identifier: MIT
// The statement reader splits CSV itself (its errors name lines); these tests hold it to RFC 4180's quoting rules
// case by case, and to libcsv's records on generated well-formed files.
#include "import/Csv.h"

#include <csv.h>
#include <gtest/gtest.h>

#include <random>

namespace pursekin {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Keeps only the fields of each record and drops the rest, such as its line, so a parsed table
// compares directly with a literal Records value or with libcsv's output.
Records fieldsOf(const CsvTable& table)
{
    Records out;
    for (const CsvRecord& r : table.records) {
        out.push_back(r.fields);
    }
    return out;
}

TEST(CsvParser, QuotingRules)
{
    // One input, the records it must yield, the line on which each of those records starts, and
    // the line of the one error it must report.
    struct Case
    {
        const char* text;
        Records records;
        std::vector<int> lines;
        int errorLine; ///< 0: no error
    };
    const std::vector<Case> cases{
        {"a,\"b,c\",d\r\n", {{"a", "b,c", "d"}}, {1}, 0},
        {"\"x\"\"y\",\"\"\n", {{"x\"y", ""}}, {1}, 0},
        {"\"one\r\ntwo\",z\r\nnext,1\r\n", {{"one\r\ntwo", "z"}, {"next", "1"}}, {1, 3}, 0},
        {"5\" screen,1\n", {{"5\" screen", "1"}}, {1}, 0},
        {"a,b,\n", {{"a", "b", ""}}, {1}, 0},
        {"a,b\r\n\r\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 3}, 0},
        {"a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}, {1, 2}, 0},
        {",\n", {{"", ""}}, {1}, 0},
        {"\"ab\"c,1\nx,y\n", {{"x", "y"}}, {2}, 1},
        {"x,y\n\"abc,1\n2,3\n", {{"x", "y"}}, {1}, 2},
    };
    for (const Case& c : cases) {
        // All cases share one test, so the trace prints the input that a failure belongs to.
        SCOPED_TRACE(c.text);
        const CsvTable table = parseCsv(c.text, ',');
        EXPECT_EQ(fieldsOf(table), c.records);
        std::vector<int> lines;
        for (const CsvRecord& r : table.records) {
            lines.push_back(r.line);
        }
        EXPECT_EQ(lines, c.lines);
        if (c.errorLine) {
            // ASSERT ends the whole test here, so errors[0] is never read from an empty list.
            ASSERT_EQ(table.errors.size(), 1u);
            EXPECT_EQ(table.errors[0].line, c.errorLine);
        } else {
            EXPECT_TRUE(table.errors.empty());
        }
    }
}

// Collects what libcsv's callbacks report: the fields of the record being read, and each finished
// record.
struct LibcsvRecords
{
    Records records;
    std::vector<std::string> current;
};

void onField(void* data, std::size_t size, void* user)
{
    // The string is built from the pointer and the length, so the field needs no terminating nul.
    static_cast<LibcsvRecords*>(user)->current.emplace_back(static_cast<const char*>(data), size);
}

void onRecord(int, void* user)
{
    auto* r = static_cast<LibcsvRecords*>(user);
    // The vector is cleared after the move because a moved-from vector is valid but unspecified;
    // the next record must start empty.
    r->records.push_back(std::move(r->current));
    r->current.clear();
}

// No byte counts as a space, so libcsv keeps the blanks and tabs at the ends of unquoted fields,
// as the generated values expect.
int noSpaces(unsigned char)
{
    return 0;
}

Records libcsvRecords(const std::string& text, char delimiter)
{
    csv_parser parser{};
    // CSV_STRICT makes a stray quote an error. CSV_STRICT_FINI makes csv_fini fail on a quoted
    // field that is never closed.
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
    csv_set_space_func(&parser, noSpaces);
    LibcsvRecords out;
    // csv_parse returns how many bytes it consumed. Less than the whole text means libcsv rejected
    // the file.
    EXPECT_EQ(csv_parse(&parser, text.data(), text.size(), onField, onRecord, &out), text.size());
    // csv_fini ends a last record that has no line end, and returns 0 on success.
    EXPECT_EQ(csv_fini(&parser, onField, onRecord, &out), 0);
    csv_free(&parser);
    return out.records;
}

TEST(CsvParser, AgreesWithLibcsvOnGeneratedFiles)
{
    // A fixed seed generates the same 300 files on every run, so a failure can be reproduced.
    std::mt19937 random(20250101);
    const std::vector<std::string> pieces{"a", "7", " ", ",", ";", "\"", "\n", "\r\n", "\xC3\xA9", "\t", "-1.50"};
    for (int file = 0; file < 300; ++file) {
        // Odd files use a comma and even files a semicolon, so the other delimiter also shows up
        // as plain data.
        const char delimiter = file % 2 ? ',' : ';';
        std::string text;
        // Each file has 1 to 6 records, each record 2 to 5 fields, and each value 0 to 4 pieces.
        const int records = 1 + static_cast<int>(random() % 6);
        for (int r = 0; r < records; ++r) {
            const int fields = 2 + static_cast<int>(random() % 4);
            for (int f = 0; f < fields; ++f) {
                std::string value;
                const int length = static_cast<int>(random() % 5);
                for (int k = 0; k < length; ++k) {
                    value += pieces[random() % pieces.size()];
                }
                // A value holding a quote, CR, LF or the delimiter must be quoted to stay one
                // field. One value in four is quoted anyway, so quoted plain values are covered
                // too.
                const bool mustQuote = value.find_first_of(std::string("\"\r\n") + delimiter) != std::string::npos;
                if (mustQuote || random() % 4 == 0) {
                    std::string quoted = "\"";
                    for (const char c : value) {
                        // Each quote is doubled inside quotes: the value a"b is written as "a""b".
                        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                    }
                    value = quoted + "\"";
                }
                // A delimiter goes before every field except the first.
                text += (f ? std::string(1, delimiter) : std::string()) + value;
            }
            text += random() % 2 ? "\r\n" : "\n";
        }
        SCOPED_TRACE(text);
        const CsvTable ours = parseCsv(text, delimiter);
        // Every generated file is well formed, so no error is allowed.
        EXPECT_TRUE(ours.errors.empty());
        EXPECT_EQ(fieldsOf(ours), libcsvRecords(text, delimiter));
    }
}

} // namespace
} // namespace pursekin
