// SPDX-License-Identifier: MIT
// The statement readers on one small fixture per dialect, and on a table of inputs that must be refused or
// reported line by line, never guessed at.
#include "import/CsvMapping.h"
#include "import/Ofx.h"
#include "import/Qif.h"
#include "import/StatementReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

namespace pursekin {
namespace {

// Reads a fixture whole in binary mode, so line breaks, a byte order mark and Windows-1252 bytes
// reach the readers unchanged. A fixture that cannot be opened yields an empty string, and the
// test then fails on its expectations rather than here.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(PURSEKIN_IMPORT_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Expected
{
    // The line in the file where the row's transaction begins, counted from 1.
    int line;
    Date date;
    // Kept as text and parsed only when compared, so each expected amount must be text that
    // Money::parse accepts.
    const char* amount;
    const char* description;
};

Date ymd(int y, unsigned m, unsigned d)
{
    return Date::fromYmd(y, m, d);
}

// Checks that the file was not refused and holds exactly these rows. The size is asserted first,
// so the loop's indexing cannot run past either vector.
void expectRows(const StatementRead& read, const std::vector<Expected>& expected)
{
    EXPECT_EQ(read.refusal, "");
    ASSERT_EQ(read.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(read.rows[i].line, expected[i].line);
        EXPECT_EQ(read.rows[i].date, expected[i].date);
        EXPECT_EQ(read.rows[i].amount, *Money::parse(expected[i].amount));
        EXPECT_EQ(read.rows[i].description, expected[i].description);
    }
}

// Reads CSV bytes with the mapping that openCsv guessed on its own, as a user who changes no
// column would.
StatementRead readCsvBytes(const std::string& bytes)
{
    const CsvDocument doc = openCsv(bytes);
    return readCsv(doc.table, doc.mapping);
}

TEST(CsvDialects, UsBankWithPreambleQuotesAndBalanceLines)
{
    const CsvDocument doc = openCsv(fixture("us_bank.csv"));
    EXPECT_EQ(doc.mapping.delimiter, ',');
    EXPECT_EQ(doc.mapping.headerRecord, 3);
    EXPECT_EQ(doc.mapping.amountColumn, 2);
    EXPECT_EQ(doc.mapping.dateOrder, DateOrder::MonthDayYear);
    const StatementRead read = readCsv(doc.table, doc.mapping);
    // The last row's description holds a quoted line break, yet the row is reported by the line
    // where its record begins.
    expectRows(read, {{7, ymd(2025, 1, 2), "-4.75", "STARBUCKS #1234 SEATTLE WA"},
                      {8, ymd(2025, 1, 3), "2500", "PAYROLL ACME CORP"},
                      {9, ymd(2025, 1, 5), "-12.99", "AMAZON.COM \"PRIME\" ORDER"},
                      {10, ymd(2025, 1, 7), "-1200", "CHECK 1024\r\nRENT JANUARY"}});
    // The beginning and ending balances (lines 6 and 12) are no transactions: skipped, and counted in a note.
    EXPECT_TRUE(read.errors.empty()) << read.errors.front().reason;
    // Both balance lines are counted in a single note rather than listed as errors.
    ASSERT_EQ(read.notes.size(), 1u);
    EXPECT_TRUE(read.notes[0].starts_with("2 balance lines")) << read.notes[0];
}

TEST(CsvDialects, EuropeanSemicolonCommaDecimalsWindows1252)
{
    const CsvDocument doc = openCsv(fixture("european.csv"));
    EXPECT_EQ(doc.mapping.delimiter, ';');
    EXPECT_EQ(doc.mapping.decimalMark, ',');
    EXPECT_EQ(doc.mapping.dateOrder, DateOrder::DayMonthYear);
    // The expected descriptions are UTF-8, so the text read as Windows-1252 must have been
    // converted.
    expectRows(readCsv(doc.table, doc.mapping), {{2, ymd(2025, 3, 15), "-23.45", "REWE Markt M\xC3\xBCnchen"},
                                                 {3, ymd(2025, 3, 16), "1234.56", "Gehalt M\xC3\xA4rz"},
                                                 {4, ymd(2025, 3, 31), "-850", "Miete"},
                                                 {5, ymd(2025, 4, 1), "-3.5",
                                                  "B\xC3\xA4"
                                                  "ckerei"}});
}

TEST(CsvDialects, DebitAndCreditColumnsUtf8BomTwoDigitYears)
{
    const CsvDocument doc = openCsv(fixture("debit_credit.csv"));
    EXPECT_EQ(doc.mapping.debitColumn, 3);
    EXPECT_EQ(doc.mapping.creditColumn, 4);
    EXPECT_EQ(doc.mapping.descriptionColumn, 2);
    EXPECT_EQ(doc.mapping.dateOrder, DateOrder::DayMonthYear);
    // The debit and credit columns become one signed amount: a debit is negative and a credit
    // positive. The two-digit years are read as 2025.
    expectRows(readCsv(doc.table, doc.mapping), {{2, ymd(2025, 2, 3), "-12.40", "TESCO STORES 2041"},
                                                 {3, ymd(2025, 2, 4), "1850", "SALARY"},
                                                 {4, ymd(2025, 2, 14), "-2.95", "CAF\xC3\x89 NERO"}});
}

TEST(CsvDialects, NoHeaderTabSeparatedIsreadFromItsContent)
{
    // Two tab-separated lines and no header: the parenthesised amount reads as negative. The
    // fourth column, a running balance, must not be taken as the amount.
    const std::string text = "2025-06-01\tGROCER\t-10.00\t90.00\n2025-06-02\tREFUND\t(5.00)\t85.00\n";
    const CsvDocument doc = openCsv(text);
    EXPECT_EQ(doc.mapping.delimiter, '\t');
    // -1 stands for a file without a header record; columns are then chosen from the data alone.
    EXPECT_EQ(doc.mapping.headerRecord, -1);
    EXPECT_EQ(doc.mapping.dateColumn, 0);
    EXPECT_EQ(doc.mapping.descriptionColumn, 1);
    EXPECT_EQ(doc.mapping.amountColumn, 2);
    expectRows(readCsv(doc.table, doc.mapping),
               {{1, ymd(2025, 6, 1), "-10", "GROCER"}, {2, ymd(2025, 6, 2), "-5", "REFUND"}});
}

TEST(CsvDialects, MappingSurvivesTheSettingsText)
{
    CsvMapping m;
    m.delimiter = '\t';
    m.headerRecord = 2;
    m.firstDataRecord = 3;
    m.dateColumn = 0;
    m.descriptionColumn = 4;
    m.debitColumn = 1;
    m.creditColumn = 2;
    m.dateOrder = DateOrder::DayMonthYear;
    m.decimalMark = ',';
    m.invertSign = true;
    // Every field set here, both separate amount columns included, must come back equal after a
    // round trip through the text.
    EXPECT_EQ(mappingFromText(mappingToText(m)), m);
    EXPECT_FALSE(mappingFromText("garbage"));
    EXPECT_FALSE(mappingFromText("36 0 1 0 1 2 -1 -1 M . 0")); // "$" is no delimiter
    // A mapping without a direction column reads as it was written before there was one; one with it keeps it.
    EXPECT_EQ(mappingToText(*mappingFromText("44 0 1 0 1 2 -1 -1 M . 0")), "44 0 1 0 1 2 -1 -1 M . 0");
    CsvMapping signs;
    signs.dateColumn = 0;
    signs.descriptionColumn = 1;
    signs.amountColumn = 6;
    signs.directionColumn = 5;
    // With a direction column set, the text gains a field that must read back to the same mapping.
    EXPECT_EQ(mappingFromText(mappingToText(signs)), signs);
    // A twelfth field that is not a number makes the whole text unreadable rather than being
    // ignored.
    EXPECT_FALSE(mappingFromText("44 0 1 0 1 6 -1 -1 M . 0 x"));
}

TEST(QifSections, BankAndCash)
{
    // QIF rows are numbered by the line where each transaction's record starts, not by its payee
    // or amount line.
    const StatementRead bank = readQif(fixture("bank.qif"));
    expectRows(bank, {{2, ymd(2025, 6, 1), "-1250", "Landlord Properties"},
                      {8, ymd(2025, 6, 3), "3100", "ACME PAYROLL"},
                      {13, ymd(2025, 6, 15), "-42.17", "City Water"}});
    EXPECT_EQ(bank.rows[0].categoryHint, "Rent");
    EXPECT_EQ(bank.rows[2].categoryHint, "Utilities");
    const StatementRead cash = readQif(fixture("cash.qif"));
    expectRows(cash, {{2, ymd(2025, 7, 4), "-20", "Farmers market"}, {6, ymd(2025, 7, 5), "-6.50", "Ice cream"}});
    EXPECT_EQ(cash.rows[1].categoryHint, ""); // a transfer names an account, not a category

    // A split's lines, a date among them, describe the split: the transaction keeps its own date, payee and total.
    const StatementRead split = readQif("!Type:Bank\nD6/1/2025\nT-80.00\nPSupermarket\nLGroceries\n"
                                        "SGroceries\n$-60.00\nD6/9/2025\nSHousehold\nEsoap\n$-20.00\n^\n");
    // One row only: the split lines add no rows, and the date inside the split does not replace
    // the transaction's own.
    expectRows(split, {{2, ymd(2025, 6, 1), "-80", "Supermarket"}});
    EXPECT_EQ(split.rows[0].categoryHint, "Groceries");
}

/// libofx moves dates with a time zone into the machine's zone; the day written in the file must win in every zone.
class OfxInTimeZones : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // The old TZ is kept, or its absence remembered, so TearDown can put the process back as
        // it was for the tests that follow.
        const char* old = std::getenv("TZ");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TZ", GetParam(), 1);
        // tzset makes the C library read TZ again; without it, conversions could still use the
        // previous zone.
        tzset();
    }
    void TearDown() override
    {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> saved_;
};

TEST_P(OfxInTimeZones, BankSgmlBankXmlAndCardKeepTheirWrittenDays)
{
    // The same expected days in every zone. Kiritimati and Pago Pago lie at the far ends of the
    // offsets, and Kolkata has a half-hour offset, so a day shifted by the conversion would show
    // up in at least one of them.
    expectRows(readOfx(fixture("bank_sgml.ofx")), {{39, ymd(2025, 3, 1), "-45.10", "SHELL OIL 5744"},
                                                   {46, ymd(2025, 3, 5), "1500", "DIRECT DEP EMPLOYER"},
                                                   {54, ymd(2025, 3, 7), "-8.25", "CAFE & BAKERY"}});
    expectRows(readOfx(fixture("bank_xml.ofx")), {{25, ymd(2025, 4, 1), "2.31", "INTEREST PAYMENT"},
                                                  {32, ymd(2025, 4, 9), "-120", "Transfer to Checking"}});
    expectRows(readOfx(fixture("card.qfx")), {{22, ymd(2025, 5, 2), "-64.20", "WHOLE FOODS MARKET"},
                                              {23, ymd(2025, 5, 11), "-15.99", "NETFLIX.COM"},
                                              {24, ymd(2025, 5, 15), "300", "PAYMENT THANK YOU"}});
}

INSTANTIATE_TEST_SUITE_P(Zones, OfxInTimeZones,
                         ::testing::Values("UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "America/New_York",
                                           "Asia/Kolkata"));

TEST(StatementFormats, DetectedByContentThenName)
{
    // The content outweighs a misleading .csv name.
    EXPECT_EQ(detectStatementFormat(fixture("bank_sgml.ofx"), "x.csv"), StatementFormat::Ofx);
    EXPECT_EQ(detectStatementFormat(fixture("bank_xml.ofx"), "x"), StatementFormat::Ofx);
    EXPECT_EQ(detectStatementFormat(fixture("cash.qif"), "x.txt"), StatementFormat::Qif);
    EXPECT_EQ(detectStatementFormat(fixture("us_bank.csv"), "x.csv"), StatementFormat::Csv);
    // With no content to go by, the name decides, and its upper-case extension is still
    // recognised.
    EXPECT_EQ(detectStatementFormat("", "statement.QFX"), StatementFormat::Ofx);
}

/// Files that exist only as the sizes the file system gives for them: a read of one is counted, and gives a few
/// bytes whatever the size.
class SizedFileOps final : public FileOps
{
public:
    // A path is there exactly when it has an entry here, and its stamp reports this size.
    std::map<std::filesystem::path, std::uint64_t> sizes;
    // When false, each stamp is unknown, as when the file system cannot tell a file's size.
    bool stampsKnown = true;
    // Counts calls to readAll so a test can prove that a refused file was never read.
    int reads = 0;

