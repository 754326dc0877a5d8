// SPDX-License-Identifier: MIT
// The shapes of real bank files that the readers once got wrong, each with its smallest input: dates read the
// wrong way round, the wrong column taken as the amount, a preamble taken as the header, rows that could be
// imported but were blocked, duplicates that ignored the sign or missed an overlapping statement.
#include "import/CsvMapping.h"
#include "import/ImportPlan.h"
#include "import/Ofx.h"
#include "import/Qif.h"

#include <gtest/gtest.h>

namespace pursekin {
namespace {

Date ymd(int y, unsigned m, unsigned d)
{
    return Date::fromYmd(y, m, d);
}

// The text must parse: the optional is dereferenced unchecked.
Money money(const char* text)
{
    return *Money::parse(text);
}

// One expected row. The amount is kept as text and parsed when compared, so "-5" matches an amount
// read as "-5.00".
struct Row
{
    Date date;
    const char* amount;
    const char* description;
};

// Checks a whole read: no refusal, no row errors, the same number of rows, then date, amount and
// description row by row in file order.
void expectRows(const StatementRead& read, const std::vector<Row>& expected)
{
    EXPECT_EQ(read.refusal, "");
    // The message after << is evaluated only when the check fails, that is when errors is not
    // empty, so front() has a row to read.
    EXPECT_TRUE(read.errors.empty()) << read.errors.front().reason;
    // A fatal check here keeps the loop from indexing past the shorter list.
    ASSERT_EQ(read.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(read.rows[i].date, expected[i].date);
        EXPECT_EQ(read.rows[i].amount, money(expected[i].amount));
        EXPECT_EQ(read.rows[i].description, expected[i].description);
    }
}

// True when any text contains the word anywhere. Notes and doubts are matched on a telling part
// only, not their full wording.
bool mentions(const std::vector<std::string>& texts, std::string_view word)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(word) != t.npos; });
}

// The order given is applied only where the text leaves it open. A month spelled as a word fixes
// the date whatever the order: "04 Nov 2009" under MonthDayYear is still 4 November. Two digits
// after an apostrophe count from 2000: "'99" is 2099 and "' 0" is 2000. A time after the date is
// ignored.
TEST(StatementDates, BankSpellingsReadInTheirOwnOrder)
{
    struct Case
    {
        const char* text;
        DateOrder order;
        std::optional<Date> expected;
    };
    // The last three must fail: 31 November does not exist, "jui" begins more than one month name,
    // and "Nox" is no month.
    const std::vector<Case> cases{
        {"3/29' 0", DateOrder::MonthDayYear, ymd(2000, 3, 29)}, // Quicken's 2000
        {"12/31'99", DateOrder::MonthDayYear, ymd(2099, 12, 31)},
        {"3/29'2000", DateOrder::MonthDayYear, ymd(2000, 3, 29)},
        {"04 Nov 2009", DateOrder::MonthDayYear, ymd(2009, 11, 4)},
        {"04-NOV-09", DateOrder::DayMonthYear, ymd(2009, 11, 4)},
        {"Nov 4, 2009", DateOrder::DayMonthYear, ymd(2009, 11, 4)},
        {"4. M\xC3\x84RZ 2025", DateOrder::DayMonthYear, ymd(2025, 3, 4)},
        {"4 mrz 2025", DateOrder::DayMonthYear, ymd(2025, 3, 4)},
        {"12 f\xC3\xA9vr. 2025", DateOrder::DayMonthYear, ymd(2025, 2, 12)},
        {"4 de noviembre de 2009", DateOrder::MonthDayYear, ymd(2009, 11, 4)},
        {"15 ago 2024", DateOrder::MonthDayYear, ymd(2024, 8, 15)},
        {"1 mei 2024", DateOrder::MonthDayYear, ymd(2024, 5, 1)},
        {"3 out 2024", DateOrder::MonthDayYear, ymd(2024, 10, 3)},
        {"2009-Nov-04", DateOrder::YearMonthDay, ymd(2009, 11, 4)},
        {"04 Nov 2009 10:22", DateOrder::MonthDayYear, ymd(2009, 11, 4)},
        {"31 Nov 2009", DateOrder::MonthDayYear, std::nullopt},
        {"4 jui 2009", DateOrder::MonthDayYear, std::nullopt}, // juin or juillet
        {"4 Nox 2009", DateOrder::MonthDayYear, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseStatementDate(c.text, c.order), c.expected) << c.text;
    }
}

