// SPDX-License-Identifier: MIT
#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pursekin {

namespace {

// Bytes that are equal are equal without regard to case too, so a common prefix is skipped eight bytes at a time;
// sorting descriptions that share their first words spends most of its time there.
std::size_t commonPrefix(std::string_view a, std::string_view b, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t wa, wb;
        std::memcpy(&wa, a.data() + i, 8);
        std::memcpy(&wb, b.data() + i, 8);
        if (wa != wb) {
            break;
        }
    }
    return i;
}

} // namespace

std::string foldCase(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendFoldedCase(out, text);
    return out;
}

int compareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = commonPrefix(a, b, n); i < n; ++i) {
        const auto ca = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(lowerAscii(b[i]));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = commonPrefix(a, b, a.size()); i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string addedTransactionsLabel(std::string_view verb, std::size_t expenses, std::size_t income)
{
    const auto counted = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string label(verb);
    if (expenses > 0 || income == 0) {
        label += " " + counted(expenses, "Expense", "Expenses");
        if (income > 0) {
            label += " and";
        }
    }
    if (income > 0) {
        label += " " + counted(income, "Income", "Income");
    }
    return label;
}

} // namespace pursekin
