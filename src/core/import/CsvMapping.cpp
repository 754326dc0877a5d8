// SPDX-License-Identifier: MIT
#include "import/CsvMapping.h"

#include "export/CsvExport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace pursekin {

std::optional<std::string> CsvMapping::problem() const
{
    if (dateColumn < 0) {
        return "Choose the column that holds the date.";
    }
    if (descriptionColumn < 0) {
        return "Choose the column that holds the description.";
    }
    if (amountColumn < 0 && debitColumn < 0 && creditColumn < 0) {
        return "Choose the column that holds the amount, or the debit and credit columns.";
    }
    if (directionColumn >= 0 && amountColumn < 0) {
        return "A column of money in or out goes with the amount column.";
    }
    const std::array<int, 6> columns{dateColumn,  descriptionColumn, amountColumn,
                                     debitColumn, creditColumn,      directionColumn};
    for (std::size_t a = 0; a < columns.size(); ++a) {
        for (std::size_t b = a + 1; b < columns.size(); ++b) {
            if (columns[a] >= 0 && columns[a] == columns[b]) {
                return "One column is chosen for two purposes.";
            }
        }
    }
    if (firstDataRecord < 0 || headerRecord >= firstDataRecord) {
        return "The first line of transactions must come after the header.";
    }
    return std::nullopt;
}

