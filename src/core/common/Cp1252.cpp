// SPDX-License-Identifier: MIT
#include "Cp1252.h"

#include <unordered_map>

namespace pursekin {

namespace {

// Encodes one code point as one to four UTF-8 bytes; the caller must pass a valid code point.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `i`; returns false on malformed input.
bool nextCodePoint(std::string_view s, std::size_t& i, char32_t& cp)
{
    // The lead byte fixes the sequence length and its payload bits; a continuation byte, or 0xF8
    // and above, is not a valid lead.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len;
    if (c < 0x80) {
        cp = c;
        len = 1;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
    } else {
        return false;
    }
    // On every failure `i` is left where it was, and the caller decides how far to skip.
    if (i + static_cast<std::size_t>(len) > s.size()) {
        return false;
    }
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            return false;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms (e.g. 0xC0 0x80 decodes to 0, below the two-byte minimum 0x80),
    // values beyond the Unicode range, and surrogates.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return false;
    }
    i += static_cast<std::size_t>(len);
    return true;
}

// Returns the Windows-1252 byte for a code point, or -1. ASCII and 0xA0..0xFF map to the byte of
// the same number, and the rest are looked up in High reversed.
int toByte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<int>(cp);
    }
    // Built once on first use from the 32 entries of High, so the five undefined bytes map back
    // from their C1 code points.
    static const std::unordered_map<char32_t, int> reverse = [] {
        std::unordered_map<char32_t, int> m;
        for (int b = 0; b < 32; ++b) {
            m.emplace(cp1252::High[static_cast<std::size_t>(b)], 0x80 + b);
        }
        return m;
    }();
    const auto it = reverse.find(cp);
    return it == reverse.end() ? -1 : it->second;
}

} // namespace

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    // Whole files pass through here, nearly all ASCII: copy the runs between other bytes in one go.
    std::size_t i = 0;
    // Each pass copies a run of ASCII bytes, then converts the single byte that ended the run, if
    // any.
    while (i < bytes.size()) {
        std::size_t run = i;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) {
            ++run;
        }
        out.append(bytes.data() + i, run - i);
        if (run < bytes.size()) {
            // Each such byte is one character and grows the output by two or three bytes.
            appendUtf8(out, cp1252CodePoint(static_cast<unsigned char>(bytes[run])));
            ++run;
        }
        i = run;
    }
    return out;
}

std::optional<std::string> utf8ToCp1252(std::string_view utf8, std::string* unencodable)
{
    std::string out;
    out.reserve(utf8.size());
    std::u32string bad;
    bool ok = true;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) { // the common case, kept cheap
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t cp;
        // nextCodePoint leaves `i` unmoved on malformed input, so one byte is skipped and U+FFFD
        // stands for it in the list.
        if (!nextCodePoint(utf8, i, cp)) {
            ok = false;
            cp = 0xFFFD;
            ++i;
        }
        // Encoding goes on after a failure, so the list names every character that cannot be
        // stored, not only the first.
        const int b = cp == 0xFFFD ? -1 : toByte(cp);
        if (b < 0) {
            ok = false;
            // Each character is listed once, in order of first appearance.
            if (bad.find(cp) == std::u32string::npos) {
                bad += cp;
            }
        } else {
            out += static_cast<char>(b);
        }
    }
    if (!ok) {
        if (unencodable) {
            unencodable->clear();
            for (const char32_t cp : bad) {
                appendUtf8(*unencodable, cp);
            }
        }
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> storableTextProblem(std::string_view utf8)
{
    // The separator and line-break checks come first, so their messages take precedence over the
    // encoding one.
    for (const char c : utf8) {
        if (c == '\x01') {
            return std::string("The text holds the field separator character (code 1), which cannot be stored.");
        }
        if (c == '\r' || c == '\n') {
            return std::string("The text holds a line break, which cannot be stored.");
        }
    }
    std::string bad;
    if (!utf8ToCp1252(utf8, &bad)) {
        return "The text holds characters that cannot be stored: " + bad;
    }
    return std::nullopt;
}

std::size_t utf8Length(std::string_view utf8)
{
    std::size_t n = 0;
    for (const char c : utf8) {
        // Counts every byte that is not a continuation byte, so each UTF-8 sequence counts once;
        // stray bytes count too.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

std::string upperCaseText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t from = i;
        char32_t cp = 0;
        if (!nextCodePoint(utf8, i, cp)) {
            out += utf8[from]; // a malformed byte is kept as it is
            i = from + 1;
            continue;
        }
        // ASCII and the Latin-1 lowercase range shift down by 0x20, leaving out 0xF7, which has no
        // capital.
        if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) {
            cp -= 0x20;
        } else if (cp == 0xDF) {
            // The one letter that becomes two characters is written here directly and skips the
            // append below.
            out += "SS";
            continue;
        } else if (cp == 0xFF) {
            cp = 0x178;
        } else if (cp == 0xB5) {
            cp = 0x39C;
        } else if (cp == 0x161 || cp == 0x153 || cp == 0x17E || cp == 0x192) {
            // These four lowercase letters sit one code point above their capitals.
            cp -= 1;
        }
        // Any other code point passes through as it is.
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace pursekin
