// SPDX-License-Identifier: MIT
#pragma once

#include "common/Result.h"
#include "import/Statement.h"
#include "storage/FileOps.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pursekin {

enum class StatementFormat
{
    Csv,
    Ofx,
    Qif
};

/// What the file holds, by its content first (an OFX header or <OFX> element, a QIF !Type line) and its name's
/// ending (.ofx, .qfx, .qif) second; everything else is read as CSV.
StatementFormat detectStatementFormat(std::string_view bytes, std::string_view fileName);

/// The largest statement file Pursekin reads: a bank's statement of years of transactions is a few megabytes, and a
/// file this large would take several times its size in memory while it is read and checked.
inline constexpr std::uint64_t MaxStatementBytes = 100ull * 1024 * 1024;

/// The bytes of a statement file. Its size is asked of the file system first, and a file larger than
/// MaxStatementBytes is refused, with its size and the limit, before anything of it is read; so is a file whose size
/// cannot be had. A file that cannot be read is refused with the reason.
Result<std::string> readStatementFile(FileOps& files, const std::filesystem::path& path);

} // namespace pursekin