namespace {

enum class Role
{
    None,
    Date,
    Description,
    Amount,
    Debit,
    Credit,
    Balance
};

/// The header name's words, lower case, separated by anything but letters and digits; " betrag (€) " becomes
/// " betrag € " so that a word or a phrase is found only whole.
std::string headerWords(std::string_view raw)
{
    const std::string lower = lowerUtf8(raw);
    std::string words = " ";
    for (const char c : lower) {
        const bool wordChar = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
        if (wordChar) {
            words += c;
        } else if (words.back() != ' ') {
            words += ' ';
        }
    }
    if (words.back() != ' ') {
        words += ' ';
    }
    return words;
}

bool hasWord(const std::string& words, std::initializer_list<std::string_view> list)
{
    return std::any_of(list.begin(), list.end(),
                       [&](std::string_view w) { return words.find(" " + std::string(w) + " ") != std::string::npos; });
}

/// What a header name says its column holds, from whole words in English, German, French, Spanish, Italian, Dutch
/// and Portuguese; the rank orders several candidates for one role (lower is better).
Role roleOfHeader(const std::string& raw, int& rank)
{
    const std::string name = headerWords(raw);
    rank = 0;
    if (hasWord(name, {"balance", "bal", "saldo", "solde", "kontostand", "saldi", "saldo contabile"})) {
        return Role::Balance;
    }
    if (hasWord(name, {"debit",
                       "debits",
                       "withdrawal",
                       "withdrawals",
                       "money out",
                       "paid out",
                       "soll",
                       "ausgang",
                       "ausgaben",
                       "d\xC3\xA9"
                       "bit",
                       "d\xC3\xA9"
                       "bits",
                       "cargo",
                       "cargos",
                       "af",
                       "uscite",
                       "addebiti",
                       "addebito",
                       "d\xC3\xA9"
                       "bito",
                       "debito",
                       "lastschrift",
                       "lastschriften",
                       "belastung"})) {
        return Role::Debit;
    }
    if (hasWord(name, {"credit",
                       "credits",
                       "deposit",
                       "deposits",
                       "money in",
                       "paid in",
                       "haben",
                       "eingang",
                       "einnahmen",
                       "cr\xC3\xA9"
                       "dit",
                       "cr\xC3\xA9"
                       "dits",
                       "abono",
                       "abonos",
                       "bij",
                       "entrate",
                       "accrediti",
                       "accredito",
                       "cr\xC3\xA9"
                       "dito",
                       "credito",
                       "gutschrift",
                       "gutschriften"})) {
        return Role::Credit;
    }
    if (hasWord(name, {"valuta", "valutadatum", "wertstellung", "value date", "date de valeur", "fecha valor",
                       "data valuta", "rentedatum", "data valor"})) {
        rank = 1;
        return Role::Date;
    }
    if (hasWord(name, {"date", "datum", "fecha", "data", "buchungstag", "buchungsdatum", "transactiedatum", "boekdatum",
                       "posted"})) {
        return Role::Date;
    }
    if (hasWord(name, {"amount", "betrag", "montant", "importe", "importo", "bedrag", "umsatz", "valor", "value", "sum",
                       "montante", "quantia", "valeur"})) {
        return Role::Amount;
    }
    if (hasWord(name, {"description", "beschreibung", "libell\xC3\xA9", "libelle", "omschrijving", "concepto",
                       "descripci\xC3\xB3n", "descripcion", "descrizione", "causale", "descri\xC3\xA7\xC3\xA3o",
                       "descricao", "hist\xC3\xB3rico", "historico",
                       "lan\xC3\xA7"
                       "amento",
                       "lancamento", "operazione", "op\xC3\xA9ration", "operation"})) {
        return Role::Description;
    }
    if (hasWord(name, {"payee", "merchant", "name", "empf\xC3\xA4nger", "beg\xC3\xBCnstigter", "beguenstigter",
                       "zahlungsempf\xC3\xA4nger", "auftraggeber", "naam", "nom", "beneficiario", "beneficiaire",
                       "b\xC3\xA9n\xC3\xA9"
                       "ficiaire",
                       "tegenpartij", "favorecido", "counterparty"})) {
        rank = 1;
        return Role::Description;
    }
    if (hasWord(name,
                {"details", "narrative", "verwendungszweck", "memo", "text", "reference", "transaction", "mededelingen",
                 "r\xC3\xA9"
                 "f\xC3\xA9rence",
                 "riferimento", "referencia",
                 "refer\xC3\xAA"
                 "ncia",
                 "particulars"})) {
        rank = 2;
        return Role::Description;
    }
    if (hasWord(name, {"buchungstext", "type"})) {
        rank = 3; // usually the kind of booking ("LASTSCHRIFT"), the description when nothing better is there
        return Role::Description;
    }
    return Role::None;
}

void take(int& column, int& bestRank, int candidate, int rank)
{
    if (column < 0 || rank < bestRank) {
        column = candidate;
        bestRank = rank;
    }
}

std::vector<std::string> columnValues(const CsvTable& table, int from, int column, std::size_t limit)
{
    std::vector<std::string> values;
    for (std::size_t r = static_cast<std::size_t>(std::max(from, 0)); r < table.records.size() && values.size() < limit;
         ++r) {
        const auto& fields = table.records[r].fields;
        if (column >= 0 && static_cast<std::size_t>(column) < fields.size() && !trimBlanks(fields[column]).empty()) {
            values.emplace_back(trimBlanks(fields[column]));
        }
    }
    return values;
}

bool isDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

bool anyDate(std::string_view text)
{
    return parseStatementDate(text, DateOrder::MonthDayYear) || parseStatementDate(text, DateOrder::DayMonthYear) ||
           parseStatementDate(text, DateOrder::YearMonthDay);
}

/// What a column's values look like, over the first rows of data.
struct ColumnShape
{
    std::size_t values = 0;
    std::size_t dates = 0;
    std::size_t amounts = 0;
    std::size_t moneyLike = 0; ///< signed, in parentheses, with a currency or with two decimals
    std::size_t longWhole = 0; ///< whole numbers of seven digits or more: account, document or reference numbers
    std::size_t length = 0;

