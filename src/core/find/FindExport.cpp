// SPDX-License-Identifier: MIT
#include "find/FindExport.h"

#include "budget/AppContext.h"
#include "budget/cCategory.h"
#include "export/CsvExport.h"
#include "find/FindIndex.h"

namespace pursekin {

std::string exportFoundCsv(AppContext& app, const FindIndex& index, const std::vector<std::uint32_t>& hits)
{
    // Without a category table the lookup map is simply empty.
    const CategoryDescriptions names = app.gCategory ? app.gCategory->DescriptionsById() : CategoryDescriptions{};
    std::string out = "Kind,ID,Date,CategoryID,Category,Description,Amount\r\n";
    for (const std::uint32_t hit : hits) {
        // Hits are written in the order given. A hit not from the expense table is written as
        // income, with empty CategoryID and Category cells so that every line keeps seven columns.
        const bool expense = index.table(hit) == TableKind::Expense;
        const std::int32_t cat = index.category(hit);
        appendCsvLine(out, {expense ? "Expense" : "Income", std::to_string(index.id(hit)), csvDate(index.date(hit)),
                            expense ? std::to_string(cat) : std::string(),
                            expense ? spreadsheetText(describeCategory(names, cat)) : std::string(),
                            spreadsheetText(index.description(hit)), csvAmount(index.amount(hit))});
    }
    return out;
}

} // namespace pursekin
