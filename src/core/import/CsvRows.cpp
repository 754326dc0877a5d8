// SPDX-License-Identifier: MIT
#include "import/CsvMapping.h"

#include "export/CsvExport.h"

#include <algorithm>
#include <iterator>

namespace pursekin {

namespace {

/// A text as balance words are compared: lower case, everything but letters and digits a blank, runs of blanks one.
std::string phraseKey(std::string_view text)
{
    // Letters pass through lowerUtf8 first, so only digits, the 26 ASCII letters and non-ASCII
    // bytes other than 0xE2 survive as text; everything else turns into a single blank.
    const std::string lower = lowerUtf8(text);
    std::string key;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const auto c = static_cast<unsigned char>(lower[i]);
        // An ASCII byte is punctuation unless it is a letter or a digit. Of the non-ASCII bytes
        // only the lead byte 0xE2 is, so a letter such as "ä" is kept byte for byte.
        const bool punctuation = c < 0x80 ? !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) : c == 0xE2;
        if (punctuation) {
            // A typographic apostrophe or dash (U+2000 to U+206F) is punctuation too.
            i += c == 0xE2 ? 2 : 0;
            // A blank is added only after some kept text and never twice in a row, so "Opening
            // Balance: as of" becomes "opening balance as of" and leading punctuation adds
            // nothing.
            if (!key.empty() && key.back() != ' ') {
                key += ' ';
            }
            continue;
        }
        key += lower[i];
    }
    // A trailing blank left by final punctuation is dropped, so "Saldo neu." gives "saldo neu" and
    // equals the phrase exactly.
    while (!key.empty() && key.back() == ' ') {
        key.pop_back();
    }
    return key;
}

/// An opening or closing balance, which a description begins with ("Opening balance as of 01/01/2025") or a field
/// of its own holds.
constexpr std::string_view BalancePhrases[]{
    // English
    "opening balance", "closing balance", "beginning balance", "starting balance", "ending balance",
    "balance brought forward", "balance carried forward", "balance forward", "previous balance", "new balance",
    // German
    "anfangssaldo", "endsaldo", "alter kontostand", "neuer kontostand", "kontostand alt", "kontostand neu", "saldo alt",
    "saldo neu",
    // French
    "solde initial", "solde final", "solde d ouverture", "solde de cl\xC3\xB4ture", "solde de cloture", "ancien solde",
    "nouveau solde",
    "solde pr\xC3\xA9"
    "c\xC3\xA9"
    "dent",
    "solde precedent",
    // Spanish and Portuguese
    "saldo anterior", "saldo inicial", "saldo final", "saldo de apertura", "saldo de cierre", "saldo de abertura",
    "saldo de fecho", "saldo de encerramento",
    // Dutch
    "beginsaldo", "eindsaldo", "openingssaldo", "slotsaldo", "vorig saldo", "nieuw saldo",
    // Italian
    "saldo iniziale", "saldo finale", "saldo di apertura", "saldo di chiusura", "saldo precedente",
    // Lithuanian
    "likutis prad\xC5\xBEiai", "likutis pabaigai", "pradinis likutis", "galutinis likutis"};

/// A period's turnover, only as a field's whole text: as the start of a description it may well be a payee's name.
constexpr std::string_view TurnoverPhrases[]{"turnover",
                                             "total turnover",
                                             "umsatz",
                                             "ums\xC3\xA4tze",
                                             "umsatzsumme",
                                             "chiffre d affaires",
                                             "total des mouvements",
                                             "total des op\xC3\xA9rations",
                                             "total des operations",
                                             "total movimientos",
                                             "volumen de negocio",
                                             "omzet",
                                             "totale movimenti",
                                             "fatturato",
                                             "total de movimentos",
                                             "volume de neg\xC3\xB3"
                                             "cios",
                                             "volume de negocios",
                                             "apyvarta"};

bool startsWithPhrase(const std::string& key, std::string_view phrase)
{
    // The phrase has to end at a word boundary: "saldo alt" matches "saldo alt 2025" but not
    // "saldo altmann", where the byte after the phrase is 'm'.
    return key.starts_with(phrase) && (key.size() == phrase.size() || key[phrase.size()] == ' ');
}

/// A line that states a balance or a turnover instead of a transaction: the description begins with a balance's
/// words, or a field other than the date and the money is nothing but them.
bool isBalanceLine(const CsvRecord& record, const std::string& description, const CsvMapping& m)
{
    // The description is matched by its start only, since it often goes on with a date or other
    // words after the balance phrase.
    const std::string key = phraseKey(description);
    if (std::any_of(std::begin(BalancePhrases), std::end(BalancePhrases),
                    [&](std::string_view p) { return startsWithPhrase(key, p); })) {
        return true;
    }
    // Every field is looked at, the description's column included, so a description that is
    // exactly a turnover word is caught here even though the prefix test above ignores turnovers.
    for (std::size_t c = 0; c < record.fields.size(); ++c) {
        // Mapping columns are ints, and an unused one is negative, so it never equals a real index
        // here.
        const int column = static_cast<int>(c);
        // Every balance phrase is short: a field of more than 60 bytes is some other text, and is not looked at.
        if (column == m.dateColumn || column == m.amountColumn || column == m.debitColumn || column == m.creditColumn ||
            record.fields[c].size() > 60) {
            continue;
        }
        // Other fields must equal a phrase whole, after the same normalisation as the description.
        const std::string field = phraseKey(record.fields[c]);
        const auto same = [&](std::string_view p) { return field == p; };
        if (std::any_of(std::begin(BalancePhrases), std::end(BalancePhrases), same) ||
            std::any_of(std::begin(TurnoverPhrases), std::end(TurnoverPhrases), same)) {
            return true;
        }
    }
    return false;
}