    bool isAmounts() const { return values > 0 && amounts * 10 >= values * 9 && dates == 0; }
    bool isMoney() const { return isAmounts() && moneyLike * 2 > values; }
    bool isLongNumbers() const { return longWhole * 2 > values; }
};

bool looksLikeMoney(std::string_view t)
{
    if (t.empty()) {
        return false;
    }
    if (t.front() == '-' || t.front() == '+' || t.front() == '(' || t.back() == '-' || t.find('$') != t.npos ||
        t.find("\xE2\x82\xAC") != t.npos || t.find("\xC2\xA3") != t.npos) {
        return true;
    }
    const std::size_t mark = t.find_last_of(".,");
    if (mark == std::string_view::npos) {
        return false;
    }
    std::size_t after = 0;
    while (mark + 1 + after < t.size() && isDigitChar(t[mark + 1 + after])) {
        ++after;
    }
    return after == 2;
}

ColumnShape shapeOf(const CsvTable& table, int from, int column)
{
    ColumnShape shape;
    for (const std::string& v : columnValues(table, from, column, 50)) {
        ++shape.values;
        shape.length += v.size();
        if (anyDate(v)) {
            ++shape.dates;
            continue;
        }
        if (parseStatementAmount(v, '.') || parseStatementAmount(v, ',')) {
            ++shape.amounts;
            shape.moneyLike += looksLikeMoney(v) ? 1 : 0;
            shape.longWhole += (v.size() >= 7 && std::all_of(v.begin(), v.end(), isDigitChar)) ? 1 : 0;
        }
    }
    return shape;
}

/// The amount column by content: the first column of money (a balance usually follows it), else the first column
/// of numbers that are not long whole numbers, which is a doubt. Columns in `skip` are not considered.
int amountByContent(const CsvTable& table, int from, std::size_t width, const std::vector<int>& skip,
                    std::vector<std::string>* doubts)
{
    int numbers = -1;
    for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        if (std::find(skip.begin(), skip.end(), column) != skip.end()) {
            continue;
        }
        const ColumnShape shape = shapeOf(table, from, column);
        if (shape.isMoney()) {
            return column;
        }
        if (numbers < 0 && shape.isAmounts() && !shape.isLongNumbers()) {
            numbers = column;
        }
    }
    if (numbers >= 0 && doubts) {
        doubts->push_back("No column holds amounts with decimals or signs; the amount column was guessed from "
                          "whole numbers. Check it.");
    }
    return numbers;
}

/// The column, other than the mapping's, whose values all say money out or in, with both there: a column of
/// single letters or of one word alone is more likely something else (a cleared mark, a type).
int directionByContent(const CsvTable& table, const CsvMapping& m)
{
    if (m.amountColumn < 0 || m.firstDataRecord >= static_cast<int>(table.records.size())) {
        return -1;
    }
    const std::size_t width = table.records[m.firstDataRecord].fields.size();
    for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        if (column == m.dateColumn || column == m.descriptionColumn || column == m.amountColumn) {
            continue;
        }
        bool out = false;
        bool in = false;
        bool other = false;
        for (const std::string& v : columnValues(table, m.firstDataRecord, column, 500)) {
            const int direction = directionOf(v);
            out = out || direction < 0;
            in = in || direction > 0;
            other = other || direction == 0;
        }
        if (out && in && !other) {
            return column;
        }
    }
    return -1;
}

void guessFormats(const CsvTable& table, CsvMapping& m, std::vector<std::string>* doubts)
{
    constexpr std::size_t Sample = 500;
    const bool european = m.delimiter == ';';
    std::vector<std::string> amounts;
    for (const int column : {m.amountColumn, m.debitColumn, m.creditColumn}) {
        const auto values = columnValues(table, m.firstDataRecord, column, Sample);
        amounts.insert(amounts.end(), values.begin(), values.end());
    }
    m.decimalMark = guessDecimalMark(amounts);
    // Every row's date counts: one 13th of a month late in the file decides the order.
    const auto dates = columnValues(table, m.firstDataRecord, m.dateColumn, table.records.size());
    const DateOrderGuess guess = decideDateOrder(dates, european || m.decimalMark == ',');
    m.dateOrder = guess.order.value_or(european ? DateOrder::DayMonthYear : DateOrder::MonthDayYear);
    if (guess.ambiguous && doubts) {
        doubts->push_back("Every date reads both day first and month first, and their order does not tell which "
                          "is meant. Choose the order of the dates.");
    }
}

