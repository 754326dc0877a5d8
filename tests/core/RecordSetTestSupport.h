// SPDX-License-Identifier: MIT
#pragma once

#include "storage/RecordSet.h"

#include <vector>

// What the record-set tests share.
namespace pursekin::test {

inline Date day(int m, int d, int y)
{
    return Date::fromYmd(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

/// The IDs of the records the set shows, walked from the first.
inline std::vector<int> visibleIds(RecordSet& rs)
{
    std::vector<int> ids;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        ids.push_back(static_cast<int>(rs.GetInt("ID")));
    }
    return ids;
}

} // namespace pursekin::test
