// SPDX-License-Identifier: MIT
#include "LibofxReference.h"

#include <libofx/libofx.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace pursekin::test {

namespace {

// Once any status reports ERROR severity, the read is marked failed. When no severity comes with
// the status, any nonzero code marks it failed instead. The OR keeps a later clean status from
// clearing an earlier error, and returning 0 lets libofx carry on.
int onStatus(const struct OfxStatusData data, void* user)
{
    auto* read = static_cast<LibofxRead*>(user);
    read->statusError = read->statusError || (data.severity_valid ? data.severity == OfxStatusData::ERROR
                                                                  : (data.code_valid && data.code != 0));
    return 0;
}

int onTransaction(const struct OfxTransactionData data, void* user)
{
    auto* read = static_cast<LibofxRead*>(user);
    // Fields libofx marks invalid become an empty text or zero cents rather than being left out,
    // so every reported transaction yields one entry.
    LibofxTransaction t;
    t.fitId = data.fi_id_valid ? data.fi_id : "";
    t.name = data.name_valid ? data.name : "";
    t.memo = data.memo_valid ? data.memo : "";
    // Scales to cents and rounds to the nearest whole cent, so an amount of 12.5 becomes 1250.
    t.cents = data.amount_valid ? std::llround(data.amount * 100) : 0;
    // Only the validity flag of the investment type is read, so any investment transaction counts
    // whatever its type.
    t.investment = data.invtransactiontype_valid != 0;
    read->transactions.push_back(std::move(t));
    return 0;
}

} // namespace

LibofxRead readWithLibofx(std::string_view bytes)
{
    // The callbacks write into this call's result and libofx's message switches are process-wide,
    // so calls run one at a time.
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    // Turning every message kind off keeps libofx from printing while it parses.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    LibofxRead read;
    std::error_code ec;
    // The error-code form keeps a failed temp-directory lookup from throwing; mkstemp replaces the
    // trailing XXXXXX in place.
    std::string path = (std::filesystem::temp_directory_path(ec) / "pursekin-ofx-XXXXXX").string();
    const int fd = mkstemp(path.data());
    // If no temp file can be made, the result is empty and statusError stays false.
    if (fd < 0) {
        return read;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // Partial writes are resumed from where they stopped; a write returning 0 or -1 ends the
        // loop.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // libofx runs only when every byte reached the file; a short write gives an empty result.
    if (written == bytes.size()) {
        LibofxContextPtr context = libofx_get_new_context();
        ofx_set_status_cb(context, onStatus, &read);
        ofx_set_transaction_cb(context, onTransaction, &read);
        libofx_proc_file(context, path.c_str(), OFX);
        libofx_free_context(context);
    }
    // The error-code overload keeps a failed removal from throwing after the parse.
    std::filesystem::remove(path, ec);
    return read;
}

} // namespace pursekin::test
