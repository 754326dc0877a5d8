// SPDX-License-Identifier: MIT
// Sort texts: any text that parses must order a record set of every field type, and the walk must come out in
// the order the keys ask for, nulls first ascending and last descending, ties in their previous order.
#include "FuzzSupport.h"
#include "storage/Criteria.h"
#include "storage/RecordSet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

using namespace pursekin;

namespace {

// -1, 0, 1 for two non-null values of one field.
int compareValues(const Value& a, const Value& b)
{
    // Text is compared without regard to case, and the result is folded to -1, 0 or 1. The other
    // value is taken as text too, since both come from one field.
    if (const auto* x = std::get_if<std::string>(&a.variant())) {
        const int c = compareNoCase(*x, std::get<std::string>(b.variant()));
        return (c > 0) - (c < 0);
    }
    // Any other pair must hold the same variant alternative before std::get<T> on b is reached.
    if (a.variant().index() != b.variant().index()) {
        fuzz::fail("two values of one field have different types", a.toText() + " / " + b.toText());
    }
    return std::visit(
        [&b](const auto& x) -> int {
            using T = std::decay_t<decltype(x)>;
            // Callers pass only non-null values, so this branch only keeps the visit total.
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else {
                const T& y = std::get<T>(b.variant());
                return (x > y) - (x < y);
            }
        },
        a.variant());
}

// Holds a record's sort-key values in key order, plus its Seq number to identify it in the earlier
// order.
struct Row
{
    std::vector<Value> keys;
    std::int64_t seq = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<SortKey> keys;
    try {
        keys = parseSortKeys(text);
    } catch (const CriteriaError&) {
        return 0;
    }

    auto set = fuzz::sampleRecords();
    const long long total = set->RecordCount();
    // Ties keep their previous order: start from a known order other than insertion order.
    set->SetSort("Flag desc, Seq desc");
    std::vector<std::int64_t> before;
    for (set->MoveFirst(); !set->Eof(); set->MoveNext()) {
        before.push_back(set->GetInt("Seq"));
    }
    try {
        // A text can parse and still be refused here, because parsing does not check field names.
        set->SetSort(text);
    } catch (const CriteriaError&) {
        return 0; // a field the set does not have
    }
    std::vector<int> fields;
    for (const SortKey& key : keys) {
        fields.push_back(set->FieldIndex(key.field));
        if (fields.back() < 0) {
            fuzz::fail("SetSort took a field the set does not have", key.field);
        }
    }

    std::vector<Row> rows;
    for (set->MoveFirst(); !set->Eof(); set->MoveNext()) {
        Row row;
        for (const int field : fields) {
            row.keys.push_back(set->Get(field));
        }
        row.seq = set->GetInt("Seq");
        rows.push_back(std::move(row));
    }
    if (static_cast<long long>(rows.size()) != total) {
        fuzz::fail("sorting changed the number of records", text);
    }
    // With no keys, the walk must give Seq values 1, 2, 3 and so on.
    if (keys.empty()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].seq != static_cast<std::int64_t>(i + 1)) {
                fuzz::fail("an empty sort text did not restore insertion order", text);
            }
        }
        return 0;
    }
    // Returns a Seq's position in the walk taken before the fuzzed sort.
    const auto rank = [&before](std::int64_t seq) {
        return std::find(before.begin(), before.end(), seq) - before.begin();
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        int order = 0;
        // Keys are compared in turn until one of them decides. A null ranks below any value, and
        // the sign is flipped for a descending key, so nulls come first ascending and last
        // descending.
        for (std::size_t k = 0; k < keys.size() && order == 0; ++k) {
            const Value& x = a.keys[k];
            const Value& y = b.keys[k];
            int c = 0;
            if (x.isNull() || y.isNull()) {
                c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
            } else {
                c = compareValues(x, y);
            }
            order = keys[k].descending ? -c : c;
        }
        // Adjacent rows fail if the first should come after the second, or if they tie but the
        // first came later in the earlier walk.
        if (order > 0 || (order == 0 && rank(a.seq) > rank(b.seq))) {
            fuzz::fail("the walk is out of order", text);
        }
    }
    return 0;
}