// One order is chosen for all dates of a file, and marked ambiguous when the rows cannot decide
// it.
TEST(StatementDates, OrderDecidedOverAllRowsOrLeftToTheUser)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> dates;
        bool dayFirstHint;
        DateOrder expected;
        bool ambiguous;
    };
    // Worked through: "12/01, 01/02, 02/02" read day first gives 12 Jan, 1 Feb, 2 Feb, which is
    // ascending, while month first gives 1 Dec, 2 Jan, 2 Feb, which is not, so day first wins.
    // "01/02, 02/02, 03/02" ascends either way, so the hint decides and the guess stays ambiguous.
    // A value over 12 in second place ("01/13") forces month first even against a day-first hint.
    // Dots decide day first with no hint.
    const std::vector<Case> cases{
        {"dots are day first", {"03.11.25", "10.11.25"}, false, DateOrder::DayMonthYear, false},
        {"a 13th decides", {"01/02/2025", "01/13/2025"}, true, DateOrder::MonthDayYear, false},
        {"running order decides", {"12/01/2025", "01/02/2025", "02/02/2025"}, false, DateOrder::DayMonthYear, false},
        {"both run in order", {"01/02/2025", "02/02/2025", "03/02/2025"}, false, DateOrder::MonthDayYear, true},
        {"nothing decides", {"04/01/2008"}, false, DateOrder::MonthDayYear, true},
        {"nothing decides in Europe", {"04/01/2008"}, true, DateOrder::DayMonthYear, true},
        {"month names agree in any order", {"04 Nov 2009", "05 Nov 2009"}, false, DateOrder::MonthDayYear, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DateOrderGuess guess = decideDateOrder(c.dates, c.dayFirstHint);
        EXPECT_EQ(guess.order, c.expected);
        EXPECT_EQ(guess.ambiguous, c.ambiguous);
    }
}

TEST(QifShapes, DottedAndApostropheDatesAndSkippedSections)
{
    // Dotted dates with a two-digit year read day first: "03.11.25" is 3 November 2025.
    const StatementRead dotted = readQif("!Type:Bank\nD03.11.25\nT-5.00\nPShop\n^\nD10.11.25\nT-6.00\nPBakery\n^\n");
    expectRows(dotted, {{ymd(2025, 11, 3), "-5", "Shop"}, {ymd(2025, 11, 10), "-6", "Bakery"}});
    EXPECT_TRUE(dotted.notes.empty());

    expectRows(readQif("!Type:Bank\nD3/29' 0\nT-1.00\nPKiosk\n^\n"), {{ymd(2000, 3, 29), "-1", "Kiosk"}});

    // Only the bank section yields rows. The investment section's record is skipped whole and a
    // note says so. The bank section's "1/16/2025" decides month first for both of its dates.
    const StatementRead mixed =
        readQif("!Type:Invst\nD1/5/2025\nNBuy\nYACME\n^\n!Type:Bank\nD1/6/2025\nT-2.00\nPTea\n^\nD1/16/2025\nT-3."
                "00\nPTea\n^\n");
    expectRows(mixed, {{ymd(2025, 1, 6), "-2", "Tea"}, {ymd(2025, 1, 16), "-3", "Tea"}});
    EXPECT_TRUE(mentions(mixed.notes, "investment section was skipped"));

    // Nothing in the file tells the order: read month first, and marked for the user to be asked, who may answer
    // day first.
    const std::string unsureFile = "!Type:Bank\nD3/4/2025\nT-2.00\nPTea\n^\nD3/4/2025\nT-1.00\nPTea\n^\n";
    // Both rows read "3/4/2025", so no row can settle the order: month first is used and the read
    // is marked for the user to choose.
    const StatementRead unsure = readQif(unsureFile);
    EXPECT_TRUE(unsure.datesAmbiguous);
    expectRows(unsure, {{ymd(2025, 3, 4), "-2", "Tea"}, {ymd(2025, 3, 4), "-1", "Tea"}});
    // The user's answer is passed in as the order, and the same file then reads day first, no
    // longer marked ambiguous.
    const StatementRead answered = readQif(unsureFile, DateOrder::DayMonthYear);
    EXPECT_FALSE(answered.datesAmbiguous);
    expectRows(answered, {{ymd(2025, 4, 3), "-2", "Tea"}, {ymd(2025, 4, 3), "-1", "Tea"}});
    EXPECT_FALSE(dotted.datesAmbiguous);
    // A date that would lie after the day the file was read decides too.
    const StatementRead past = readQif("!Type:Bank\nD2/10/2004\nT-2.00\nPTea\n^\n", std::nullopt, ymd(2004, 3, 15));
    // Worked through, with the file read on 2004-03-15: "2/10/2004" read day first would be 2
    // October, after that day, so only month first fits, giving 10 February.
    EXPECT_FALSE(past.datesAmbiguous);
    expectRows(past, {{ymd(2004, 2, 10), "-2", "Tea"}});
    // The reverse case: "10/2/2004" month first would be 2 October, after the reading day, so day
    // first is taken and the date is again 10 February.
    const StatementRead dayFirst = readQif("!Type:Bank\nD10/2/2004\nT-2.00\nPTea\n^\n", std::nullopt, ymd(2004, 3, 15));
    EXPECT_FALSE(dayFirst.datesAmbiguous);
    expectRows(dayFirst, {{ymd(2004, 2, 10), "-2", "Tea"}});
    // With a reading day at the end of 2025, 4 March and 3 April both lie before it, so the day
    // decides nothing and the file stays ambiguous.
    EXPECT_TRUE(readQif(unsureFile, std::nullopt, ymd(2025, 12, 31)).datesAmbiguous);
    // A 13th late in the file decides for every row before it.
    const StatementRead late = readQif("!Type:Bank\nD3/4/2025\nT-2.00\nPTea\n^\nD13/4/2025\nT-1.00\nPTea\n^\n");
    // The 13 in the second row can only be a day, so day first is applied to the whole file and
    // the first row becomes 3 April.
    EXPECT_FALSE(late.datesAmbiguous);
    expectRows(late, {{ymd(2025, 4, 3), "-2", "Tea"}, {ymd(2025, 4, 13), "-1", "Tea"}});
}

