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
    /// A split (S line) has begun: the lines after it describe the split, never the transaction itself.
    bool inSplits = false;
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

/// Hands out the text's lines one at a time, numbered from 1; CR LF, a lone LF and a lone CR each end a line.
class LineReader
{
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool next(std::string_view& line)
    {
        if (pos_ >= text_.size()) {
            return false;
        }
        std::size_t end = text_.find_first_of("\r\n", pos_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        line = text_.substr(pos_, end - pos_);
        ++number_;
        pos_ = end;
        if (pos_ < text_.size() && text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
            ++pos_;
        }
        if (pos_ < text_.size()) {
            ++pos_;
        }
        return true;
    }

    int number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int number_ = 0;
};

/// The records of the file's transaction sections, and which kinds of section it has.
struct QifScan
{
    std::vector<QifRecord> records;
    bool sawTransactionSection = false;
    bool sawOtherSection = false;
    bool sawInvestments = false;
    QifRecord current;
    bool open = false; ///< `current` has lines and no ^ yet

    /// A "!" line: a section starts (or an account list), which ends any record left open.
    void header(std::string_view l)
    {
        if (startsWithNoCase(l, "!type:")) {
            const std::string_view type = trimBlanks(l.substr(6));
            inTransactions_ = startsWithNoCase(type, "bank") || startsWithNoCase(type, "cash") ||
                              startsWithNoCase(type, "ccard") || startsWithNoCase(type, "oth a") ||
                              startsWithNoCase(type, "oth l");
            sawTransactionSection = sawTransactionSection || inTransactions_;
            sawOtherSection = sawOtherSection || !inTransactions_;
            sawInvestments = sawInvestments || startsWithNoCase(type, "invst");
            inAccountBlock_ = false;
        } else if (startsWithNoCase(l, "!account")) {
            inAccountBlock_ = true;
        }
        // !Option and !Clear lines change nothing for the transactions.
        open = false;
        current = {};
    }

    /// A field line: its first letter says what it holds; ^ ends the record.
    void field(std::string_view l, int line)
    {
        if (inAccountBlock_) {
            if (l.front() == '^') {
                inAccountBlock_ = false;
            }
            return;
        }
        if (!inTransactions_) {
            return;
        }
        if (!open) {
            current = {};
            current.line = line;
            open = true;
        }
        const std::string_view value = trimBlanks(l.substr(1));
        if (current.inSplits && l.front() != '^') {
            return;
        }
        switch (l.front()) {
        case 'D':
            // Some programs repeat a date further down a record; the transaction's is the first.
            if (current.date.empty()) {
                current.date = value;
            }
            break;
        case 'S':
            current.inSplits = true;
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

private:
    bool inTransactions_ = false;
    bool inAccountBlock_ = false;
};

QifScan scanQif(std::string_view text)
{
    QifScan scan;
    LineReader lines(text);
    std::string_view raw;
    while (lines.next(raw)) {
        const std::string_view l = trimBlanks(raw);
        if (l.empty()) {
            continue;
        }
        if (l.front() == '!') {
            scan.header(l);
        } else {
            scan.field(l, lines.number());
        }
    }
    return scan;
}

/// Dotted dates are day first wherever they are written; slashed ones are month first as Quicken writes them,
/// unless the file's dates only read day first or run in sequence only that way. A file that none of this decides
/// is not guessed at: the user is asked.
DateOrder qifDateOrder(const std::vector<QifRecord>& records, std::optional<DateOrder> chosenOrder,
                       std::optional<Date> latest, StatementRead& read)
{
    if (chosenOrder) {
        return *chosenOrder;
    }
    std::vector<std::string> dates;
    for (const QifRecord& r : records) {
        if (!r.date.empty()) {
            dates.push_back(r.date);
        }
    }
    const DateOrderGuess guess = decideDateOrder(dates, false);
    DateOrder order = guess.order.value_or(DateOrder::MonthDayYear);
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
    return order;
}

void addRows(const std::vector<QifRecord>& records, DateOrder order, StatementRead& read)
{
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
}

} // namespace

StatementRead readQif(std::string_view bytes, std::optional<DateOrder> chosenOrder, std::optional<Date> latest)
{
    StatementRead read;
    const QifScan scan = scanQif(decodeStatementText(bytes));
    const QifRecord& last = scan.current;
    if (scan.open && (!last.date.empty() || last.hasAmount)) {
        read.errors.push_back(
            {last.line, "the last transaction is not ended by ^", shortenForMessage(last.payee), last.payee});
    }
    if (!scan.sawTransactionSection) {
        read.refusal = scan.sawOtherSection ? "The QIF file holds no bank, cash or credit-card transactions (only "
                                              "investments or lists), so there is nothing to import."
                                            : "The file is not a QIF file: it has no !Type: line.";
        read.errors.clear();
        return read;
    }
    if (scan.sawInvestments) {
        read.notes.push_back("The file's investment section was skipped: Pursekin imports bank, cash and credit-card "
                             "transactions.");
    }
    if (scan.records.empty() && read.errors.empty()) {
        // One long line is a file whose line breaks were lost (copied through a web form, say): every field then
        // runs into the !Type: line and no transaction is seen.
        const bool oneLine = trimBlanks(bytes).find_first_of("\r\n") == std::string_view::npos;
        read.refusal = oneLine ? "The QIF file holds no transactions Pursekin can read: it has no line breaks, and "
                                 "each field of a QIF file stands on a line of its own."
                               : "The QIF file holds no transactions, so there is nothing to import.";
        return read;
    }
    const DateOrder order = qifDateOrder(scan.records, chosenOrder, latest, read);
    addRows(scan.records, order, read);
    return read;
}

} // namespace pursekin
