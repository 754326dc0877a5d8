// SPDX-License-Identifier: MIT
#include "import/StatementReader.h"

#include "import/ImportText.h"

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