TEST(CsvShapes, TheGuessReadsTheDataAndWholeHeaderWords)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Row> rows;
        const char* doubt; ///< a word of the doubt the guess must raise, or "" for none
    };
    // Worked through for the first case: with no header, the last column is taken as the amount,
    // not the cheque number 122 before it. The one date "4/1/2008" fits either order, so a doubt
    // asks the user to choose it. The long document number beside the money in the second case is
    // not taken as the amount.
    const std::vector<Case> cases{
        {"headerless cheque number before the amount",
         "4/1/2008,Check - 122,122,-76.00\n",
         {{ymd(2008, 4, 1), "-76", "Check - 122"}},
         "Choose the order of the dates"},
        {"document number beside the money",
         "Data,Historico,Documento,Valor\n11/01/2012,Compra,224885000256620,-10.00\n11/20/2012,Venda,224885000256621,"
         "5.00\n",
         {{ymd(2012, 11, 1), "-10", "Compra"}, {ymd(2012, 11, 20), "5", "Venda"}},
         ""},
        {"a heading word inside another word",
         "Buchungsdatum;Empf\xC3\xA4nger;Umsatztyp;Betrag (\xE2\x82\xAC)\n09.12.2025;REWE;Eingang;-12,50\n",
         {{ymd(2025, 12, 9), "-12.5", "REWE"}},
         ""},
        {"a preamble line holding a heading-like word",
         "Umsatzanzeige;Datei erstellt am: 09.12.2025\n\nBuchungstag;Verwendungszweck;Betrag\n08.12.2025;Miete;-800,"
         "00\n",
         {{ymd(2025, 12, 8), "-800", "Miete"}},
         ""},
        {"month names",
         "Date,Description,Amount\n04 Nov 2009,Coffee,-3.50\n05 Nov 2009,Tea,-2.00\n",
         {{ymd(2009, 11, 4), "-3.5", "Coffee"}, {ymd(2009, 11, 5), "-2", "Tea"}},
         ""},
        {"a cheque and its reversal",
         "03/26/2008,Check 251,-88.55\n03/26/2008,Check 251,88.55\n03/27/2008,Deposit,10.00\n",
         {{ymd(2008, 3, 26), "-88.55", "Check 251"},
          {ymd(2008, 3, 26), "88.55", "Check 251"},
          {ymd(2008, 3, 27), "10", "Deposit"}},
         ""},
    };
    // Each text goes through the guess alone: openCsv picks the mapping and raises doubts, readCsv
    // applies that mapping unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvDocument doc = openCsv(c.text);
        expectRows(readCsv(doc.table, doc.mapping), c.rows);
        // A non-empty word must appear in one of the doubts. An empty one means the guess must
        // raise no doubt at all.
        if (*c.doubt) {
            EXPECT_TRUE(mentions(doc.doubts, c.doubt)) << (doc.doubts.empty() ? "no doubt" : doc.doubts.front());
        } else {
            EXPECT_TRUE(doc.doubts.empty()) << doc.doubts.front();
        }
    }
}

