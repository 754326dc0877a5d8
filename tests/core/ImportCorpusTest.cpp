// SPDX-License-Identifier: MIT
// Statement files in the shapes banks write (formats, languages, encodings, preambles, date and decimal styles),
// each imported with the program's own guess and no correction: every row must come in as its .expected file
// lists it, with nothing left for the user to decide. The OFX files are also read by libofx, which must find the
// same transactions.
#include "LibofxReference.h"
#include "import/CsvMapping.h"
#include "import/Ofx.h"
#include "import/Qif.h"
#include "import/StatementReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pursekin {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<fs::path> statementFiles(std::initializer_list<const char*> folders)
{
    std::vector<fs::path> files;
    for (const char* folder : folders) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".expected") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string isoDay(Date d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.year(), d.month(), d.day());
    return text;
}

/// The file read as the import dialog reads it, with the guess unchanged.
StatementRead readAsGuessed(const fs::path& path, std::vector<std::string>& doubts)
{
    const std::string bytes = contents(path);
    switch (detectStatementFormat(bytes, path.filename().string())) {
    case StatementFormat::Ofx:
        return readOfx(bytes);
    case StatementFormat::Qif:
        return readQif(bytes);
    case StatementFormat::Csv:
        break;
    }
    const CsvDocument doc = openCsv(bytes);
    doubts = doc.doubts;
    return readCsv(doc.table, doc.mapping);
}

TEST(StatementCorpus, EveryFileComesInRightWithTheProgramsOwnGuess)
{
    const auto files = statementFiles({PURSEKIN_STATEMENTS});
    ASSERT_GE(files.size(), 30u);
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::vector<std::string> doubts;
        const StatementRead read = readAsGuessed(path, doubts);
        EXPECT_EQ(read.refusal, "");
        for (const std::string& doubt : doubts) {
            ADD_FAILURE() << "the guess is unsure: " << doubt;
        }
        EXPECT_FALSE(read.datesAmbiguous) << "the dates read both month first and day first";
        // An opening or closing balance is skipped with a note, not listed among the lines not read.
        for (const RowError& e : read.errors) {
            ADD_FAILURE() << "line " << e.line << ": " << e.reason;
        }
        std::string got;
        for (const StatementRow& row : read.rows) {
            got += isoDay(row.date) + '|' + row.amount.format() + '|' + row.description + '\n';
        }
        EXPECT_EQ(got, contents(path.string() + ".expected"));
    }
}

TEST(StatementCorpus, OfxRowsAgreeWithLibofx)
{
    for (const fs::path& path : statementFiles({PURSEKIN_STATEMENTS, PURSEKIN_IMPORT_FIXTURES})) {
        const std::string ext = path.extension().string();
        if (ext != ".ofx" && ext != ".qfx") {
            continue;
        }
        SCOPED_TRACE(path.filename().string());
        const std::string bytes = contents(path);
        const StatementRead ours = readOfx(bytes);
        const test::LibofxRead reference = test::readWithLibofx(bytes);
        std::vector<test::LibofxTransaction> bank;
        for (const auto& t : reference.transactions) {
            if (!t.investment) {
                bank.push_back(t);
            }
        }
        ASSERT_EQ(ours.rows.size(), bank.size());
        for (std::size_t i = 0; i < bank.size(); ++i) {
            EXPECT_EQ(ours.rows[i].amount.toDouble() * 100, static_cast<double>(bank[i].cents));
            const std::string& theirs = bank[i].name.empty() ? bank[i].memo : bank[i].name;
            if (!theirs.empty() && isValidUtf8(theirs)) {
                EXPECT_EQ(ours.rows[i].description, theirs);
            }
        }
    }
}

} // namespace
} // namespace pursekin
