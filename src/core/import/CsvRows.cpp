// SPDX-License-Identifier: MIT
#include "import/CsvMapping.h"

#include "export/CsvExport.h"

#include <algorithm>

namespace pursekin {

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

} // namespace pursekin