// Of two columns of money, the one that changes from row to row by the other's amounts is a balance, wherever it
// stands; when nothing shows which is the balance, the guess says so instead of ticking the rows silently.
TEST(CsvShapes, ARunningBalanceBesideTheAmountIsNotTheAmount)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Row> rows;
        const char* doubt; ///< a word of the doubt the guess must raise, or "" for none
    };
    // Worked through for the first case: the fourth and fifth columns differ by the seventh
    // (4322.48 - 46.20 = 4276.28), so they are balances and the seventh is the amount. In the
    // second case the balance runs backward in time, from 200 plus 1000 to 1200, then less 10 to
    // 1190. With one row, or two columns that do not add up, the first money column is read as the
    // amount and a doubt is raised.
    const std::vector<Case> cases{
        {"balances before and after, then the amount (Dutch tab export)",
         "123456789\tEUR\t20250203\t4322,48\t4276,28\t20250203\t-46,20\tBEA ALBERT HEIJN 1234\n"
         "123456789\tEUR\t20250204\t4276,28\t6376,28\t20250204\t2100,00\tSEPA OVERBOEKING WERKGEVER\n"
         "123456789\tEUR\t20250205\t6376,28\t6287,18\t20250205\t-89,10\tSEPA INCASSO NS GROEP\n",
         {{ymd(2025, 2, 3), "-46.2", "BEA ALBERT HEIJN 1234"},
          {ymd(2025, 2, 4), "2100", "SEPA OVERBOEKING WERKGEVER"},
          {ymd(2025, 2, 5), "-89.1", "SEPA INCASSO NS GROEP"}},
         ""},
        {"the balance before the amount, newest first",
         "15/03/2025,Coffee,1190.00,-10.00\n14/03/2025,Salary,1200.00,1000.00\n13/03/2025,Rent,200.00,-800.00\n",
         {{ymd(2025, 3, 15), "-10", "Coffee"},
          {ymd(2025, 3, 14), "1000", "Salary"},
          {ymd(2025, 3, 13), "-800", "Rent"}},
         ""},
        {"one row cannot show which is the balance",
         "15/03/2025,Coffee,1190.00,-10.00\n",
         {{ymd(2025, 3, 15), "1190", "Coffee"}},
         "Check that it is not a balance"},
        {"two columns of money that do not run together",
         "15/03/2025,Coffee,-1.50,-10.00\n16/03/2025,Tea,-0.50,-4.00\n",
         {{ymd(2025, 3, 15), "-1.5", "Coffee"}, {ymd(2025, 3, 16), "-0.5", "Tea"}},
         "Check that it is not a balance"},
    };
    // Same checks as the previous test: rows read with the guessed mapping, then the doubt
    // expected or its absence.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvDocument doc = openCsv(c.text);
        expectRows(readCsv(doc.table, doc.mapping), c.rows);
        if (*c.doubt) {
            EXPECT_TRUE(mentions(doc.doubts, c.doubt)) << (doc.doubts.empty() ? "no doubt" : doc.doubts.front());
        } else {
            EXPECT_TRUE(doc.doubts.empty()) << doc.doubts.front();
        }
    }
}

