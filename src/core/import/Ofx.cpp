// SPDX-License-Identifier: MIT
#include "import/Ofx.h"

#include "common/Text.h"
#include "import/ImportText.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pursekin {

namespace {

// A reader of our own rather than libofx: libofx's SGML path grows with the square of the file (four minutes for
// 100,000 rows), reads files only, keeps global state, moves dates into the machine's time zone and reads an
// unreadable amount as 0.00. The tests compare this reader's rows with libofx's on every OFX file they hold.

/// One STMTTRN aggregate as the file writes it.
struct RawTransaction
{
    // The line of the STMTTRN start tag (more exactly, of its closing '>'), given to both the row
    // and any error about it. The string fields below hold the element texts as written, unescaped
    // but not yet checked.
    int line = 0;
    std::string type;
    std::string posted;
    std::string amount;
    std::string name;
    std::string memo;
    std::string checkNumber;
    std::string fitId;
};

// ASCII only: tag names, TRNTYPE and SEVERITY are compared in upper case, so "stmttrn" and
// "STMTTRN" match, while other bytes, including UTF-8 ones, pass unchanged.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

/// The text of an element with XML's and SGML's character references replaced; an '&' that starts none stays.
std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        // A reference must close with ';' within eight characters of its '&' (such as "&amp;" or
        // "&#233;"); otherwise the '&' is copied and the loop goes on at the next character, so
        // the rest is copied as text.
        const std::size_t semi = text.find(';', i);
        if (semi == std::string_view::npos || semi - i > 8) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        static constexpr std::array<std::pair<std::string_view, char>, 5> Named{
            {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
        bool done = false;
        for (const auto& [entity, c] : Named) {
            if (name == entity) {
                out += c;
                done = true;
            }
        }
        // A numeric reference: decimal "&#233;" or hexadecimal "&#xE9;". Nothing follows the '#'
        // or "x" in "&#;" or "&#x;", so the code stays 0 and the reference is kept as text.
        if (!done && name.size() >= 2 && name[0] == '#') {
            unsigned code = 0;
            bool ok = true;
            const bool hex = name[1] == 'x' || name[1] == 'X';
            for (const char c : name.substr(hex ? 2 : 1)) {
                const int digit = (c >= '0' && c <= '9')        ? c - '0'
                                  : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                : -1;
                // ok stays false from the first non-digit or once the value has passed the Unicode
                // range. std::max keeps a bad character from adding a negative digit; the result
                // is then unused.
                ok = ok && digit >= 0 && code < 0x110000;
                code = code * (hex ? 16 : 10) + static_cast<unsigned>(std::max(digit, 0));
            }
            // NUL and the UTF-16 surrogates are refused. The rest is encoded as UTF-8 by size: 233
            // is below 0x800, so it becomes 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
            if (ok && code > 0 && code < 0x110000 && (code < 0xD800 || code > 0xDFFF)) {
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else if (code < 0x10000) {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xF0 | (code >> 18));
                    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                done = true;
            }
        }
        if (done) {
            // The loop's ++i then resumes just after the ';'. An unknown name such as "&nbsp;"
            // leaves i on the '&', so "nbsp;" is copied as text.
            i = semi;
        } else {
            out += '&';
        }
    }
    return out;
}

/// The day written at the start of an OFX date (YYYYMMDD, then perhaps a time and zone), as written.
std::optional<Date> ofxDay(std::string_view text)
{
    if (text.size() < 8) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
    }
    // Digits must continue to at least the hour: "20250315" and "20250315120000[-5:EST]" pass,
    // "202503151" does not. A ninth character that is no digit (such as '[') is allowed.
    if (text.size() > 8 && text[8] >= '0' && text[8] <= '9' && text.size() < 10) {
        return std::nullopt;
    }
    // The first eight digits are rebuilt as YYYY-MM-DD, so parseStatementDate rejects days that do
    // not exist (20250230). The time and zone are dropped, so the day is kept as written and not
    // shifted.
    const std::string iso =
        std::string(text.substr(0, 4)) + '-' + std::string(text.substr(4, 2)) + '-' + std::string(text.substr(6, 2));
    return parseStatementDate(iso, DateOrder::YearMonthDay);
}

