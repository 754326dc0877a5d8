// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pursekin {

/// A SHA-256 digest taken piece by piece, so that a file can be checked while it is read rather than after.
class Sha256
{
public:
    Sha256();
    void add(std::string_view bytes);
    /// The digest of everything added so far, in lower-case hexadecimal.
    std::string hex() const;

private:
    std::array<std::uint32_t, 8> h_;
    std::array<unsigned char, 64> block_{};
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;
};

/// The SHA-256 digest of `bytes` in lower-case hexadecimal: the checksum a backup keeps of each file, so that a
/// bit changed by a disk or a sync tool is found before the backup is trusted.
std::string sha256Hex(std::string_view bytes);

} // namespace pursekin
