// SPDX-License-Identifier: MIT
#include "import/Qif.h"

#include "import/ImportText.h"

#include <algorithm>

namespace pursekin {

namespace {

struct QifRecord
{
    int line = 0;
    std::string date;
    std::string amount;
    std::string payee;
    std::string memo;
    std::string category;
    bool hasAmount = false;
};

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (a != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

StatementRead readQif(std::string_view bytes, std::optional<DateOrder> chosenOrder, std::optional<Date> latest)
{
    StatementRead read;
    const std::string text = decodeStatementText(bytes);
    std::vector<QifRecord> records;
    bool inTransactions = false;
    bool sawTransactionSection = false;
    bool sawOtherSection = false;
    bool sawInvestments = false;
    bool inAccountBlock = false;
    QifRecord current;
    bool open = false;
    int line = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view raw(text.data() + pos, end - pos);
        ++line;
        pos = end;
        if (pos < text.size() && text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
            ++pos;
        }
        if (pos < text.size()) {
            ++pos;
        }
        const std::string_view l = trimBlanks(raw);
        if (l.empty()) {
            continue;
        }
        if (l.front() == '!') {
            if (startsWithNoCase(l, "!type:")) {
                const std::string_view type = trimBlanks(l.substr(6));
                inTransactions = startsWithNoCase(type, "bank") || startsWithNoCase(type, "cash") ||
                                 startsWithNoCase(type, "ccard") || startsWithNoCase(type, "oth a") ||
                                 startsWithNoCase(type, "oth l");
                sawTransactionSection = sawTransactionSection || inTransactions;
                sawOtherSection = sawOtherSection || !inTransactions;
                sawInvestments = sawInvestments || startsWithNoCase(type, "invst");
                inAccountBlock = false;
            } else if (startsWithNoCase(l, "!account")) {
                inAccountBlock = true;
            }
            // !Option and !Clear lines change nothing for the transactions.
            open = false;
            current = {};
            continue;
        }
        if (inAccountBlock) {
            if (l.front() == '^') {
                inAccountBlock = false;
            }
            continue;
        }
        if (!inTransactions) {
            continue;
        }
        if (!open) {
            current = {};
            current.line = line;
            open = true;
        }
        const std::string_view value = trimBlanks(l.substr(1));
        switch (l.front()) {
        case 'D':
            current.date = value;
            break;
        case 'T':
            current.amount = value;
            current.hasAmount = true;
            break;
        case 'U':
            if (!current.hasAmount) {
                current.amount = value;
                current.hasAmount = true;
            }
            break;
        case 'P':
            current.payee = value;
            break;
        case 'M':
            current.memo = value;
            break;
        case 'L':
            current.category = value;
            break;
        case '^':
            records.push_back(current);
            open = false;
            break;
        default:
            // Number, cleared status, address, splits: nothing the budget keeps.
            break;
        }
    }
    if (open && (!current.date.empty() || current.hasAmount)) {
        read.errors.push_back(
            {current.line, "the last transaction is not ended by ^", shortenForMessage(current.payee), current.payee});
    }
    if (!sawTransactionSection) {
        read.refusal = sawOtherSection ? "The QIF file holds no bank, cash or credit-card transactions (only "
                                         "investments or lists), so there is nothing to import."
                                       : "The file is not a QIF file: it has no !Type: line.";
        read.errors.clear();
        return read;
    }
    std::vector<std::string> dates;
    for (const QifRecord& r : records) {
        if (!r.date.empty()) {
            dates.push_back(r.date);
        }
    }
    if (sawInvestments) {
        read.notes.push_back("The file's investment section was skipped: Pursekin imports bank, cash and credit-card "
                             "transactions.");
    }
    // Dotted dates are day first wherever they are written; slashed ones are month first as Quicken writes them,
    // unless the file's dates only read day first or run in sequence only that way. A file that none of this
    // decides is not guessed at: the user is asked.
    DateOrder order = DateOrder::MonthDayYear;
    if (chosenOrder) {
        order = *chosenOrder;
    } else {
        const DateOrderGuess guess = decideDateOrder(dates, false);
        order = guess.order.value_or(DateOrder::MonthDayYear);
        read.datesAmbiguous = guess.ambiguous;
        if (guess.ambiguous && latest) {
            const auto inFuture = [&](DateOrder o) {
                return std::any_of(dates.begin(), dates.end(), [&](const std::string& t) {
                    const auto day = parseStatementDate(t, o);
                    return day && *latest < *day;
                });
            };
            const bool monthFirstLate = inFuture(DateOrder::MonthDayYear);
            const bool dayFirstLate = inFuture(DateOrder::DayMonthYear);
            if (monthFirstLate != dayFirstLate) {
                order = monthFirstLate ? DateOrder::DayMonthYear : DateOrder::MonthDayYear;
                read.datesAmbiguous = false;
            }
        }
    }
    std::vector<std::string> amounts;
    for (const QifRecord& r : records) {
        amounts.push_back(r.amount);
    }
    const char mark = guessDecimalMark(amounts);
    read.rows.reserve(records.size());
    for (const QifRecord& r : records) {
        const std::string description = r.payee.empty() ? r.memo : r.payee;
        const auto fail = [&](std::string reason) {
            read.errors.push_back(
                {r.line, std::move(reason), shortenForMessage(r.date + " " + description), description});
        };
        const std::optional<Date> date = parseStatementDate(r.date, order);
        if (!date) {
            fail(r.date.empty() ? "the transaction has no date"
                                : "the date \"" + shortenForMessage(r.date, 30) + "\" cannot be read");
            continue;
        }
        const std::optional<Money> amount = parseStatementAmount(r.amount, mark);
        if (!amount) {
            fail(r.hasAmount ? "the amount \"" + shortenForMessage(r.amount, 30) + "\" cannot be read"
                             : "the transaction has no amount");
            continue;
        }
        if (description.empty()) {
            fail("the transaction has neither a payee nor a memo");
            continue;
        }
        // Transfers ("[Savings]") name an account, not a category.
        const std::string hint = (!r.category.empty() && r.category.front() == '[') ? std::string() : r.category;
        read.rows.push_back({r.line, *date, *amount, description, hint.substr(0, hint.find(':'))});
    }
    return read;
}

} // namespace pursekin
