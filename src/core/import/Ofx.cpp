// SPDX-License-Identifier: MIT
#include "import/Ofx.h"

#include "import/ImportText.h"

#include <libofx/libofx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace pursekin {

namespace {

/// One STMTTRN aggregate as the file writes it.
struct RawTransaction
{
    int line = 0;
    std::string fitId;
    std::string posted;
    std::string amount;
    std::string name;
    bool used = false;
};

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

/// The text of a leaf element inside an aggregate: after "<tag>" up to the next '<' or line break.
std::string leafValue(std::string_view block, std::string_view lowerBlock, std::string_view tag)
{
    // Built piece by piece: GCC 12 misreads "<" + std::string(tag) at -O3 as an overlapping copy (-Wrestrict).
    std::string open(1, '<');
    open += tag;
    open += '>';
    const std::size_t at = lowerBlock.find(open);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t start = at + open.size();
    const std::size_t end = block.find_first_of("<\r\n", start);
    return std::string(
        trimBlanks(block.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
}

std::vector<RawTransaction> scanTransactions(std::string_view text, const std::string& lowered)
{
    std::vector<RawTransaction> found;
    std::size_t pos = 0;
    int line = 1;
    std::size_t counted = 0;
    while ((pos = lowered.find("<stmttrn>", pos)) != std::string::npos) {
        std::size_t end = lowered.find("</stmttrn>", pos);
        const std::size_t next = lowered.find("<stmttrn>", pos + 1);
        if (end == std::string::npos || (next != std::string::npos && next < end)) {
            end = next == std::string::npos ? text.size() : next;
        }
        for (; counted < pos; ++counted) {
            line += text[counted] == '\n' ? 1 : 0;
        }
        const std::string_view block = text.substr(pos, end - pos);
        const std::string_view lowerBlock = std::string_view(lowered).substr(pos, end - pos);
        RawTransaction raw;
        raw.line = line;
        raw.fitId = leafValue(block, lowerBlock, "fitid");
        raw.posted = leafValue(block, lowerBlock, "dtposted");
        raw.amount = leafValue(block, lowerBlock, "trnamt");
        raw.name = leafValue(block, lowerBlock, "name");
        found.push_back(std::move(raw));
        pos = end;
    }
    return found;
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
    if (text.size() > 8 && text[8] >= '0' && text[8] <= '9' && text.size() < 10) {
        return std::nullopt;
    }
    const int year = std::stoi(std::string(text.substr(0, 4)));
    const int month = std::stoi(std::string(text.substr(4, 2)));
    const int day = std::stoi(std::string(text.substr(6, 2)));
    return parseStatementDate(std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day),
                              DateOrder::YearMonthDay);
}

struct Collected
{
    struct Transaction
    {
        std::string fitId;
        std::string name;
        std::string memo;
        bool investment = false;
    };
    std::vector<Transaction> transactions;
    std::string statusError;
    bool bankAccount = false;
    bool investmentAccount = false;
};

int onStatus(const struct OfxStatusData data, void* user)
{
    auto* c = static_cast<Collected*>(user);
    const bool error =
        data.severity_valid ? data.severity == OfxStatusData::ERROR : (data.code_valid && data.code != 0);
    if (error && c->statusError.empty()) {
        std::string message = data.server_message_valid && data.server_message ? data.server_message : "";
        if (message.empty() && data.code_valid && data.description) {
            message = data.description;
        }
        if (message.empty() && data.code_valid && data.name) {
            message = data.name;
        }
        c->statusError = message.empty() ? "an error without a message" : message;
        if (data.code_valid) {
            c->statusError += " (code " + std::to_string(data.code) + ")";
        }
    }
    return 0;
}

int onAccount(const struct OfxAccountData data, void* user)
{
    auto* c = static_cast<Collected*>(user);
    if (data.account_type_valid &&
        (data.account_type == OfxAccountData::OFX_INVESTMENT || data.account_type == OfxAccountData::OFX_401K)) {
        c->investmentAccount = true;
    } else {
        c->bankAccount = true;
    }
    return 0;
}

int onTransaction(const struct OfxTransactionData data, void* user)
{
    auto* c = static_cast<Collected*>(user);
    Collected::Transaction t;
    t.fitId = data.fi_id_valid ? data.fi_id : "";
    t.name = data.name_valid ? data.name : "";
    t.memo = data.memo_valid ? data.memo : "";
    t.investment = data.invtransactiontype_valid != 0;
    c->transactions.push_back(std::move(t));
    return 0;
}

/// libofx reads files only, and keeps global state: one statement at a time, through a private temporary file.
bool runLibofx(std::string_view bytes, Collected& collected)
{
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    std::error_code ec;
    std::string path = (std::filesystem::temp_directory_path(ec) / "pursekin-ofx-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (written == bytes.size()) {
        LibofxContextPtr context = libofx_get_new_context();
        ofx_set_status_cb(context, onStatus, &collected);
        ofx_set_account_cb(context, onAccount, &collected);
        ofx_set_transaction_cb(context, onTransaction, &collected);
        libofx_proc_file(context, path.c_str(), OFX);
        libofx_free_context(context);
    }
    std::filesystem::remove(path, ec);
    return written == bytes.size();
}

} // namespace

StatementRead readOfx(std::string_view bytes)
{
    StatementRead read;
    const std::string lowered = lower(bytes);
    if (lowered.find("<ofx>") == std::string::npos && lowered.find("<ofx ") == std::string::npos) {
        read.refusal = "The file is not an OFX or QFX statement: it has no <OFX> element.";
        return read;
    }
    if (lowered.find("</ofx>") == std::string::npos) {
        read.refusal = "The OFX file is incomplete: it ends before </OFX>. Download the statement again.";
        return read;
    }
    Collected collected;
    if (!runLibofx(bytes, collected)) {
        read.refusal = "The OFX file could not be handed to the OFX reader (no room for a temporary file).";
        return read;
    }
    if (!collected.statusError.empty()) {
        read.refusal = "The bank's response is an error, not a statement: " + collected.statusError;
        return read;
    }
    std::vector<RawTransaction> raw = scanTransactions(bytes, lowered);
    const bool anyBankTransaction = std::any_of(collected.transactions.begin(), collected.transactions.end(),
                                                [](auto& t) { return !t.investment; });
    if (!anyBankTransaction && (collected.investmentAccount || lowered.find("<invstmtrs>") != std::string::npos) &&
        raw.empty()) {
        read.refusal = "The statement holds investments only; Pursekin imports bank and credit-card statements.";
        return read;
    }
    std::size_t nextByOrder = 0;
    for (const Collected::Transaction& t : collected.transactions) {
        if (t.investment) {
            continue;
        }
        RawTransaction* match = nullptr;
        if (!t.fitId.empty()) {
            for (RawTransaction& r : raw) {
                if (!r.used && r.fitId == t.fitId) {
                    match = &r;
                    break;
                }
            }
        }
        while (!match && nextByOrder < raw.size()) {
            if (!raw[nextByOrder].used) {
                match = &raw[nextByOrder];
            }
            ++nextByOrder;
        }
        if (!match) {
            continue;
        }
        match->used = true;
        std::string description(trimBlanks(t.name.empty() ? t.memo : t.name));
        if (!isValidUtf8(description)) {
            description = decodeStatementText(description);
        }
        const auto fail = [&](std::string reason) {
            read.errors.push_back({match->line, std::move(reason), shortenForMessage(description)});
        };
        const std::optional<Date> date = ofxDay(match->posted);
        if (!date) {
            fail(match->posted.empty() ? "the transaction has no DTPOSTED date"
                                       : "the date \"" + shortenForMessage(match->posted, 30) + "\" cannot be read");
            continue;
        }
        std::optional<Money> amount = parseStatementAmount(match->amount, '.');
        if (!amount && match->amount.find('.') == std::string::npos) {
            amount = parseStatementAmount(match->amount, ',');
        }
        if (!amount) {
            fail(match->amount.empty() ? "the transaction has no TRNAMT amount"
                                       : "the amount \"" + shortenForMessage(match->amount, 30) + "\" cannot be read");
            continue;
        }
        if (description.empty()) {
            fail("the transaction has neither a name nor a memo");
            continue;
        }
        read.rows.push_back({match->line, *date, *amount, description, {}});
    }
    for (const RawTransaction& r : raw) {
        if (!r.used) {
            read.errors.push_back({r.line, "the OFX reader found no transaction here; the element is damaged",
                                   shortenForMessage(r.name)});
        }
    }
    // Matching by FITID can pair libofx's transactions with elements out of file order; the preview keeps file order.
    std::stable_sort(read.rows.begin(), read.rows.end(), [](auto& a, auto& b) { return a.line < b.line; });
    std::stable_sort(read.errors.begin(), read.errors.end(), [](auto& a, auto& b) { return a.line < b.line; });
    return read;
}

} // namespace pursekin
