// SPDX-License-Identifier: MIT
#include "import/CsvMapping.h"

#include "common/Cp1252.h"
#include "export/CsvExport.h"
#include "import/CsvGuess.h"

#include <algorithm>
#include <array>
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
    if (utf8Length(moneyOutValue) > MaxDirectionValue || utf8Length(moneyInValue) > MaxDirectionValue) {
        return "The values that mean money in and out can have at most " + std::to_string(MaxDirectionValue) +
               " characters.";
    }
    if (!moneyOutValue.empty() && !moneyInValue.empty() &&
        normalizeDescription(lowerUtf8(moneyOutValue)) == normalizeDescription(lowerUtf8(moneyInValue))) {
        return "One value cannot mean both money in and money out.";
    }
    const std::array<int, 7> columns{dateColumn,      descriptionColumn,        amountColumn, debitColumn, creditColumn,
                                     directionColumn, descriptionFallbackColumn};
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

using namespace csvguess;

namespace {

void take(int& column, int& bestRank, int candidate, int rank)
{
    if (column < 0 || rank < bestRank) {
        column = candidate;
        bestRank = rank;
    }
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

/// The columns a header names: the mapping's, the balances, and every column named as a description with its rank.
struct NamedColumns
{
    std::vector<int> balances;
    std::vector<std::pair<int, int>> descriptions; ///< (rank, column)
};

/// The columns a record's names give when it is read as a header.
CsvMapping namedColumns(const CsvRecord& record, CsvMapping candidate, NamedColumns& named)
{
    int dateRank = 0;
    int descRank = 0;
    for (std::size_t c = 0; c < record.fields.size(); ++c) {
        int rank = 0;
        const int column = static_cast<int>(c);
        switch (roleOfHeader(record.fields[c], rank)) {
        case Role::Date:
            take(candidate.dateColumn, dateRank, column, rank);
            break;
        case Role::Description:
            take(candidate.descriptionColumn, descRank, column, rank);
            named.descriptions.emplace_back(rank, column);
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
            named.balances.push_back(column);
            break;
        case Role::None:
            break;
        }
    }
    return candidate;
}

/// The first of the `scan` records that names a date and money and is followed by data becomes the header; the
/// other columns it names are kept in `named`.
void findHeader(const CsvTable& table, std::size_t scan, CsvMapping& m, NamedColumns& named)
{
    for (std::size_t r = 0; r < scan && m.headerRecord < 0; ++r) {
        NamedColumns candidateNamed;
        CsvMapping candidate = namedColumns(table.records[r], m, candidateNamed);
        const bool hasMoney = candidate.amountColumn >= 0 || candidate.debitColumn >= 0 || candidate.creditColumn >= 0;
        if (candidate.dateColumn >= 0 && hasMoney && followedByData(table, r, candidate)) {
            if (candidate.amountColumn >= 0) {
                candidate.debitColumn = candidate.creditColumn = -1;
            }
            candidate.headerRecord = static_cast<int>(r);
            candidate.firstDataRecord = static_cast<int>(r) + 1;
            m = candidate;
            named = std::move(candidateNamed);
        }
    }
}

/// The heading is trusted only as far as the values agree: a column of words or of document numbers under an
/// amount-like heading gives way to a column of money.
void checkNamedAmount(const CsvTable& table, CsvMapping& m, const std::vector<int>& balances,
                      std::vector<std::string>* doubts)
{
    const ColumnShape named = shapeOf(table, m.firstDataRecord, m.amountColumn);
    if (named.isMoney()) {
        return;
    }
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

/// Pursekin's own export of expenses lists the money spent as positive amounts.
bool isOwnExpenseExport(const CsvRecord& header)
{
    std::string names;
    for (const std::string& f : header.fields) {
        names += normalizeDescription(f) + ',';
    }
    return names == "id,date,categoryid,category,description,amount,";
}

/// The description is taken by what the columns hold, among those the header names as descriptions (the better
/// name first) and then the other columns of text (the most text first).
void descriptionByData(const CsvTable& table, CsvMapping& m, const NamedColumns& named)
{
    std::vector<std::pair<int, int>> ranked = named.descriptions;
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> skip = named.balances;
    skip.insert(skip.end(), {m.dateColumn, m.amountColumn, m.debitColumn, m.creditColumn});
    const std::size_t width = table.records[m.headerRecord].fields.size();
    const std::vector<int> text = textColumns(table, m.firstDataRecord, width, skip);
    std::vector<int> candidates;
    for (const auto& [rank, column] : ranked) {
        // A column named so that holds numbers only (a reference number) describes nothing.
        if (std::find(text.begin(), text.end(), column) != text.end()) {
            candidates.push_back(column);
        }
    }
    for (const int column : text) {
        if (std::find(candidates.begin(), candidates.end(), column) == candidates.end()) {
            candidates.push_back(column);
        }
    }
    if (candidates.empty() && !ranked.empty()) {
        candidates.push_back(ranked.front().second);
    }
    chooseDescription(table, m, candidates);
}

/// Without a header, the lines above the first of the `scan` records with three fields and a date are a preamble;
/// when none has them, there is none.
int firstDatedRecord(const CsvTable& table, std::size_t scan)
{
    for (std::size_t r = 0; r < scan; ++r) {
        const auto& fields = table.records[r].fields;
        if (fields.size() >= 3 &&
            std::any_of(fields.begin(), fields.end(), [](const std::string& f) { return anyDate(trimBlanks(f)); })) {
            return static_cast<int>(r);
        }
    }
    return 0;
}

} // namespace

CsvMapping guessCsvMapping(const CsvTable& table, char delimiter, std::vector<std::string>* doubts)
{
    CsvMapping m;
    m.delimiter = delimiter;
    const std::size_t scan = std::min<std::size_t>(table.records.size(), 60);
    NamedColumns named;
    findHeader(table, scan, m, named);
    if (m.headerRecord >= 0) {
        if (m.amountColumn >= 0) {
            checkNamedAmount(table, m, named.balances, doubts);
        }
        m.invertSign = isOwnExpenseExport(table.records[m.headerRecord]);
        descriptionByData(table, m, named);
    } else {
        m.firstDataRecord = firstDatedRecord(table, scan);
        guessFromContent(table, m, doubts);
    }
    m.directionColumn = directionByContent(table, m);
    if (m.descriptionFallbackColumn == m.directionColumn) {
        m.descriptionFallbackColumn = -1; // words of money in or out describe nothing
    }
    guessFormats(table, m, doubts);
    return m;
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

} // namespace pursekin
