// SPDX-License-Identifier: MIT
// Criteria texts: any text that parses must filter a record set of every field type without failing, and the
// filter must show only records, all of them reachable by a walk.
#include "FuzzSupport.h"
#include "storage/Criteria.h"
#include "storage/RecordSet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace pursekin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        parseCriteria(text);
    } catch (const CriteriaError&) {
        return 0;
    }

    auto set = fuzz::sampleRecords();
    const long long total = set->RecordCount();
    try {
        set->SetFilter(text);
    } catch (const CriteriaError&) {
        // An unknown field or a literal its field cannot take: the documented refusal. The set must be unharmed.
        if (set->RecordCount() != total) {
            fuzz::fail("a refused filter changed the visible records", text);
        }
        return 0;
    }

    long long walked = 0;
    for (set->MoveFirst(); !set->Eof(); set->MoveNext()) {
        for (int i = 0; i < set->FieldCount(); ++i) {
            (void)set->Get(i).toText();
        }
        ++walked;
    }
    if (walked != set->RecordCount() || walked > total) {
        fuzz::fail("the filtered walk does not agree with RecordCount", text);
    }

    // A filter is applied once; sorting and clearing afterwards must still work on what it left.
    set->SetSort("Name desc, Seq");
    set->ClearFilter();
    if (set->RecordCount() != total) {
        fuzz::fail("clearing the filter did not bring every record back", text);
    }
    return 0;
}
