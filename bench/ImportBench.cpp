// SPDX-License-Identifier: MIT
// Importing a bank statement: a 100,000-row statement read, checked against a household's thirty years (100k
// expenses) and made ready for the preview, which must take well under two seconds in all, in each format: CSV,
// QIF, OFX 1.x (SGML) and OFX 2.x (XML). The reading alone is timed apart too, so a slow part shows; and the whole
// import, from the file's bytes to the rows committed to the tables' files, in each format.
#include "DataSet.h"

#include "budget/AppContext.h"
#include "import/CsvMapping.h"
#include "import/ImportCommit.h"
#include "import/ImportPlan.h"
#include "import/Ofx.h"
#include "import/Qif.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

using namespace pursekin;
using namespace pursekin::bench;

namespace {

const char* const Payees[] = {"STARBUCKS #1234",     "SHELL OIL 5744", "WHOLE FOODS MARKET", "AMAZON.COM",
                              "NETFLIX.COM",         "CITY WATER",     "PAYROLL ACME CORP",  "CORNER SHOP",
                              "TRANSFER TO SAVINGS", "PHARMACY"};

/// A US bank's CSV of `rows` transactions over the years before the data set's last day, seeded.
std::string usBankCsv(int rows)
{
    std::mt19937 random(7);
    std::string out = "\"Account Name : Everyday Checking\"\r\n\r\nDate,Description,Amount,Running Bal.\r\n";
    out.reserve(static_cast<std::size_t>(rows) * 50);
    const Date last = benchToday();
    char line[160];
    for (int i = 0; i < rows; ++i) {
        const Date day = last.addDays(-static_cast<int>((rows - i) * 3000LL / rows));
        const int cents = static_cast<int>(random() % 50000) - 40000;
        std::snprintf(line, sizeof line, "%02u/%02u/%04d,\"%s %d\",%s%d.%02d,1000.00\r\n", day.month(), day.day(),
                      day.year(), Payees[random() % 10], static_cast<int>(random() % 50), cents < 0 ? "-" : "",
                      std::abs(cents) / 100, std::abs(cents) % 100);
        out += line;
    }
    return out;
}

/// The payee of row `i`; `numbered` adds the row's number, so that no two rows repeat each other (for the commit,
/// which leaves duplicates out).
std::string payee(int i, bool numbered)
{
    return numbered ? std::string(Payees[i % 10]) + " " + std::to_string(i) : std::string(Payees[i % 10]);
}

std::string qifStatement(int rows, bool numbered = false)
{
    std::string out = "!Type:Bank\n";
    const Date last = benchToday();
    for (int i = 0; i < rows; ++i) {
        const Date day = last.addDays(-(rows - i) % 3000);
        out += "D" + std::to_string(day.month()) + "/" + std::to_string(day.day()) + "/" + std::to_string(day.year()) +
               "\nT-" + std::to_string(i % 900) + ".25\nP" + payee(i, numbered) + "\n^\n";
    }
    return out;
}

std::string ofxStatement(int rows, bool numbered = false)
{
    std::string out = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                      "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1"
                      "<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2"
                      "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20200101<DTEND>20260101\n";
    for (int i = 0; i < rows; ++i) {
        out += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>2025" + std::string(i % 12 < 9 ? "0" : "") +
               std::to_string(i % 12 + 1) + "15120000[-5:EST]<TRNAMT>-" + std::to_string(i % 500) + ".10<FITID>F" +
               std::to_string(i) + "<NAME>" + payee(i, numbered) + "</STMTTRN>\n";
    }
    return out + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

std::string ofxXmlStatement(int rows, bool numbered = false)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"220\" "
                      "SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
                      "<TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS><STMTRS><CURDEF>USD"
                      "</CURDEF><BANKACCTFROM><BANKID>1</BANKID><ACCTID>2</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE>"
                      "</BANKACCTFROM><BANKTRANLIST><DTSTART>20200101</DTSTART><DTEND>20260101</DTEND>\n";
    const Date last = benchToday();
    char line[320];
    for (int i = 0; i < rows; ++i) {
        const Date day = last.addDays(-(rows - i) % 3000);
        std::snprintf(line, sizeof line,
                      "  <STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>%04d%02u%02u120000[-5:EST]</DTPOSTED><TRNAMT>-%d."
                      "10</TRNAMT><FITID>F%d</FITID><NAME>%s</NAME></STMTTRN>\n",
                      day.year(), day.month(), day.day(), i % 500, i, payee(i, numbered).c_str());
        out += line;
    }
    return out + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

constexpr int StatementRows = 100'000;

void BM_ReadCsvStatement(benchmark::State& state)
{
    const std::string bytes = usBankCsv(StatementRows);
    for (auto _ : state) {
        const CsvDocument doc = openCsv(bytes);
        benchmark::DoNotOptimize(readCsv(doc.table, doc.mapping));
    }
    state.SetItemsProcessed(state.iterations() * StatementRows);
}
BENCHMARK(BM_ReadCsvStatement)->Unit(benchmark::kMillisecond);

void BM_ReadQifStatement(benchmark::State& state)
{
    const std::string bytes = qifStatement(StatementRows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(readQif(bytes));
    }
    state.SetItemsProcessed(state.iterations() * StatementRows);
}
BENCHMARK(BM_ReadQifStatement)->Unit(benchmark::kMillisecond);

void BM_ReadOfxSgmlStatement(benchmark::State& state)
{
    const std::string bytes = ofxStatement(StatementRows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(readOfx(bytes));
    }
    state.SetItemsProcessed(state.iterations() * StatementRows);
}
BENCHMARK(BM_ReadOfxSgmlStatement)->Unit(benchmark::kMillisecond);

void BM_ReadOfxXmlStatement(benchmark::State& state)
{
    const std::string bytes = ofxXmlStatement(StatementRows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(readOfx(bytes));
    }
    state.SetItemsProcessed(state.iterations() * StatementRows);
}
BENCHMARK(BM_ReadOfxXmlStatement)->Unit(benchmark::kMillisecond);

/// The records of a household's thirty years, gathered once as the dialog does before it reads the file.
const ExistingRecords& householdRecords()
{
    static const ExistingRecords records = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pursekin-import-bench-plan";
        std::filesystem::remove_all(dir);
        writeDataSet(dir, {30, 40, 100'000});
        PosixFileOps files;
        FixedClock clock{benchToday()};
        NullPrompt prompt;
        AppContext app(dir, files, clock, prompt);
        app.createTables();
        ExistingRecords existing = existingRecordsOf(app);
        std::filesystem::remove_all(dir);
        return existing;
    }();
    return records;
}

/// Read and checked against the household's records, ready for the preview: what the user waits for after
/// choosing a 100,000-row file, in each format.
void BM_ReadAndPlan(benchmark::State& state, int format)
{
    const std::string bytes = format == 0   ? usBankCsv(StatementRows)
                              : format == 1 ? qifStatement(StatementRows)
                              : format == 2 ? ofxStatement(StatementRows)
                                            : ofxXmlStatement(StatementRows);
    const ExistingRecords& existing = householdRecords();
    for (auto _ : state) {
        StatementRead read;
        if (format == 0) {
            const CsvDocument doc = openCsv(bytes);
            read = readCsv(doc.table, doc.mapping);
        } else {
            read = format == 1 ? readQif(bytes) : readOfx(bytes);
        }
        const ImportPlan plan = planImport(std::move(read), existing, benchToday());
        benchmark::DoNotOptimize(plan.tickedCount());
    }
    state.SetItemsProcessed(state.iterations() * StatementRows);
}
BENCHMARK_CAPTURE(BM_ReadAndPlan, Csv, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadAndPlan, Qif, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadAndPlan, OfxSgml, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadAndPlan, OfxXml, 3)->Unit(benchmark::kMillisecond);

/// The statement of a format: 0 CSV, 1 QIF, 2 OFX 1.x, 3 OFX 2.x.
std::string statementOf(int format)
{
    return format == 0   ? usBankCsv(StatementRows)
           : format == 1 ? qifStatement(StatementRows, true)
           : format == 2 ? ofxStatement(StatementRows, true)
                         : ofxXmlStatement(StatementRows, true);
}

/// The whole import of a 100,000-row statement into the household's thirty years: read, gather the tables'
/// records and check every row (the preview), then commit the ticked rows as one change, which writes the
/// expense and income files. Between the preview and the commit, untimed, the user gives every expense without
/// a category the household's first one (one bulk choice), so that the commit carries the whole statement. Each
/// iteration starts from the data set as written, untimed.
void BM_ReadPlanCommit(benchmark::State& state, int format)
{
    const std::string bytes = statementOf(format);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pursekin-import-bench-commit";
    std::size_t committed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        writeDataSet(dir, {30, 40, 100'000});
        PosixFileOps files;
        FixedClock clock{benchToday()};
        NullPrompt prompt;
        auto app = std::make_unique<AppContext>(dir, files, clock, prompt);
        app->createTables();
        state.ResumeTiming();

        StatementRead read;
        if (format == 0) {
            const CsvDocument doc = openCsv(bytes);
            read = readCsv(doc.table, doc.mapping);
        } else {
            read = format == 1 ? readQif(bytes) : readOfx(bytes);
        }
        const ExistingRecords existing = existingRecordsOf(*app);
        ImportPlan plan = planImport(std::move(read), existing, app->today());

        state.PauseTiming();
        for (ImportRow& row : plan.rows) {
            if (row.isExpense() && !row.categoryBudgeted) {
                row.catId = 1; // budgeted in every month of the data set
            }
        }
        evaluateImport(plan, existing, app->today());
        for (ImportRow& row : plan.rows) {
            row.ticked = row.importable() && row.duplicateOf.empty();
        }
        state.ResumeTiming();

        const ImportOutcome outcome = commitImport(*app, plan);
        if (!outcome.done) {
            state.SkipWithError(outcome.message.c_str());
            break;
        }
        committed = outcome.expensesAdded + outcome.incomeAdded;
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    state.counters["committed"] = static_cast<double>(committed);
    state.SetItemsProcessed(state.iterations() * StatementRows);
    std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_ReadPlanCommit, Csv, 0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadPlanCommit, Qif, 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadPlanCommit, OfxSgml, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadPlanCommit, OfxXml, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

/// What the import dialog does between choosing the file and showing the preview: read the CSV, gather the
/// tables' records, check every row.
void BM_StatementToPreview(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pursekin-import-bench";
    std::filesystem::remove_all(dir);
    writeDataSet(dir, {30, 40, 100'000});
    PosixFileOps files;
    FixedClock clock{benchToday()};
    NullPrompt prompt;
    AppContext app(dir, files, clock, prompt);
    app.createTables();
    const std::string bytes = usBankCsv(StatementRows);
    for (auto _ : state) {
        const CsvDocument doc = openCsv(bytes);
        const ExistingRecords existing = existingRecordsOf(app);
        const ImportPlan plan = planImport(readCsv(doc.table, doc.mapping), existing, app.today());
        benchmark::DoNotOptimize(plan.tickedCount());
    }
    state.SetItemsProcessed(state.iterations() * StatementRows);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StatementToPreview)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
