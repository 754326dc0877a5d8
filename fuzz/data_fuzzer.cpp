// SPDX-License-Identifier: MIT
// Table data files. The first byte picks the table's format ("0" expense, "1" income, "2" budget, "3"
// category, "4" a field of every type); the rest is the data file. The loader accepts more
// than the saver writes (bare LF, "12.50", blanks around numbers, trailing blank lines, extra pieces, any record
// order), so the property is a fixed point: when a file x loads, saving gives y; y must load to the same records
// in the same order, and saving those must give y again, byte for byte. A value that changes on the way through
// the file is lost data.
#include "FuzzSupport.h"
#include "storage/MemoryFileOps.h"
#include "storage/cTextTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace pursekin;

namespace {

// The program's own formats, and one with a field of every type (a 3-character text catches length limits).
constexpr std::array<std::string_view, 5> Formats = {
    "ID\x01"
    "3\x01"
    "0\r\nTrxDate\x01"
    "7\x01"
    "0\r\nCatID\x01"
    "3\x01"
    "0\r\nTrxDesc\x01"
    "200\x01"
    "50\r\n"
    "TrxAmt\x01"
    "6\x01"
    "0\r\n",
    "ID\x01"
    "3\x01"
    "0\r\nIncDate\x01"
    "7\x01"
    "0\r\nIncDesc\x01"
    "200\x01"
    "50\r\nIncAmt\x01"
    "6\x01"
    "0\r\n",
    "ID\x01"
    "3\x01"
    "0\r\nMonth\x01"
    "3\x01"
    "0\r\nYear\x01"
    "3\x01"
    "0\r\nCatID\x01"
    "3\x01"
    "0\r\n"
    "Amount\x01"
    "6\x01"
    "0\r\n",
    "ID\x01"
    "3\x01"
    "0\r\nCatDesc\x01"
    "200\x01"
    "50\r\n",
    "ID\x01"
    "20\x01"
    "0\r\nWhen\x01"
    "7\x01"
    "0\r\nFlag\x01"
    "11\x01"
    "0\r\nShort\x01"
    "200\x01"
    "3\r\n"
    "Amount\x01"
    "6\x01"
    "0\r\nCount\x01"
    "3\x01"
    "0\r\nLong\x01"
    "200\x01"
    "0\r\n",
};

const std::filesystem::path FormatPath = "/mem/table_format.txt";
const std::filesystem::path DataPath = "/mem/table.txt";

struct Loaded
{
    MemoryFileOps files;
    cTextTable table{files};
    bool ok = false;
};

void load(Loaded& into, std::string_view format, std::string data)
{
    into.files.put(FormatPath, std::string(format));
    into.files.put(DataPath, std::move(data));
    into.table.setFormatFile(FormatPath);
    into.table.setDataFile(DataPath);
    into.ok = into.table.LoadData() && into.table.loadedCompletely();
}

std::string save(Loaded& from, std::string_view what)
{
    if (!from.table.Save()) {
        fuzz::fail(what, from.table.errorText());
    }
    const auto bytes = from.files.contents(DataPath);
    if (!bytes) {
        fuzz::fail("a save reported success but left no data file");
    }
    return *bytes;
}

// The declared fields of every record, in walk order, as text for a readable report.
std::vector<std::vector<Value>> records(RecordView& rs, int declared)
{
    std::vector<std::vector<Value>> out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::vector<Value>& record = out.emplace_back();
        for (int i = 0; i < declared; ++i) {
            record.push_back(rs.Get(i));
        }
    }
    return out;
}

int declaredFields(RecordView& rs)
{
    return rs.FieldCount() - 3; // Modified, New and RowNumber follow the declared fields
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // Offset so that the digits 0 to 4 pick the formats in order, which keeps the seed files readable.
    const std::string_view format = Formats[(data[0] + 2u) % Formats.size()];
    const std::string x(reinterpret_cast<const char*>(data) + 1, size - 1);

    Loaded first;
    load(first, format, x);
    if (!first.ok) {
        return 0;
    }
    const std::string y = save(first, "a table that loaded could not be saved");
    const int declared = declaredFields(first.table.rs());
    const auto expected = records(first.table.rs(), declared);

    Loaded second;
    load(second, format, y);
    if (!second.ok) {
        fuzz::fail("the saved file does not load", second.table.errorText() + "\nsaved bytes:\n" + y);
    }
    const auto actual = records(second.table.rs(), declared);
    if (actual.size() != expected.size()) {
        fuzz::fail("the saved file holds a different number of records", y);
    }
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (int i = 0; i < declared; ++i) {
            const Value& before = expected[r][static_cast<std::size_t>(i)];
            const Value& after = actual[r][static_cast<std::size_t>(i)];
            if (!(before == after)) {
                fuzz::fail("a value did not survive a save and a load",
                           "record " + std::to_string(r + 1) + ", field " + second.table.rs().Field(i).name + ": \"" +
                               before.toText() + "\" became \"" + after.toText() + "\"");
            }
        }
    }
    const std::string z = save(second, "a saved file that loaded again could not be saved");
    if (z != y) {
        fuzz::fail("saving is not a fixed point", "first save:\n" + y + "\nsecond save:\n" + z);
    }
    return 0;
}