void guessFromContent(const CsvTable& table, CsvMapping& m, std::vector<std::string>* doubts)
{
    if (m.firstDataRecord >= static_cast<int>(table.records.size())) {
        return;
    }
    const std::size_t width = table.records[m.firstDataRecord].fields.size();
    std::vector<int> numeric;
    for (std::size_t c = 0; c < width; ++c) {
        const ColumnShape shape = shapeOf(table, m.firstDataRecord, static_cast<int>(c));
        if (shape.values == 0) {
            continue;
        }
        if (shape.dates * 2 > shape.values) {
            if (m.dateColumn < 0) {
                m.dateColumn = static_cast<int>(c);
            }
            numeric.push_back(static_cast<int>(c));
        } else if (shape.isAmounts()) {
            numeric.push_back(static_cast<int>(c));
        }
    }
    m.amountColumn = amountByContent(table, m.firstDataRecord, width, {m.dateColumn}, doubts);
    std::size_t bestText = 0;
    for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        if (std::find(numeric.begin(), numeric.end(), column) != numeric.end()) {
            continue;
        }
        const ColumnShape shape = shapeOf(table, m.firstDataRecord, column);
        if (shape.length > bestText) {
            bestText = shape.length;
            m.descriptionColumn = column;
        }
    }
}

/// The first record after `header` that has the columns the header names holds a date where the header says: a
/// preamble line that happens to hold a heading word is not followed by one. A header at the end of the records is
/// taken as one.
bool followedByData(const CsvTable& table, std::size_t header, const CsvMapping& candidate)
{
    const int needed = std::max({candidate.dateColumn, candidate.amountColumn, candidate.debitColumn,
                                 candidate.creditColumn, candidate.descriptionColumn}) +
                       1;
    for (std::size_t r = header + 1; r < table.records.size() && r < header + 4; ++r) {
        const auto& fields = table.records[r].fields;
        if (static_cast<int>(fields.size()) >= needed) {
            return anyDate(trimBlanks(fields[candidate.dateColumn]));
        }
    }
    // Nothing readable follows (a header alone, or broken lines): nothing says it is not the header.
    return header + 1 >= table.records.size();
}

} // namespace

