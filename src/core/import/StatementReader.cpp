// SPDX-License-Identifier: MIT
#include "import/StatementReader.h"

#include "import/ImportText.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace pursekin {

namespace {

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

} // namespace

namespace {

/// "2.0 GB", "150.3 MB": a file's size as its user reads it, rounded up, so that a file just over the limit does not
/// read as the limit itself.
std::string sizeText(std::uint64_t bytes)
{
    const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    const bool giga = megabytes >= 1024.0;
    char text[32];
    std::snprintf(text, sizeof text, giga ? "%.1f GB" : "%.1f MB",
                  std::ceil((giga ? megabytes / 1024.0 : megabytes) * 10) / 10);
    return text;
}

std::string tooLarge(std::uint64_t bytes)
{
    return "The file is " + sizeText(bytes) + ", larger than the " + std::to_string(MaxStatementBytes / (1024 * 1024)) +
           " MB a statement may have, so it was not read. A bank statement is far smaller: check that this is the "
           "statement, or download a shorter period from the bank.";
}

} // namespace

Result<std::string> readStatementFile(FileOps& files, const std::filesystem::path& path)
{
    std::string error;
    const std::optional<FileStamp> stamp = files.stamp(path);
    if (!stamp) {
        // A file that is not there is refused by the read at once, with the reason the system gives; of one that is
        // there, nothing is read without its size.
        if (!files.exists(path) && !files.readAll(path, error)) {
            return refused("The statement could not be read: " + error);
        }
        return refused("The statement could not be read: the size of " + path.string() + " cannot be found out.");
    }
    if (stamp->size > MaxStatementBytes) {
        return refused(tooLarge(stamp->size));
    }
    std::optional<std::string> bytes = files.readAll(path, error);
    if (!bytes) {
        return refused("The statement could not be read: " + error);
    }
    if (bytes->size() > MaxStatementBytes) {
        return refused(tooLarge(bytes->size())); // it grew after its size was asked
    }
    return std::move(*bytes);
}

StatementFormat detectStatementFormat(std::string_view bytes, std::string_view fileName)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    const std::string head = lowerAscii(trimBlanks(bytes.substr(0, 4096)));
    if (head.starts_with("ofxheader") || head.find("<ofx>") != std::string::npos ||
        (head.starts_with("<?xml") && head.find("ofxheader") != std::string::npos)) {
        return StatementFormat::Ofx;
    }
    if (head.starts_with("!type") || head.starts_with("!account") || head.starts_with("!option")) {
        return StatementFormat::Qif;
    }
    const std::string name = lowerAscii(fileName);
    if (name.ends_with(".ofx") || name.ends_with(".qfx")) {
        return StatementFormat::Ofx;
    }
    if (name.ends_with(".qif")) {
        return StatementFormat::Qif;
    }
    return StatementFormat::Csv;
}

} // namespace pursekin
