// SPDX-License-Identifier: MIT
// Table format files: any bytes must either be refused with a message or give a table that can take, find,
// delete and save records, all without a crash or a sanitizer report.
#include "FuzzSupport.h"
#include "storage/MemoryFileOps.h"
#include "storage/cTextTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace pursekin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path formatPath = "/mem/table_format.txt";
    const std::filesystem::path dataPath = "/mem/table.txt";
    MemoryFileOps files;
    files.put(formatPath, std::string(reinterpret_cast<const char*>(data), size));
    cTextTable table(files);
    table.setFormatFile(formatPath);
    table.setDataFile(dataPath); // absent: the load creates it empty
    if (!table.LoadData()) {
        if (table.errorText().empty()) {
            fuzz::fail("a format was refused without a message");
        }
        if (table.rs().FieldCount() != 0 || table.RecordCount() != 0) {
            fuzz::fail("a refused format left fields or records behind");
        }
        return 0;
    }
    if (!files.exists(dataPath) || table.RecordCount() != 0) {
        fuzz::fail("a table without a data file did not start empty");
    }
    for (int i = 0; i < 3; ++i) {
        if (!table.AddNew()) {
            fuzz::fail("a loaded table refused a new record", table.errorText());
        }
    }
    if (!table.Find(2) || table.rs().GetInt("ID") != 2) {
        fuzz::fail("a new record could not be found by its ID", table.errorText());
    }
    if (!table.Delete(2) || table.RecordCount() != 2) {
        fuzz::fail("a new record could not be deleted", table.errorText());
    }
    // New records hold nulls, which a typed field's line must not: the save may write them, and the reload may
    // refuse them, but neither may fail in any other way.
    table.Save();
    cTextTable again(files);
    again.setFormatFile(formatPath);
    again.setDataFile(dataPath);
    again.LoadData();
    return 0;
}