CsvMapping guessCsvMapping(const CsvTable& table, char delimiter, std::vector<std::string>* doubts)
{
    CsvMapping m;
    m.delimiter = delimiter;
    const std::size_t scan = std::min<std::size_t>(table.records.size(), 60);
    std::vector<int> balances;
    for (std::size_t r = 0; r < scan && m.headerRecord < 0; ++r) {
        CsvMapping candidate = m;
        std::vector<int> candidateBalances;
        int dateRank = 0;
        int descRank = 0;
        for (std::size_t c = 0; c < table.records[r].fields.size(); ++c) {
            int rank = 0;
            const int column = static_cast<int>(c);
            switch (roleOfHeader(table.records[r].fields[c], rank)) {
            case Role::Date:
                take(candidate.dateColumn, dateRank, column, rank);
                break;
            case Role::Description:
                take(candidate.descriptionColumn, descRank, column, rank);
                break;
            case Role::Amount:
                candidate.amountColumn = candidate.amountColumn < 0 ? column : candidate.amountColumn;
                break;
            case Role::Debit:
                candidate.debitColumn = candidate.debitColumn < 0 ? column : candidate.debitColumn;
                break;
            case Role::Credit:
                candidate.creditColumn = candidate.creditColumn < 0 ? column : candidate.creditColumn;
                break;
            case Role::Balance:
                candidateBalances.push_back(column);
                break;
            case Role::None:
                break;
            }
        }
        const bool hasMoney = candidate.amountColumn >= 0 || candidate.debitColumn >= 0 || candidate.creditColumn >= 0;
        if (candidate.dateColumn >= 0 && hasMoney && followedByData(table, r, candidate)) {
            if (candidate.amountColumn >= 0) {
                candidate.debitColumn = candidate.creditColumn = -1;
            }
            candidate.headerRecord = static_cast<int>(r);
            candidate.firstDataRecord = static_cast<int>(r) + 1;
            m = candidate;
            balances = std::move(candidateBalances);
        }
    }
    if (m.headerRecord >= 0 && m.amountColumn >= 0) {
        // The heading is trusted only as far as the values agree: a column of words or of document numbers under
        // an amount-like heading gives way to a column of money.
        const ColumnShape named = shapeOf(table, m.firstDataRecord, m.amountColumn);
        if (!named.isMoney()) {
            std::vector<int> skip = balances;
            skip.push_back(m.dateColumn);
            skip.push_back(m.descriptionColumn);
            const int money =
                amountByContent(table, m.firstDataRecord, table.records[m.headerRecord].fields.size(), skip, nullptr);
            if (money >= 0 && shapeOf(table, m.firstDataRecord, money).isMoney()) {
                m.amountColumn = money;
            } else if (!named.isAmounts() && doubts) {
                doubts->push_back("The column headed \"" +
                                  shortenForMessage(table.records[m.headerRecord].fields[m.amountColumn], 30) +
                                  "\" does not hold amounts. Choose the amount column.");
            }
        }
    }
    if (m.headerRecord >= 0) {
        // Pursekin's own export of expenses lists the money spent as positive amounts.
        std::string names;
        for (const std::string& f : table.records[m.headerRecord].fields) {
            names += normalizeDescription(f) + ',';
        }
        m.invertSign = names == "id,date,categoryid,category,description,amount,";
    }
    if (m.headerRecord >= 0 && m.descriptionColumn < 0) {
        // A heading in no language listed: the column with the most text that holds no dates or amounts.
        std::size_t bestText = 0;
        for (std::size_t c = 0; c < table.records[m.headerRecord].fields.size(); ++c) {
            const int column = static_cast<int>(c);
            const ColumnShape shape = shapeOf(table, m.firstDataRecord, column);
            if (column != m.dateColumn && column != m.amountColumn && column != m.debitColumn &&
                column != m.creditColumn && shape.dates == 0 && !shape.isAmounts() && shape.length > bestText) {
                bestText = shape.length;
                m.descriptionColumn = column;
            }
        }
    }
    if (m.headerRecord < 0) {
        m.firstDataRecord = 0;
        while (m.firstDataRecord < static_cast<int>(scan)) {
            const auto& fields = table.records[m.firstDataRecord].fields;
            if (fields.size() >= 3 && std::any_of(fields.begin(), fields.end(),
                                                  [](const std::string& f) { return anyDate(trimBlanks(f)); })) {
                break;
            }
            ++m.firstDataRecord;
        }
        if (m.firstDataRecord >= static_cast<int>(scan)) {
            m.firstDataRecord = 0;
        }
        guessFromContent(table, m, doubts);
    }
    m.directionColumn = directionByContent(table, m);
    guessFormats(table, m, doubts);
    return m;
}

int directionOf(std::string_view value)
{
    const std::string word = normalizeDescription(lowerUtf8(trimBlanks(value)));
    static const std::array<std::string_view, 18> Out{"af",
                                                      "d",
                                                      "dr",
                                                      "debit",
                                                      "debet",
                                                      "s",
                                                      "soll",
                                                      "d\xC3\xA9"
                                                      "bit",
                                                      "debito",
                                                      "d\xC3\xA9"
                                                      "bito",
                                                      "addebito",
                                                      "uscita",
                                                      "cargo",
                                                      "out",
                                                      "withdrawal",
                                                      "money out",
                                                      "ausgang",
                                                      "lastschrift"};
    static const std::array<std::string_view, 18> In{"bij",
                                                     "c",
                                                     "cr",
                                                     "credit",
                                                     "h",
                                                     "haben",
                                                     "cr\xC3\xA9"
                                                     "dit",
                                                     "credito",
                                                     "cr\xC3\xA9"
                                                     "dito",
                                                     "accredito",
                                                     "entrata",
                                                     "abono",
                                                     "in",
                                                     "deposit",
                                                     "money in",
                                                     "eingang",
                                                     "gutschrift",
                                                     "bijschrijving"};
    if (std::find(Out.begin(), Out.end(), word) != Out.end()) {
        return -1;
    }
    return std::find(In.begin(), In.end(), word) != In.end() ? 1 : 0;
}

