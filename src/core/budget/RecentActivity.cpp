// SPDX-License-Identifier: MIT
#include "RecentActivity.h"

#include "budget/AppContext.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"

namespace pursekin {

RecordSet::Ptr GetRecentTransactions(AppContext& app, std::int16_t days)
{
    RecordSet::Ptr merged = app.gExpense->GetRecentActivity(days);
    RecordSet::Ptr income = app.gIncome->GetRecentActivity(days);
    for (income->MoveFirst(); !income->Eof(); income->MoveNext()) {
        merged->AddNew();
        merged->Set("TrxDate", income->Get("TrxDate"));
        merged->Set("TrxDesc", income->Get("TrxDesc"));
        merged->Set("TrxAmt", income->Get("TrxAmt"));
    }
    if (merged->RecordCount() > 0) {
        merged->MoveFirst();
    }
    return merged;
}

std::string RecentActivityText(AppContext& app)
{
    RecordSet::Ptr recent = GetRecentTransactions(app, 7);
    recent->SetSort("TrxDate desc, TrxDesc, TrxAmt");
    std::string text;
    for (recent->MoveFirst(); !recent->Eof(); recent->MoveNext()) {
        text += recent->Get("TrxDate").toText() + "\r\n";
        text += recent->GetText("TrxDesc") + "\r\n";
        // Appended piece by piece: "$" + a temporary string makes GCC 12 at -O3 warn falsely (-Wrestrict, GCC
        // bug 105329), which fails the Release build with -Werror.
        text += '$';
        text += recent->GetMoney("TrxAmt").format(2);
        text += "\r\n\r\n";
    }
    if (recent->RecordCount() == 0) {
        text = "No transaction posted for the past week";
    }
    return text;
}

} // namespace pursekin