/// What a transaction without a name or memo is called: its cheque number, else its type in words.
std::string describeByType(const RawTransaction& t)
{
    // A cheque number comes before the type, so a CHECK with CHECKNUM 104 is described as "Cheque
    // 104", not "Cheque".
    if (!t.checkNumber.empty()) {
        return "Cheque " + t.checkNumber;
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> Types{{
        {"CREDIT", "Credit"},
        {"DEBIT", "Debit"},
        {"INT", "Interest"},
        {"DIV", "Dividend"},
        {"FEE", "Fee"},
        {"SRVCHG", "Service charge"},
        {"DEP", "Deposit"},
        {"ATM", "Cash machine"},
        {"POS", "Card payment"},
        {"XFER", "Transfer"},
        {"CHECK", "Cheque"},
        {"PAYMENT", "Payment"},
        {"CASH", "Cash withdrawal"},
        {"DIRECTDEP", "Direct deposit"},
        {"DIRECTDEBIT", "Direct debit"},
        {"REPEATPMT", "Standing order"},
        {"OTHER", "Other"},
    }};
    const std::string type = upper(t.type);
    for (const auto& [code, words] : Types) {
        if (type == code) {
            return std::string(words);
        }
    }
    // An unknown or missing type gives an empty text, which addRows reports as an error.
    return {};
}

/// Reads the elements in file order: start tags, end tags and the text after a start tag. Comments, processing
/// instructions (the XML declaration, the OFX header of 2.x) and the 1.x header before the first '<' are skipped.
class OfxScanner
{
public:
    // Only a view is kept: the text must outlive the scanner, as readOfx's decoded string does.
    explicit OfxScanner(std::string_view text) : text_(text) {}

    enum class Kind
    {
        Start,
        End,
        Text,
        Done
    };

    Kind next()
    {
        // Each call hands out one token, and the accessors describe it until the next call.
        // literal_ is reset so that only CDATA text is marked.
        literal_ = false;
        while (pos_ < text_.size()) {
            // An unclosed CDATA section runs to the end of the file. An empty or blank one gives
            // no token.
            if (text_.substr(pos_, 9) == "<![CDATA[") {
                // The text as it stands, markup characters and all: nothing in it is an entity to resolve.
                const std::size_t start = pos_ + 9;
                const std::size_t close = text_.find("]]>", start);
                const std::size_t end = close == std::string_view::npos ? text_.size() : close;
                countLines(end);
                value_ = trimBlanks(text_.substr(start, end - start));
                pos_ = close == std::string_view::npos ? text_.size() : close + 3;
                if (!value_.empty()) {
                    literal_ = true;
                    return Kind::Text;
                }
                continue;
            }
            // Compared without regard to case, like the tag names.
            if (equalNoCase(text_.substr(pos_, 9), "<!DOCTYPE")) {
                // A document type with declarations of its own ([...]) ends at "]>", not at the first '>' among
                // them, whose rest would otherwise be read as text.
                const std::size_t bracket = text_.find('[', pos_);
                const std::size_t gt = text_.find('>', pos_);
                skipPast(bracket != std::string_view::npos && bracket < gt ? "]>" : ">");
                continue;
            }
            // Text between tags is trimmed, and blank runs (the line breaks between tags) give no
            // token. This matters in 1.x, where a leaf's value ends only at the next '<'.
            if (text_[pos_] != '<') {
                const std::size_t lt = text_.find('<', pos_);
                const std::size_t end = lt == std::string_view::npos ? text_.size() : lt;
                countLines(end);
                value_ = trimBlanks(text_.substr(pos_, end - pos_));
                pos_ = end;
                if (!value_.empty()) {
                    return Kind::Text;
                }
                continue;
            }
            if (text_.substr(pos_, 4) == "<!--") {
                skipPast("-->");
                continue;
            }
            // Processing instructions and other declarations end at the first '>'.
            if (pos_ + 1 < text_.size() && (text_[pos_ + 1] == '?' || text_[pos_ + 1] == '!')) {
                skipPast(">");
                continue;
            }
            // A '<' with no '>' after it ends the scan: the rest of the file is ignored.
            const std::size_t gt = text_.find('>', pos_);
            if (gt == std::string_view::npos) {
                pos_ = text_.size();
                return Kind::Done;
            }
            std::string_view tag = text_.substr(pos_ + 1, gt - pos_ - 1);
            countLines(gt + 1);
            pos_ = gt + 1;
            const bool end = !tag.empty() && tag.front() == '/';
            if (end) {
                tag.remove_prefix(1);
            }
            const bool selfClosing = !tag.empty() && tag.back() == '/';
            if (selfClosing) {
                tag.remove_suffix(1);
            }
            // Attributes are dropped: only the name up to the first blank is kept.
            tag = tag.substr(0, tag.find_first_of(" \t\r\n"));
            name_ = upper(tag);
            // A self-closing tag is reported as a start now; its end waits in pendingEnd_ for
            // takePendingEnd.
            if (selfClosing) {
                pendingEnd_ = true;
            }
            return end ? Kind::End : Kind::Start;
        }
        return Kind::Done;
    }

    /// After a self-closing tag: the end that it stands for.
    bool takePendingEnd()
    {
        const bool pending = pendingEnd_;
        pendingEnd_ = false;
        return pending;
    }

    const std::string& name() const { return name_; }
    std::string_view value() const { return value_; }
    /// The text came from a CDATA section: taken as it stands.
    bool literal() const { return literal_; }
    int line() const { return line_; }
    std::size_t position() const { return pos_; }

private:
    // Counts line breaks only between the last count and upTo. Each caller passes a position at or
    // after pos_, which is never behind counted_, so no break is counted twice.
    void countLines(std::size_t upTo)
    {
        line_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(counted_),
                                             text_.begin() + static_cast<std::ptrdiff_t>(upTo), '\n'));
        counted_ = upTo;
    }
    void skipPast(std::string_view end)
    {
        const std::size_t at = text_.find(end, pos_);
        const std::size_t stop = at == std::string_view::npos ? text_.size() : at + end.size();
        countLines(stop);
        pos_ = stop;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t counted_ = 0;
    int line_ = 1;
    std::string name_;
    std::string_view value_;
    bool literal_ = false;
    bool pendingEnd_ = false;
};