// A column of money in or out signs unsigned amounts in the pairs banks write; values of words Pursekin does not
// know are the user's to map, and the mapping keeps them for the bank's next file.
TEST(CsvShapes, MoneyInOrOutInTheBanksOwnWords)
{
    // Each pair is money out, then money in. The last pair shows that surrounding spaces and
    // letter case do not matter.
    const std::pair<const char*, const char*> pairs[]{
        {"D", "K"},
        {"Debet", "Kredit"},
        {"D\xC3\xA9"
         "bit",
         "Cr\xC3\xA9"
         "dit"},
        {"D\xC3\x89"
         "BIT",
         "CR\xC3\x89"
         "DIT"},
        {"Gasto", "Ingreso"},
        {"Af", "Bij"},
        {"S", "H"},
        {"DR", "CR"},
        {"-", "+"},
        {" debetas ", "KREDITAS"},
    };
    for (const auto& [out, in] : pairs) {
        EXPECT_EQ(directionOf(out), -1) << out;
        EXPECT_EQ(directionOf(in), 1) << in;
    }

    // Lithuanian: the direction column is found, and the amounts signed, instead of every row read as income.
    const CsvDocument lt = openCsv("Data;Paai\xC5\xA1kinimai;Suma;D/K\n2025-01-02;Maxima;12,34;D\n"
                                   "2025-01-03;Alga;1000,00;K\n");
    // The direction column is found from its values, and unsigned amounts take its sign: "12,34"
    // with "D" becomes -12.34. The comma is read as the decimal mark.
    EXPECT_EQ(lt.mapping.directionColumn, 3);
    expectRows(readCsv(lt.table, lt.mapping),
               {{ymd(2025, 1, 2), "-12.34", "Maxima"}, {ymd(2025, 1, 3), "1000", "Alga"}});

    // Polish words: no column is taken for one it may not be; chosen by the user, each value is named until it is
    // mapped.
    const CsvDocument pl = openCsv("Date,Description,Amount,Kind\n2025-01-02,Biedronka,12.34,Obci\xC4\x85\xC5\xBC"
                                   "enie\n2025-01-03,Pensja,1000.00,Uznanie\n");
    // Unknown direction words: the guess leaves the column unset (-1) rather than choosing it.
    EXPECT_EQ(pl.mapping.directionColumn, -1);
    CsvMapping m = pl.mapping;
    m.directionColumn = 3;
    const StatementRead unmapped = readCsv(pl.table, m);
    // Set by the user but not yet mapped, the column makes every row an error, and each error
    // names the row's own value.
    ASSERT_EQ(unmapped.errors.size(), 2u);
    EXPECT_TRUE(unmapped.errors[1].reason.starts_with("\"Uznanie\" says neither money in nor out: choose which value"))
        << unmapped.errors[1].reason;
    m.moneyOutValue = "OBCI\xC4\x84\xC5\xBB"
                      "ENIE";
    // This value differs from the file's "Uznanie" in case and a leading space, and still matches.
    m.moneyInValue = " uznanie";
    expectRows(readCsv(pl.table, m), {{ymd(2025, 1, 2), "-12.34", "Biedronka"}, {ymd(2025, 1, 3), "1000", "Pensja"}});
    // The chosen values survive a round trip through the mapping's text form, so they hold for the
    // bank's next file.
    EXPECT_EQ(mappingFromText(mappingToText(m)), m);
    m.moneyInValue = "Obci\xC4\x85\xC5\xBC"
                     "enie";
    // The in value now equals the out value, which the mapping refuses.
    EXPECT_EQ(m.problem(), "One value cannot mean both money in and money out.");
    // A value one character over the limit is also refused.
    m.moneyInValue = std::string(MaxDirectionValue + 1, 'x');
    EXPECT_TRUE(m.problem().has_value());
}