namespace {

bool isBalanceLine(const std::string& description)
{
    const std::string d = normalizeDescription(description);
    for (const std::string_view w :
         {"opening balance", "closing balance", "beginning balance", "starting balance", "ending balance",
          "balance brought forward", "balance carried forward", "balance forward", "previous balance", "new balance",
          "anfangssaldo", "endsaldo", "saldo anterior", "solde initial", "solde final", "beginsaldo", "eindsaldo"}) {
        if (d.starts_with(w)) {
            return true;
        }
    }
    return false;
}

std::string recordText(const CsvRecord& record, char delimiter)
{
    std::string shown;
    for (std::size_t f = 0; f < record.fields.size() && f < 8; ++f) {
        shown += (f ? std::string(1, delimiter) : std::string()) + record.fields[f];
    }
    return shortenForMessage(shown);
}

} // namespace

StatementRead readCsv(const CsvTable& table, const CsvMapping& m)
{
    StatementRead read;
    read.errors = table.errors;
    if (const auto problem = m.problem()) {
        read.refusal = *problem;
        read.errors.clear();
        return read;
    }
    const int needed = std::max({m.dateColumn, m.descriptionColumn, m.amountColumn, m.debitColumn, m.creditColumn,
                                 m.directionColumn}) +
                       1;
    read.rows.reserve(table.records.size());
    for (std::size_t r = static_cast<std::size_t>(m.firstDataRecord); r < table.records.size(); ++r) {
        const CsvRecord& record = table.records[r];
        std::string description;
        const auto fail = [&](std::string reason) {
            read.errors.push_back({record.line, std::move(reason), recordText(record, m.delimiter), description});
        };
        if (static_cast<int>(record.fields.size()) < needed) {
            fail("the line has " + std::to_string(record.fields.size()) + " fields, " + std::to_string(needed) +
                 " are needed");
            continue;
        }
        const std::string_view dateText = trimBlanks(record.fields[m.dateColumn]);
        // Pursekin's own export writes formula-like text with an apostrophe in front; it comes back as it was.
        description = fromSpreadsheetText(trimBlanks(record.fields[m.descriptionColumn]));
        if (isBalanceLine(description)) {
            fail("a balance line, not a transaction");
            continue;
        }
        const std::optional<Date> date = parseStatementDate(dateText, m.dateOrder);
        if (!date) {
            fail("the date \"" + shortenForMessage(dateText, 30) + "\" cannot be read");
            continue;
        }
        std::optional<Money> amount;
        if (m.amountColumn >= 0) {
            const std::string_view text = trimBlanks(record.fields[m.amountColumn]);
            amount = parseStatementAmount(text, m.decimalMark);
            if (!amount) {
                fail("the amount \"" + shortenForMessage(text, 30) + "\" cannot be read");
                continue;
            }
            if (m.directionColumn >= 0) {
                const std::string_view word = trimBlanks(record.fields[m.directionColumn]);
                const int direction = directionOf(word);
                if (direction == 0) {
                    fail("\"" + shortenForMessage(word, 30) + "\" says neither money in nor out");
                    continue;
                }
                const Money size = *amount < Money{} ? -*amount : *amount;
                amount = direction < 0 ? -size : size;
            }
        } else {
            const std::string_view debit = m.debitColumn >= 0 ? trimBlanks(record.fields[m.debitColumn]) : "";
            const std::string_view credit = m.creditColumn >= 0 ? trimBlanks(record.fields[m.creditColumn]) : "";
            const auto debitAmount =
                debit.empty() ? std::optional<Money>(Money{}) : parseStatementAmount(debit, m.decimalMark);
            const auto creditAmount =
                credit.empty() ? std::optional<Money>(Money{}) : parseStatementAmount(credit, m.decimalMark);
            if (debit.empty() && credit.empty()) {
                fail("neither a debit nor a credit amount is given");
                continue;
            }
            if (!debitAmount || !creditAmount) {
                fail("the amount \"" + shortenForMessage(debitAmount ? credit : debit, 30) + "\" cannot be read");
                continue;
            }
            // Some banks sign their debits; the column says the direction either way.
            const Money out = *debitAmount < Money{} ? -*debitAmount : *debitAmount;
            const Money in = *creditAmount < Money{} ? -*creditAmount : *creditAmount;
            amount = in - out;
        }
        if (description.empty()) {
            fail("the description is empty");
            continue;
        }
        read.rows.push_back({record.line, *date, m.invertSign ? -*amount : *amount, description, {}});
    }
    return read;
}