/// What the elements say, taken as the scanner hands them out: the statements, their transactions and the bank's
/// status.
class OfxContent
{
public:
    /// The text after a start tag, references replaced.
    void text(std::string value)
    {
        // Only the first text after a start tag counts, because leaf_ is cleared at the end. Text
        // after an end tag finds leaf_ empty and is dropped.
        if (inStatus_) {
            if (leaf_ == "CODE") {
                statusCode_ = value;
            } else if (leaf_ == "SEVERITY") {
                statusSeverity_ = upper(value);
            } else if (leaf_ == "MESSAGE") {
                statusMessage_ = value;
            }
        } else if (inTransaction_ && !transactions_.empty()) {
            RawTransaction& t = transactions_.back();
            if (leaf_ == "TRNTYPE") {
                t.type = value;
            } else if (leaf_ == "DTPOSTED") {
                t.posted = value;
            } else if (leaf_ == "TRNAMT") {
                t.amount = value;
            } else if (leaf_ == "NAME" && t.name.empty()) {
                t.name = value;
            } else if (leaf_ == "MEMO") {
                t.memo = value;
            } else if (leaf_ == "CHECKNUM") {
                t.checkNumber = value;
            } else if (leaf_ == "FITID") {
                t.fitId = value;
            }
        }
        leaf_.clear();
    }