// Balance lines are no transactions, in the statement's own language: skipped, and counted in a note. A turnover
// is one only as a field's whole text, never as the start of a payee's name.
TEST(CsvShapes, BalanceLinesInEachLanguageAreSkippedAndCounted)
{
    struct Case
    {
        const char* text; ///< the second line's description
        bool balance;
    };
    // The last two contain a balance word only as the start of a longer word or name, so they stay
    // transactions.
    const std::vector<Case> cases{
        {"Opening balance as of 01/01/2025", true},
        {"Turnover", true},
        {"Anfangssaldo", true},
        {"Solde d\xE2\x80\x99ouverture", true},
        {"Saldo inicial", true},
        {"Eindsaldo", true},
        {"Saldo finale", true},
        {"Saldo de abertura", true},
        {"LIKUTIS PRAD\xC5\xBD"
         "IAI",
         true},
        {"Apyvarta", true},
        {"Turnover Fitness Ltd", false},
        {"Omzetbelasting", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case becomes a two-row file: the case text on a row of 100.00, then an ordinary row
        // of -2.00.
        const CsvDocument doc =
            openCsv(std::string("Date,Description,Amount\n01/15/2025,") + c.text + ",100.00\n01/16/2025,Tea,-2.00\n");
        const StatementRead read = readCsv(doc.table, doc.mapping);
        EXPECT_TRUE(read.errors.empty());
        // A balance row leaves only the Tea row, and adds exactly one note.
        EXPECT_EQ(read.rows.size(), c.balance ? 1u : 2u);
        EXPECT_EQ(read.notes.size(), c.balance ? 1u : 0u);
        if (c.balance && !read.notes.empty()) {
            EXPECT_TRUE(read.notes[0].starts_with("1 balance line")) << read.notes[0];
        }
    }
    // A balance in a field of its own, the payee's field empty (Lithuanian statements write it so).
    const CsvDocument own = openCsv("Data;Gav\xC4\x97jas;Paai\xC5\xA1kinimai;Suma;D/K\n"
                                    "2025-01-01;;Likutis prad\xC5\xBEiai;100,00;K\n2025-01-02;Maxima;Pirkimas;12,34;D\n"
                                    "2025-01-31;;Apyvarta;12,34;D\n2025-01-31;;Likutis pabaigai;87,66;K\n");
    // The description is set to the payee column, which is empty on the three balance rows whose
    // balance text stands in the next field. Those three are still found and skipped, leaving the
    // one purchase.
    CsvMapping m = own.mapping;
    m.descriptionColumn = 1;
    const StatementRead read = readCsv(own.table, m);
    expectRows(read, {{ymd(2025, 1, 2), "-12.34", "Maxima"}});
    ASSERT_EQ(read.notes.size(), 1u);
    EXPECT_TRUE(read.notes[0].starts_with("3 balance lines")) << read.notes[0];
}

// The description is the column that is filled and varies, whatever the headings promise; a row where it is empty
// takes the text of the column that fills such rows.
TEST(CsvShapes, TheDescriptionIsTheColumnThatIsFilledAndVaries)
{
    struct Case
    {
        const char* name;
        std::string text;
        int description;
        int otherwise; ///< the column a row takes where the description is empty
        std::vector<Row> rows;
    };
    // Worked through: the Description heading is empty on two of three rows, so Payee (column 2)
    // is taken and Description is the fallback for the row where Payee is empty. A column with the
    // same text on every row ("POS PURCHASE") is passed over with no fallback (-1). With no
    // header, the column filled on more rows is chosen.
    const std::vector<Case> cases{
        {"the better heading empty on most rows",
         "Date,Description,Payee,Amount\n03/21/2025,,Coffee Shop,-3.50\n03/22/2025,,Bakery,-2.00\n"
         "03/23/2025,Card fee,,-1.00\n",
         2,
         1,
         {{ymd(2025, 3, 21), "-3.5", "Coffee Shop"},
          {ymd(2025, 3, 22), "-2", "Bakery"},
          {ymd(2025, 3, 23), "-1", "Card fee"}}},
        {"the better heading alike on every row",
         "Date,Description,Merchant,Amount\n03/21/2025,POS PURCHASE,Coffee Shop,-3.50\n"
         "03/22/2025,POS PURCHASE,Bakery,-2.00\n",
         2,
         -1,
         {{ymd(2025, 3, 21), "-3.5", "Coffee Shop"}, {ymd(2025, 3, 22), "-2", "Bakery"}}},
        {"no header: the longest text alike on every row",
         "2025-03-21,KARTENZAHLUNG GIROCARD,Rewe,-3.50\n2025-03-22,KARTENZAHLUNG GIROCARD,Aldi,-2.00\n",
         2,
         -1,
         {{ymd(2025, 3, 21), "-3.5", "Rewe"}, {ymd(2025, 3, 22), "-2", "Aldi"}}},
        {"no header: a row without a payee",
         "2025-03-21,Rewe Markt,,-3.50\n2025-03-22,,Account fee,-2.00\n2025-03-23,Aldi Sued,,-1.00\n",
         1,
         2,
         {{ymd(2025, 3, 21), "-3.5", "Rewe Markt"},
          {ymd(2025, 3, 22), "-2", "Account fee"},
          {ymd(2025, 3, 23), "-1", "Aldi Sued"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvDocument doc = openCsv(c.text);
        EXPECT_EQ(doc.mapping.descriptionColumn, c.description);
        EXPECT_EQ(doc.mapping.descriptionFallbackColumn, c.otherwise);
        expectRows(readCsv(doc.table, doc.mapping), c.rows);
        // The chosen description and fallback columns survive a round trip through the mapping's
        // text form.
        EXPECT_EQ(mappingFromText(mappingToText(doc.mapping)), doc.mapping);
    }
}

// Of a booking date and a value date, the booking date is the transaction's, in either order of the columns.
TEST(CsvShapes, TheBookingDateIsTakenNotTheValueDate)
{
    const std::pair<const char*, const char*> headings[]{
        {"Buchungstag", "Valuta"},
        {"Buchungsdatum", "Wertstellung"},
        {"Booking date", "Value date"},
        {"Posting Date", "Value Date"},
        {"Transaction date", "Value dt"},
        {"Date op\xC3\xA9ration", "Date valeur"},
        {"Date", "Date de valeur"},
        {"Boekdatum", "Valutadatum"},
        {"Datum", "Rentedatum"},
        {"Fecha operaci\xC3\xB3n", "Fecha valor"},
        {"F. Operaci\xC3\xB3n", "F. Valor"},
        {"Data contabile", "Data valuta"},
        {"Data movimento", "Data di valuta"},
        {"Data lan\xC3\xA7"
         "amento",
         "Data valor"},
        {"Data mov.", "Data de valor"},
    };
    for (const auto& [booking, value] : headings) {
        // Each pair is tried in both column orders. The booking date is always 03.02.2025 and the
        // value date 05.02.2025, so only the headings, not the position, can pick the row's date.
        for (const bool valueFirst : {false, true}) {
            SCOPED_TRACE(std::string(booking) + " / " + value + (valueFirst ? ", value date first" : ""));
            const std::string first = valueFirst ? value : booking;
            const std::string second = valueFirst ? booking : value;
            const std::string dates = valueFirst ? "05.02.2025;03.02.2025" : "03.02.2025;05.02.2025";
            const CsvDocument doc = openCsv(first + ";" + second + ";Description;Amount\n" + dates + ";Rent;-800,00\n");
            expectRows(readCsv(doc.table, doc.mapping), {{ymd(2025, 2, 3), "-800", "Rent"}});
        }
    }
}

TEST(OfxShapes, RowsWithoutNameAndFilesWithoutStatement)
{
    const std::string head = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0"
                             "<SEVERITY>INFO</STATUS><DTSERVER>20250101</SONRS></SIGNONMSGSRSV1>";
    // None of the three transactions has a name: the cheque takes its number, the service charge a
    // text from its type, and the third its memo with the entity decoded.
    const std::string bank = "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS>"
                             "<CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM>"
                             "<BANKTRANLIST><DTSTART>20250101<DTEND>20250201\n"
                             "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20250105<TRNAMT>-200.00<FITID>1<CHECKNUM>1000"
                             "</STMTTRN>\n"
                             "<STMTTRN><TRNTYPE>SRVCHG<DTPOSTED>20250106<TRNAMT>-3.00<FITID>2</STMTTRN>\n"
                             "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250107<TRNAMT>-4.00<FITID>3<MEMO>Bread &amp; milk"
                             "</STMTTRN>\n"
                             "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>";
    // Investment statement holding a bank transaction of 9.00. Only the bank statement's rows may
    // be read.
    const std::string investments = "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>2<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                                    "<INVSTMTRS><DTASOF>20250101<CURDEF>USD<INVTRANLIST><INVBANKTRAN><STMTTRN>"
                                    "<TRNTYPE>CREDIT<DTPOSTED>20250108<TRNAMT>9.00<FITID>9<NAME>Cash in brokerage"
                                    "</STMTTRN><SUBACCTFUND>CASH</INVBANKTRAN></INVTRANLIST></INVSTMTRS>"
                                    "</INVSTMTTRNRS></INVSTMTMSGSRSV1>";
    const StatementRead read = readOfx(head + bank + "</OFX>\n");
    expectRows(read, {{ymd(2025, 1, 5), "-200", "Cheque 1000"},
                      {ymd(2025, 1, 6), "-3", "Service charge"},
                      {ymd(2025, 1, 7), "-4", "Bread & milk"}});
    EXPECT_EQ(read.rows[2].bankId, "3"); // the FITID tells the bank's transactions apart
    EXPECT_TRUE(read.notes.empty());

    // The investment statement adds no row, only a note.
    const StatementRead both = readOfx(head + bank + investments + "</OFX>\n");
    EXPECT_EQ(both.rows.size(), 3u);
    EXPECT_TRUE(mentions(both.notes, "investment statement was skipped"));

    // A file with no statement at all is refused with a message, not read as empty.
    EXPECT_EQ(readOfx(head + "</OFX>\n").refusal,
              "The OFX file holds no bank or credit-card statement, so there is nothing to import.");
}

TEST(OfxShapes, ReadingStopsWhenTheUserCancels)
{
    std::string ofx =
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>";
    // Enough transactions for the progress callback to be called more than once while reading.
    for (int i = 0; i < 5000; ++i) {
        ofx += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250105<TRNAMT>-2.00<FITID>" + std::to_string(i) +
               "<NAME>Shop</STMTTRN>\n";
    }
    ofx += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    int calls = 0;
    double lastShare = 0;
    // The first call returns true and the second false (calls has reached 2), which cancels the
    // read.
    const StatementRead read = readOfx(ofx, [&](double share) {
        lastShare = share;
        return ++calls < 2;
    });
    EXPECT_EQ(read.refusal, CancelledRead);
    EXPECT_TRUE(read.rows.empty());
    // The last share reported is below 1, so reading stopped before the end of the file.
    EXPECT_LT(lastShare, 1.0);
}

// The records the plan is checked against. index() is called only after every list is filled,
// before the records reach planImport.
ExistingRecords recorded()
{
    ExistingRecords e;
    e.categories = {{1, "Food"}};
    e.expenses = {{ymd(2008, 3, 26), money("88.55"), "Check 251", 1, 1}, {ymd(2025, 3, 10), money("5"), "A   B", 1, 2}};
    e.income = {{ymd(2025, 3, 12), money("40"), "Refund: shop", 0, 1}};
    e.budgetLines = {{2008, 3, 1}, {2025, 3, 1}};
    e.index();
    return e;
}

TEST(ImportPlanShapes, SignsOverlapsAndLongDescriptions)
{
    const ExistingRecords e = recorded();
    const std::string longText = "LASTSCHRIFT EDEKA Markt Muenchen Sendlinger Strasse 12 Kartenzahlung 2025-03-09";
    StatementRead read;
    read.rows = {
        {2, ymd(2008, 3, 26), money("-88.55"), "Check 251", ""},    // the recorded cheque
        {3, ymd(2008, 3, 26), money("88.55"), "Check 251", ""},     // its reversal
        {4, ymd(2025, 3, 12), money("-5"), "A ; B", ""},            // the same, from another statement
        {5, ymd(2025, 3, 14), money("-5"), "a-b", ""},              // four days on: another purchase
        {6, ymd(2025, 3, 10), money("5"), "A ; B", ""},             // money in, not the expense
        {7, ymd(2025, 3, 11), money("40"), "REFUND SHOP 4471", ""}, // the recorded income, renumbered
        {8, ymd(2025, 3, 9), money("-12.30"), longText, "Food"},    // too long for the table, still importable
    };
    const ImportPlan plan = planImport(read, e, ymd(2025, 4, 1));
    struct Expected
    {
        bool ticked;
        const char* flags;
    };
    const std::vector<Expected> expected{
        {false, "duplicate of a recorded transaction"},
        {true, ""},
        {false, "probable duplicate of the recorded expense \"A   B\" of 03/10/2025, 5.00"},
        {true, ""},
        {true, ""},
        {false, "probable duplicate of the recorded income \"Refund: shop\" of 03/12/2025, 40.00"},
        {true, ""},
    };
    ASSERT_EQ(plan.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Traced by statement line, since positions differ from the lines by one.
        SCOPED_TRACE("line " + std::to_string(plan.rows[i].source.line));
        const std::string flags = plan.rows[i].flagText(e);
        // Flags are compared by their start only.
        EXPECT_TRUE(flags.starts_with(expected[i].flags)) << flags;
        // An expense with no category cannot be ticked, so its tick is not checked.
        if (plan.rows[i].catId == 0 && plan.rows[i].isExpense()) {
            continue; // no category to be ticked with; the flags say so
        }
        EXPECT_EQ(plan.rows[i].ticked, expected[i].ticked);
    }
    const ImportRow& shortened = plan.rows[6];
    // The stored description ends at a whole word: 43 characters, where adding the next word would
    // reach 51. The full text is kept beside it.
    EXPECT_EQ(shortened.source.description, "LASTSCHRIFT EDEKA Markt Muenchen Sendlinger");
    EXPECT_EQ(shortened.fullDescription, longText);
    EXPECT_TRUE(shortened.ticked);
}

} // namespace
} // namespace pursekin