    bool exists(const std::filesystem::path& path) override { return sizes.contains(path); }
    std::optional<std::string> readAll(const std::filesystem::path& path, std::string& error) override
    {
        ++reads;
        if (!sizes.contains(path)) {
            error = path.string() + ": no such file";
            return std::nullopt;
        }
        // The same short text whatever the stated size, so a 2 GB case costs nothing to run.
        return "Date,Description,Amount\n";
    }
    std::optional<FileStamp> stamp(const std::filesystem::path& path) override
    {
        if (!stampsKnown || !sizes.contains(path)) {
            return std::nullopt;
        }
        FileStamp s;
        s.size = sizes.at(path);
        return s;
    }
    // The writing side is never used by these tests; each of its calls fails or gives an invalid
    // handle.
    Handle openForWrite(const std::filesystem::path&, std::string&) override { return InvalidHandle; }
    Handle openForAppend(const std::filesystem::path&, std::string&) override { return InvalidHandle; }
    bool write(Handle, std::string_view, std::string&) override { return false; }
    bool sync(Handle, std::string&) override { return false; }
    bool close(Handle, std::string&) override { return false; }
    bool rename(const std::filesystem::path&, const std::filesystem::path&, std::string&) override { return false; }
    bool setReadOnly(const std::filesystem::path&, bool, std::string&) override { return false; }
    bool remove(const std::filesystem::path&, std::string&) override { return false; }
    bool syncDirectory(const std::filesystem::path&, std::string&) override { return false; }
};

// A file over the limit is refused by its size, before a byte of it is read, and so is one whose size is not known.
TEST(StatementFiles, RefusedByTheirSizeBeforeTheyAreRead)
{
    struct Case
    {
        const char* name;
        std::uint64_t size; ///< 0 with `missing`: no such file
        bool stampsKnown;
        bool missing;
        const char* refusal; ///< how the refusal begins, "" when the file is read
    };
    // Zero bytes and exactly MaxStatementBytes are both accepted; one byte more is refused. Each
    // refusal message names the file's size and the limit.
    const std::vector<Case> cases{
        {"empty", 0, true, false, ""},
        {"at the limit", MaxStatementBytes, true, false, ""},
        {"one byte over", MaxStatementBytes + 1, true, false, "The file is 100.1 MB, larger than the 100 MB"},
        {"two gigabytes", 2ull * 1024 * 1024 * 1024, true, false, "The file is 2.0 GB, larger than the 100 MB"},
        {"size unknown", 10, false, false, "The statement could not be read: the size of"},
        {"no such file", 0, false, true, "The statement could not be read: statement.csv: no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SizedFileOps files;
        files.stampsKnown = c.stampsKnown;
        if (!c.missing) {
            files.sizes["statement.csv"] = c.size;
        }
        // Each case gets a fresh SizedFileOps, so the read count starts at zero.
        const Result<std::string> read = readStatementFile(files, "statement.csv");
        if (!*c.refusal) {
            ASSERT_TRUE(read.ok()) << read.message();
            EXPECT_EQ(*read, "Date,Description,Amount\n");
            continue;
        }
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.message().starts_with(c.refusal)) << read.message();
        // Only the missing file is read: its message is the error that readAll gives. Every other
        // refusal is decided from the stamp alone.
        EXPECT_EQ(files.reads, c.missing ? 1 : 0) << "a file that is there was read";
    }
}

// Replaces the first occurrence only. When the text is absent, the expectation reports which text
// it was and the input comes back unchanged, so the test goes on.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Text in a CDATA section is the name as it stands; declarations in a document type are no text of the statement.
TEST(OfxText, CdataIsTakenAsItStandsAndDeclarationsAreNoText)
{
    std::string xml = fixture("bank_xml.ofx");
    // Adds a document type with an entity declaration after the XML declaration; none of its text
    // may appear in a row.
    xml = replaced(xml, "standalone=\"no\"?>", "standalone=\"no\"?><!DOCTYPE OFX [<!ENTITY co \"ACME\">]>");
    // Both the ampersand and the angle brackets inside the CDATA must survive, and its &amp; must
    // stay literal, unexpanded.
    xml = replaced(xml, "<NAME>INTEREST PAYMENT</NAME>", "<NAME><![CDATA[ALDI & <STORE> &amp;]]></NAME>");
    const StatementRead read = readOfx(xml);
    EXPECT_EQ(read.refusal, "");
    expectRows(read, {{25, ymd(2025, 4, 1), "2.31", "ALDI & <STORE> &amp;"},
                      {32, ymd(2025, 4, 9), "-120", "Transfer to Checking"}});
}

TEST(BadStatements, RefusedWholeOrReportedByLine)
{
    const std::string sgml = fixture("bank_sgml.ofx");
    const std::string wideLine = std::string(999999, ',') + "\n";
    struct Case
    {
        const char* name;
        StatementRead read;
        const char* refusalStart; ///< "" when the file is read and the errors are checked instead
        int errorLine;
        const char* reasonStart;
    };
    // Each reader runs while this vector is built, so the loop below only inspects finished
    // results.
    const std::vector<Case> cases{
        {"truncated OFX", readOfx(sgml.substr(0, sgml.size() / 2)), "The OFX file is incomplete", 0, ""},
        {"bank error response",
         readOfx(replaced(replaced(sgml, "<CODE>0\n<SEVERITY>INFO\n</STATUS>\n<STMTRS>",
                                   "<CODE>2000\n<SEVERITY>ERROR\n<MESSAGE>Account is closed\n</STATUS>\n<STMTRS>"),
                          "", "")),
         "The bank's response is an error, not a statement: Account is closed", 0, ""},
        {"investments only",
         readOfx("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1"
                 "<STATUS><CODE>0<SEVERITY>INFO</STATUS><INVSTMTRS><DTASOF>20250101<CURDEF>USD<INVACCTFROM>"
                 "<BROKERID>b.com<ACCTID>1</INVACCTFROM></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\n"),
         "The statement holds investments only", 0, ""},
        {"OFX 31 February", readOfx(replaced(sgml, "20250307", "20250231")), "", 54, "the date \"20250231\""},
        {"OFX unreadable amount", readOfx(replaced(sgml, "-8.25", "-8.2.5")), "", 54, "the amount \"-8.2.5\""},
        {"not OFX at all",
         readOfx("\x7f"
                 "ELF\x01\x02\x00\xff\xfe garbage"),
         "The file is not an OFX", 0, ""},
        {"unbalanced quotes", readCsvBytes("Date,Description,Amount\n01/02/2025,\"Coffee,-4.00\n01/03/2025,Tea,-2\n"),
         "", 2, "a quoted field opened on line 2 is never closed"},
        {"amount 1.234,5.6", readCsvBytes("Date,Description,Amount\n01/02/2025,Coffee,\"1.234,5.6\"\n"), "", 2,
         "the amount \"1.234,5.6\" cannot be read"},
        {"date 2/30/2025", readCsvBytes("Date,Description,Amount\n2/28/2025,Tea,-1\n2/30/2025,Coffee,-4.00\n"), "", 3,
         "the date \"2/30/2025\" cannot be read"},
        {"a million columns", readCsvBytes("Date,Description,Amount\n" + wideLine + "01/02/2025,Tea,-1\n"), "", 2,
         "the line holds more than 1000 fields"},
        {"0-byte file", readCsvBytes(""), "Choose the column that holds the date.", 0, ""},
        {"binary garbage", readCsvBytes(std::string("\x00\x01\xff\xfe\x80\x81\x90\x9d\n\x1b[0m\x00", 15)),
         "Choose the column", 0, ""},
        {"QIF without sections", readQif("D1/1/2025\nT-1\nPx\n^\n"), "The file is not a QIF file", 0, ""},
        {"QIF without line breaks", readQif("!Type:Bank D1/1/2025 T-1 Px ^"),
         "The QIF file holds no transactions Pursekin", 0, ""},
        {"QIF without transactions", readQif("!Type:Bank\n"), "The QIF file holds no transactions", 0, ""},
        {"QIF investments only", readQif("!Type:Invst\nD1/1/2025\nNBuy\nYACME\n^\n"), "The QIF file holds no bank", 0,
         ""},
        {"QIF bad date", readQif("!Type:Bank\nD2/30/2025\nT-1\nPx\n^\nD3/1/2025\nT-2\nPy\n^\n"), "", 2,
         "the date \"2/30/2025\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused file must yield no rows at all, not a partial list.
        if (*c.refusalStart) {
            EXPECT_TRUE(c.read.refusal.starts_with(c.refusalStart)) << c.read.refusal;
            EXPECT_TRUE(c.read.rows.empty());
            continue;
        }
        // For a file that is read, some error must name the bad line with the expected reason. The
        // loop after this checks that no row came from that line, while the other lines are still
        // read.
        EXPECT_EQ(c.read.refusal, "");
        bool found = false;
        for (const RowError& e : c.read.errors) {
            // Several errors may be reported; it is enough that one of them matches both the line
            // and the start of the reason.
            found = found || (e.line == c.errorLine && e.reason.starts_with(c.reasonStart));
        }
        // Shows the first reason given, or that there was none, to tell a wrong message from a
        // missing one.
        EXPECT_TRUE(found) << (c.read.errors.empty() ? "no errors" : c.read.errors[0].reason);
        for (const StatementRow& row : c.read.rows) {
            EXPECT_NE(row.line, c.errorLine) << "the bad line was read as a row";
        }
    }
}

} // namespace
} // namespace pursekin