std::string csvLayoutKey(const CsvTable& table, const CsvMapping& m)
{
    if (m.headerRecord < 0 || m.headerRecord >= static_cast<int>(table.records.size())) {
        return {};
    }
    std::string names;
    for (const std::string& f : table.records[m.headerRecord].fields) {
        names += normalizeDescription(f) + '\x1F';
    }
    // The settings file keeps plain keys: a hash of the names (FNV-1a) stands for them.
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : names) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    char key[32];
    std::snprintf(key, sizeof key, "LAYOUT_%016llx", static_cast<unsigned long long>(hash));
    return key;
}

CsvDocument openCsv(std::string_view bytes)
{
    CsvDocument doc;
    doc.text = decodeStatementText(bytes);
    const char delimiter = guessCsvDelimiter(doc.text);
    doc.table = parseCsv(doc.text, delimiter);
    doc.mapping = guessCsvMapping(doc.table, delimiter, &doc.doubts);
    return doc;
}

std::string mappingToText(const CsvMapping& m)
{
    const char order = m.dateOrder == DateOrder::MonthDayYear   ? 'M'
                       : m.dateOrder == DateOrder::DayMonthYear ? 'D'
                                                                : 'Y';
    const int delimiter = static_cast<unsigned char>(m.delimiter);
    std::string text;
    for (const int v : {delimiter, m.headerRecord, m.firstDataRecord, m.dateColumn, m.descriptionColumn, m.amountColumn,
                        m.debitColumn, m.creditColumn}) {
        text += std::to_string(v) + ' ';
    }
    text += std::string(1, order) + ' ' + m.decimalMark + ' ' + (m.invertSign ? '1' : '0');
    if (m.directionColumn >= 0) {
        text += ' ' + std::to_string(m.directionColumn);
    }
    return text;
}

std::optional<CsvMapping> mappingFromText(std::string_view text)
{
    std::array<int, 8> v{};
    std::size_t i = 0;
    const auto number = [&](int& out) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), out);
        if (ec != std::errc{}) {
            return false;
        }
        i = static_cast<std::size_t>(end - text.data());
        return true;
    };
    for (int& value : v) {
        if (!number(value) || value < -1 || value > 100000) {
            return std::nullopt;
        }
    }
    std::string_view rest = trimBlanks(text.substr(i));
    int direction = -1;
    if (rest.size() > 5) {
        // The direction column, written after the flags when there is one.
        const auto [end, ec] = std::from_chars(rest.data() + 6, rest.data() + rest.size(), direction);
        if (rest[5] != ' ' || ec != std::errc{} || end != rest.data() + rest.size() || direction < 0 ||
            direction > 100000) {
            return std::nullopt;
        }
        rest = rest.substr(0, 5);
    }
    if (rest.size() != 5 || rest[1] != ' ' || rest[3] != ' ' || (rest[2] != '.' && rest[2] != ',') ||
        (rest[4] != '0' && rest[4] != '1') ||
        std::string_view(",;\t|").find(static_cast<char>(v[0])) == std::string_view::npos) {
        return std::nullopt;
    }
    CsvMapping m;
    m.delimiter = static_cast<char>(v[0]);
    m.headerRecord = v[1];
    m.firstDataRecord = v[2];
    m.dateColumn = v[3];
    m.descriptionColumn = v[4];
    m.amountColumn = v[5];
    m.debitColumn = v[6];
    m.creditColumn = v[7];
    m.directionColumn = direction;
    switch (rest[0]) {
    case 'M':
        m.dateOrder = DateOrder::MonthDayYear;
        break;
    case 'D':
        m.dateOrder = DateOrder::DayMonthYear;
        break;
    case 'Y':
        m.dateOrder = DateOrder::YearMonthDay;
        break;
    default:
        return std::nullopt;
    }
    m.decimalMark = rest[2];
    m.invertSign = rest[4] == '1';
    return m;
}

} // namespace pursekin