    /// A start or end tag, on the line the scanner has reached.
    void tag(const std::string& name, bool start, int line)
    {
        // In 1.x a leaf has no end tag; the next start tag simply replaces leaf_. An end tag
        // clears it.
        leaf_ = start ? name : std::string();
        if (name == "OFX") {
            sawOfx_ = sawOfx_ || start;
            sawOfxEnd_ = sawOfxEnd_ || !start;
        } else if (name == "STATUS") {
            status(start);
        } else if (name == "INVSTMTRS") {
            // A depth counter that a stray end tag cannot push below zero. The statement count
            // below counts start tags only.
            inInvestment_ += start ? 1 : (inInvestment_ > 0 ? -1 : 0);
            investmentStatements_ += start ? 1 : 0;
        } else if (name == "STMTRS" || name == "CCSTMTRS") {
            bankStatements_ += start ? 1 : 0;
        } else if (name == "STMTTRN") {
            // Any STMTTRN tag closes the transaction before it. A start opens a new one only
            // outside an investment statement, so transactions in INVSTMTRS give no rows.
            inTransaction_ = false;
            if (start && inInvestment_ == 0) {
                inTransaction_ = true;
                transactions_.push_back({});
                transactions_.back().line = line;
            }
        } else if (name == "BANKTRANLIST" && !start) {
            inTransaction_ = false;
        }
    }

    /// The end a self-closing tag stands for.
    void selfClosed(const std::string& name)
    {
        // A self-closing element has no text, so what follows must not be stored under its name.
        leaf_.clear();
        if (name == "STMTTRN") {
            inTransaction_ = false;
        }
    }

    /// Why the file gives no rows at all, or nothing when it holds a bank or credit-card statement.
    std::optional<std::string> refusal() const
    {
        // The checks run in this order, and the first that applies is the one reported.
        if (!sawOfx_) {
            return "The file is not an OFX or QFX statement: it has no <OFX> element.";
        }
        if (!sawOfxEnd_) {
            return "The OFX file is incomplete: it ends before </OFX>. Download the statement again.";
        }
        if (!statusError_.empty()) {
            return "The bank's response is an error, not a statement: " + statusError_;
        }
        if (bankStatements_ == 0) {
            return investmentStatements_ > 0
                       ? "The statement holds investments only; Pursekin imports bank and credit-card statements."
                       : "The OFX file holds no bank or credit-card statement, so there is nothing to import.";
        }
        return std::nullopt;
    }

    bool hasInvestments() const { return investmentStatements_ > 0; }
    std::vector<RawTransaction>& transactions() { return transactions_; }

private:
    /// A STATUS aggregate starts or ends; the first error the file reports is kept.
    void status(bool start)
    {
        if (start) {
            inStatus_ = true;
            // Each STATUS block starts empty, so a later block does not mix its code with an
            // earlier block's message.
            statusCode_.clear(), statusSeverity_.clear(), statusMessage_.clear();
            return;
        }
        if (!inStatus_) {
            return;
        }
        inStatus_ = false;
        // SEVERITY decides when present. Otherwise any code but "0" is an error: CODE 2000 without
        // SEVERITY is, CODE 0 is not.
        const bool error =
            statusSeverity_.empty() ? (!statusCode_.empty() && statusCode_ != "0") : statusSeverity_ == "ERROR";
        // Only the first error is kept, with its code appended: "Invalid account (code 2000)".
        if (error && statusError_.empty()) {
            statusError_ = statusMessage_.empty() ? "an error without a message" : statusMessage_;
            if (!statusCode_.empty()) {
                statusError_ += " (code " + statusCode_ + ")";
            }
        }
    }

    bool sawOfx_ = false;
    bool sawOfxEnd_ = false;
    int bankStatements_ = 0;
    int investmentStatements_ = 0;
    // The depth of INVSTMTRS nesting at the current tag; 0 outside any investment statement.
    int inInvestment_ = 0;
    bool inStatus_ = false;
    std::string statusCode_;
    std::string statusSeverity_;
    std::string statusMessage_;
    std::string statusError_;
    std::vector<RawTransaction> transactions_;
    bool inTransaction_ = false;
    std::string leaf_; // the element whose text comes next
};