std::string recordText(const CsvRecord& record, char delimiter)
{
    std::string shown;
    // At most the first 8 fields are joined, with the file's own delimiter, to show where the
    // failing line came from.
    for (std::size_t f = 0; f < record.fields.size() && f < 8; ++f) {
        shown += (f ? std::string(1, delimiter) : std::string()) + record.fields[f];
    }
    return shortenForMessage(shown);
}

} // namespace

StatementRead readCsv(const CsvTable& table, const CsvMapping& m)
{
    StatementRead read;
    // Errors from splitting the file into records are carried over so that the caller sees them
    // beside the rows' own errors.
    read.errors = table.errors;
    // A mapping with a problem yields neither rows nor errors, only the refusal.
    if (const auto problem = m.problem()) {
        read.refusal = *problem;
        read.errors.clear();
        return read;
    }
    // The highest mapped column plus one; a negative, unused column does not raise it. With the
    // date in 0, the description in 2 and the amount in 4, a line needs 5 fields.
    const int needed = std::max({m.dateColumn, m.descriptionColumn, m.amountColumn, m.debitColumn, m.creditColumn,
                                 m.directionColumn}) +
                       1;
    read.rows.reserve(table.records.size());
    std::size_t balanceLines = 0;
    // Records before firstDataRecord, such as a header, are skipped without a check.
    for (std::size_t r = static_cast<std::size_t>(m.firstDataRecord); r < table.records.size(); ++r) {
        const CsvRecord& record = table.records[r];
        // Declared before fail, so that each error carries whatever description was read by the
        // time the line failed; it is empty for a line that is too short.
        std::string description;
        const auto fail = [&](std::string reason) {
            read.errors.push_back({record.line, std::move(reason), recordText(record, m.delimiter), description});
        };
        // Checked before any field is indexed: every mapped column is then in range.
        if (static_cast<int>(record.fields.size()) < needed) {
            fail("the line has " + std::to_string(record.fields.size()) + " fields, " + std::to_string(needed) +
                 " are needed");
            continue;
        }
        const std::string_view dateText = trimBlanks(record.fields[m.dateColumn]);
        // Pursekin's own export writes formula-like text with an apostrophe in front; it comes back as it was.
        description = fromSpreadsheetText(trimBlanks(record.fields[m.descriptionColumn]));
        // The fallback column is not counted in needed, so its index is checked against this
        // record; it is used only when the main description is empty.
        if (const auto other = static_cast<std::size_t>(m.descriptionFallbackColumn);
            description.empty() && m.descriptionFallbackColumn >= 0 && other < record.fields.size()) {
            description = fromSpreadsheetText(trimBlanks(record.fields[other]));
        }
        // Balance lines are dropped before the date is read, so a balance line with an unreadable
        // date is counted as skipped, not reported as an error.
        if (isBalanceLine(record, description, m)) {
            ++balanceLines;
            continue;
        }
        const std::optional<Date> date = parseStatementDate(dateText, m.dateOrder);
        if (!date) {
            fail("the date \"" + shortenForMessage(dateText, 30) + "\" cannot be read");
            continue;
        }
        std::optional<Money> amount;
        // With a single amount column its own sign counts, unless a direction column overrides it.
        if (m.amountColumn >= 0) {
            const std::string_view text = trimBlanks(record.fields[m.amountColumn]);
            amount = parseStatementAmount(text, m.decimalMark);
            if (!amount) {
                fail("the amount \"" + shortenForMessage(text, 30) + "\" cannot be read");
                continue;
            }
            // The direction word decides the sign and the amount's own sign is dropped: "-12.50"
            // with a word meaning money in gives 12.50.
            if (m.directionColumn >= 0) {
                const std::string_view word = trimBlanks(record.fields[m.directionColumn]);
                const int direction = m.directionOf(word);
                if (direction == 0) {
                    fail("\"" + shortenForMessage(word, 30) +
                         "\" says neither money in nor out: choose which value of the column means money in and "
                         "which out");
                    continue;
                }
                const Money size = *amount < Money{} ? -*amount : *amount;
                amount = direction < 0 ? -size : size;
            }
        } else {
            // A debit or credit column that is unmapped or blank counts as zero.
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
            // When one side failed, the message quotes that side's text: if the debit was read,
            // the credit is the bad one.
            if (!debitAmount || !creditAmount) {
                fail("the amount \"" + shortenForMessage(debitAmount ? credit : debit, 30) + "\" cannot be read");
                continue;
            }
            // Some banks sign their debits; the column says the direction either way.
            const Money out = *debitAmount < Money{} ? -*debitAmount : *debitAmount;
            const Money in = *creditAmount < Money{} ? -*creditAmount : *creditAmount;
            // A debit of 20 with a blank credit gives -20, as does a debit of "-20"; a credit of 5
            // beside a debit of 20 gives -15.
            amount = in - out;
        }
        // Checked after the date and amount, so a line with both an unreadable amount and no
        // description reports the amount.
        if (description.empty()) {
            fail("the description is empty");
            continue;
        }
        // invertSign flips every amount of the file after all the rules above have set it.
        read.rows.push_back({record.line, *date, m.invertSign ? -*amount : *amount, description, {}});
    }
    // Skipped balance lines make no errors, only one note that counts them.
    if (balanceLines > 0) {
        read.notes.push_back(balanceLines == 1 ? "1 balance line (an opening or closing balance, or a turnover) was "
                                                 "skipped: it is no transaction."
                                               : std::to_string(balanceLines) +
                                                     " balance lines (opening and closing balances, turnovers) were "
                                                     "skipped: they are no transactions.");
    }
    return read;
}

} // namespace pursekin
