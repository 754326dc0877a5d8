// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace pursekin {

/// The SHA-256 digest of `bytes` in lower-case hexadecimal: the checksum a backup keeps of each file, so that a
/// bit changed by a disk or a sync tool is found before the backup is trusted.
std::string sha256Hex(std::string_view bytes);

} // namespace pursekin