void addRows(std::vector<RawTransaction>& transactions, StatementRead& read)
{
    read.rows.reserve(transactions.size());
    for (RawTransaction& t : transactions) {
        // A blank NAME falls back to MEMO, and a blank MEMO to the cheque number or type.
        std::string description(trimBlanks(!t.name.empty() ? t.name : t.memo));
        if (description.empty()) {
            description = describeByType(t);
        }
        // Each error records the transaction's line, the reason, a shortened description for
        // display and the full one.
        const auto fail = [&](std::string reason) {
            read.errors.push_back({t.line, std::move(reason), shortenForMessage(description), description});
        };
        const std::optional<Date> date = ofxDay(t.posted);
        if (!date) {
            fail(t.posted.empty() ? "the transaction has no DTPOSTED date"
                                  : "the date \"" + shortenForMessage(t.posted, 30) + "\" cannot be read");
            continue;
        }
        // A point comes first. Text that fails and has no point is tried with a comma, so "-12,50"
        // becomes -12.50. "1,234" reads as 1234 under the point and is never retried.
        std::optional<Money> amount = parseStatementAmount(t.amount, '.');
        if (!amount && t.amount.find('.') == std::string::npos) {
            amount = parseStatementAmount(t.amount, ',');
        }
        if (!amount) {
            fail(t.amount.empty() ? "the transaction has no TRNAMT amount"
                                  : "the amount \"" + shortenForMessage(t.amount, 30) + "\" cannot be read");
            continue;
        }
        // This is reached only when the type is unknown and there is no cheque number.
        if (description.empty()) {
            fail("the transaction has neither a name, a memo nor a type");
            continue;
        }
        // The field between the description and FITID is left empty. The fitId is moved, so
        // transactions are unusable afterwards.
        read.rows.push_back({t.line, *date, *amount, std::move(description), {}, std::move(t.fitId)});
    }
}

} // namespace

StatementRead readOfx(std::string_view bytes, const std::function<bool(double)>& progress)
{
    StatementRead read;
    // Decoding first means the scanner and unescape always work on UTF-8.
    const std::string text = decodeStatementText(bytes);
    OfxScanner scanner(text);
    OfxContent content;
    // Starting at 0, the first token is reported. After that, reports come once per 256 KiB of the
    // file passed, not for every token.
    std::size_t nextReport = 0;
    for (OfxScanner::Kind kind = scanner.next(); kind != OfxScanner::Kind::Done; kind = scanner.next()) {
        if (progress && scanner.position() >= nextReport) {
            nextReport = scanner.position() + 256 * 1024;
            if (!progress(static_cast<double>(scanner.position()) / static_cast<double>(text.size()))) {
                // Cancelling drops everything read so far: the result holds only the CancelledRead
                // refusal.
                return {{}, {}, CancelledRead, {}};
            }
        }
        if (kind == OfxScanner::Kind::Text) {
            // CDATA text is taken as it stands; other text has its references replaced.
            content.text(scanner.literal() ? std::string(scanner.value()) : unescape(scanner.value()));
            continue;
        }
        content.tag(scanner.name(), kind == OfxScanner::Kind::Start, scanner.line());
        // The end a self-closing tag stands for is delivered right after its start, before the
        // next token.
        if (scanner.takePendingEnd()) {
            content.selfClosed(scanner.name());
        }
    }
    // A refused file gives no rows, even when some transactions were read.
    if (const auto refusal = content.refusal()) {
        read.refusal = *refusal;
        return read;
    }
    if (content.hasInvestments()) {
        read.notes.push_back("The file's investment statement was skipped: Pursekin imports bank and credit-card "
                             "statements.");
    }
    addRows(content.transactions(), read);
    // The refusal applies only when nothing at all came out. A note about a skipped investment
    // statement, or one failed transaction, is shown instead of it.
    if (read.rows.empty() && read.errors.empty() && read.notes.empty()) {
        read.refusal = "The statement holds no transactions, so there is nothing to import.";
    }
    return read;
}

} // namespace pursekin
