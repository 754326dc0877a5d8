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
    const std::array<int, 5> columns{dateColumn, descriptionColumn, amountColumn, debitColumn, creditColumn};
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

bool matchesAny(const std::string& name, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return name == w; });
}

bool containsAny(const std::string& name, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return name.find(w) != std::string::npos; });
}

/// What a header name says its column holds; the rank orders several candidates for one role (lower is better).
Role roleOfHeader(const std::string& raw, int& rank)
{
    const std::string name = normalizeDescription(raw);
    rank = 0;
    if (containsAny(name, {"balance", "saldo", "solde"})) {
        return Role::Balance;
    }
    if (matchesAny(name, {"debit", "debits", "withdrawal", "withdrawals", "money out", "paid out", "soll", "ausgang",
                          "d\xC3\xA9"
                          "bit",
                          "cargo", "af", "debit amount", "withdrawal amount"})) {
        return Role::Debit;
    }
    if (matchesAny(name, {"credit", "credits", "deposit", "deposits", "money in", "paid in", "haben", "eingang",
                          "cr\xC3\xA9"
                          "dit",
                          "abono", "bij", "credit amount", "deposit amount"})) {
        return Role::Credit;
    }
    if (containsAny(name, {"date", "datum", "fecha", "buchungstag", "valuta"})) {
        rank = containsAny(name, {"value", "valuta", "wert"}) ? 1 : 0;
        return Role::Date;
    }
    if (containsAny(name, {"amount", "betrag", "montant", "importe", "bedrag", "umsatz"}) || name == "value" ||
        name == "sum") {
        return Role::Amount;
    }
    if (containsAny(name, {"description", "beschreibung", "libell", "omschrijving", "concepto", "descripci"})) {
        return Role::Description;
    }
    if (containsAny(name, {"payee", "merchant", "name", "empf\xC3\xA4nger", "beg\xC3\xBCnstigter"})) {
        rank = 1;
        return Role::Description;
    }
    if (containsAny(name, {"details", "narrative", "verwendungszweck", "memo", "text", "reference", "transaction"})) {
        rank = 2;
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

bool anyDate(std::string_view text)
{
    return parseStatementDate(text, DateOrder::MonthDayYear) || parseStatementDate(text, DateOrder::DayMonthYear) ||
           parseStatementDate(text, DateOrder::YearMonthDay);
}

void guessFormats(const CsvTable& table, CsvMapping& m)
{
    constexpr std::size_t Sample = 500;
    const bool european = m.delimiter == ';';
    std::vector<std::string> amounts;
    for (const int column : {m.amountColumn, m.debitColumn, m.creditColumn}) {
        const auto values = columnValues(table, m.firstDataRecord, column, Sample);
        amounts.insert(amounts.end(), values.begin(), values.end());
    }
    m.decimalMark = guessDecimalMark(amounts);
    const auto dates = columnValues(table, m.firstDataRecord, m.dateColumn, Sample);
    bool dotted = false;
    for (const std::string& d : dates) {
        dotted = dotted || d.find('.') != std::string::npos;
    }
    m.dateOrder = guessDateOrder(dates, european || dotted || m.decimalMark == ',')
                      .value_or(european || dotted ? DateOrder::DayMonthYear : DateOrder::MonthDayYear);
}

void guessFromContent(const CsvTable& table, CsvMapping& m)
{
    if (m.firstDataRecord >= static_cast<int>(table.records.size())) {
        return;
    }
    const std::size_t width = table.records[m.firstDataRecord].fields.size();
    std::size_t bestText = 0;
    for (std::size_t c = 0; c < width; ++c) {
        const auto values = columnValues(table, m.firstDataRecord, static_cast<int>(c), 50);
        if (values.empty()) {
            continue;
        }
        const auto count = [&](auto pred) {
            return static_cast<std::size_t>(std::count_if(values.begin(), values.end(), pred));
        };
        const std::size_t dates = count([](const std::string& v) { return anyDate(v); });
        const std::size_t amounts = count([](const std::string& v) {
            return parseStatementAmount(v, '.').has_value() || parseStatementAmount(v, ',').has_value();
        });
        const int column = static_cast<int>(c);
        if (dates * 2 > values.size() && m.dateColumn < 0) {
            m.dateColumn = column;
        } else if (amounts * 2 > values.size() && dates == 0) {
            // The first amount column is the amount; a balance usually follows it.
            if (m.amountColumn < 0) {
                m.amountColumn = column;
            }
        } else {
            std::size_t length = 0;
            for (const std::string& v : values) {
                length += v.size();
            }
            if (length > bestText) {
                bestText = length;
                m.descriptionColumn = column;
            }
        }
    }
}

} // namespace

CsvMapping guessCsvMapping(const CsvTable& table, char delimiter)
{
    CsvMapping m;
    m.delimiter = delimiter;
    const std::size_t scan = std::min<std::size_t>(table.records.size(), 60);
    for (std::size_t r = 0; r < scan && m.headerRecord < 0; ++r) {
        CsvMapping candidate = m;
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
            case Role::None:
                break;
            }
        }
        const bool hasMoney = candidate.amountColumn >= 0 || candidate.debitColumn >= 0 || candidate.creditColumn >= 0;
        if (candidate.dateColumn >= 0 && hasMoney) {
            if (candidate.amountColumn >= 0) {
                candidate.debitColumn = candidate.creditColumn = -1;
            }
            candidate.headerRecord = static_cast<int>(r);
            candidate.firstDataRecord = static_cast<int>(r) + 1;
            m = candidate;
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
        guessFromContent(table, m);
    }
    guessFormats(table, m);
    return m;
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
    const int needed = std::max({m.dateColumn, m.descriptionColumn, m.amountColumn, m.debitColumn, m.creditColumn}) + 1;
    read.rows.reserve(table.records.size());
    for (std::size_t r = static_cast<std::size_t>(m.firstDataRecord); r < table.records.size(); ++r) {
        const CsvRecord& record = table.records[r];
        const auto fail = [&](std::string reason) {
            read.errors.push_back({record.line, std::move(reason), recordText(record, m.delimiter)});
        };
        if (static_cast<int>(record.fields.size()) < needed) {
            fail("the line has " + std::to_string(record.fields.size()) + " fields, " + std::to_string(needed) +
                 " are needed");
            continue;
        }
        const std::string_view dateText = trimBlanks(record.fields[m.dateColumn]);
        // Pursekin's own export writes formula-like text with an apostrophe in front; it comes back as it was.
        const std::string description(fromSpreadsheetText(trimBlanks(record.fields[m.descriptionColumn])));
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
    doc.mapping = guessCsvMapping(doc.table, delimiter);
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
    return text + order + ' ' + m.decimalMark + ' ' + (m.invertSign ? '1' : '0');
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
    const std::string_view rest = trimBlanks(text.substr(i));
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
