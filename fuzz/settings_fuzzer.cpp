// SPDX-License-Identifier: MIT
// Settings files: read keys from any bytes, write one, and read it back. A plain value (one a settings line can
// hold as it is) must read back exactly; any other value is trimmed or cut, and what reads back must then survive
// being written again unchanged.
#include "FuzzSupport.h"
#include "common/Cp1252.h"
#include "storage/Criteria.h"
#include "storage/IniText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace pursekin;

namespace {

constexpr std::array<std::string_view, 4> Sections = {"Variables", "variables", "Colors", "Caf\xc3\xa9"};
constexpr std::array<std::string_view, 6> Keys = {"DataPath",
                                                  "Main_Color",
                                                  "FONT_SIZE",
                                                  "font_name",
                                                  "Agreed",
                                                  "\xc3\x9c"
                                                  "ber"};

// What a settings line gives back as it was written: encodable, no line break or NUL, no blanks at either end,
// within the 254 characters a read returns.
bool isPlain(const std::string& value)
{
    const auto encoded = utf8ToCp1252(value);
    if (!encoded || encoded->empty() || encoded->size() > 254) {
        return false;
    }
    if (encoded->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        return false;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !blank(encoded->front()) && !blank(encoded->back());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string_view section = Sections[input.ConsumeIntegralInRange<std::size_t>(0, Sections.size() - 1)];
    const std::string_view key = Keys[input.ConsumeIntegralInRange<std::size_t>(0, Keys.size() - 1)];
    const std::string value = input.ConsumeRandomLengthString(400);
    std::string bytes = input.ConsumeRemainingBytesAsString();

    const auto read = [&](std::string_view s, std::string_view k) { return ini::value(bytes, s, k); };
    const auto write = [&](std::string_view s, std::string_view k, std::string_view v) {
        if (std::optional<std::string> next = ini::withValue(bytes, s, k, v)) {
            bytes = std::move(*next);
        }
    };

    for (const std::string_view k : Keys) {
        read("Variables", k);
    }
    const std::string other = read("Colors", "Main_Color");

    write(section, key, value);
    const std::string back = read(section, key);
    if (isPlain(value) && back != value) {
        fuzz::fail("a written value did not read back", "wrote \"" + value + "\", read \"" + back + "\"");
    }
    if (!back.empty()) {
        write(section, key, back);
        if (read(section, key) != back) {
            fuzz::fail("a value read back changed when written again", back);
        }
    }
    // Keys in other sections are not the written one's business.
    if (!(equalNoCase(section, "Colors") && equalNoCase(key, "Main_Color")) && read("Colors", "Main_Color") != other) {
        fuzz::fail("writing one key changed another", value);
    }
    return 0;
}
