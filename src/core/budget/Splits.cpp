// SPDX-License-Identifier: MIT
#include "budget/Splits.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "budget/cSplit.h"
#include "change/ChangePath.h"

#include <algorithm>

namespace pursekin {

namespace {

std::string curly(std::string_view text)
{
    return "\u201C" + std::string(text) + "\u201D";
}

/// An amount as the user typed it: to the cent, or to every place it has beyond.
std::string shown(MoneyTotal amount)
{
    // A raw value that is not a whole multiple of 100 goes to toText(), so a difference finer than
    // format() shows still appears in checkSplit's message rather than reading as nothing to
    // assign.
    return amount.raw() % 100 == 0 ? amount.format() : amount.toText();
}

std::string partText(const SplitEntry& entry, const SplitPart& part)
{
    // The text a part is checked with in checkSplit is the same text addPart saves, so the check
    // and the saved record cannot disagree.
    return part.note.empty() ? entry.description : part.note;
}

/// The split's rows as it stands, or nothing.
std::optional<SplitInfo> splitNumbered(AppContext& app, std::int32_t splitId)
{
    // Walks every split row in table order: the first matching row fills the number, kind, whole
    // and description, and each matching row adds its record number; with no match the result
    // stays empty, which deleteSplit reports as a split not found.
    std::optional<SplitInfo> info;
    for (const SplitRow& row : app.gSplit->Rows()) {
        if (row.splitId != splitId) {
            continue;
        }
        if (!info) {
            info = SplitInfo{row.splitId, row.expense, row.whole, row.description, {}};
        }
        info->recordIds.push_back(row.recordId);
    }
    return info;
}

/// Removes the split's parts and rows; part of the caller's step. A part already gone (a hand-edited table) is
/// passed over: what is to go is gone. A split numbered 0 is a single record about to be split.
Done removeSplit(AppContext& app, const SplitInfo& split)
{
    // Load decides whether the record still exists. A failed Delete ends the walk with that
    // table's error text, and the caller's step receives the refusal.
    for (const std::int32_t id : split.recordIds) {
        if (split.expense ? !app.gExpense->Load(id) : !app.gIncome->Load(id)) {
            continue;
        }
        if (split.expense ? !app.gExpense->Delete(id) : !app.gIncome->Delete(id)) {
            return refused(split.expense ? app.gExpense->ErrorDescription() : app.gIncome->ErrDesc());
        }
    }
    // A single record being split has no rows yet.
    if (split.splitId > 0 && !app.gSplit->DeleteSplit(split.splitId)) {
        return refused(app.gSplit->ErrDesc());
    }
    return {};
}

/// Adds one part as an expense or an income; gives its record's number. Part of the caller's step.
Result<std::int32_t> addPart(AppContext& app, const SplitEntry& entry, const SplitPart& part)
{
    // A new record is filled through the table class's setters, so a description those setters
    // refuse makes Save fail, and its error text is returned. The record's number is read only
    // after a successful Save.
    if (entry.expense) {
        cExpense& expenses = *app.gExpense;
        expenses.AddNew();
        expenses.setTrxDate(entry.date);
        expenses.setCatID(static_cast<std::int16_t>(part.catId));
        expenses.setTrxAmt(part.amount);
        expenses.setTrxDesc(partText(entry, part));
        if (!expenses.Save()) {
            return refused(expenses.ErrorDescription());
        }
        return expenses.ID();
    }
    cIncome& income = *app.gIncome;
    income.AddNew();
    income.setIncDate(entry.date);
    income.setIncAmt(part.amount);
    income.setIncDesc(partText(entry, part));
    if (!income.Save()) {
        return refused(income.ErrDesc());
    }
    return income.ID();
}

/// The budget lines the user agreed to; refused for any other category the month does not budget. Part of the
/// caller's step.
Done addAgreedLines(AppContext& app, const SplitEntry& entry)
{
    // The budget lines are read once, before any line is added. The categories walked come from
    // unbudgetedSplitCategories, which is empty for income, so an income split adds nothing here.
    const BudgetLineSet lines = budgetLinesOf(*app.gBudget);
    const CategoryDescriptions names = app.gCategory->DescriptionsById();
    for (const std::int32_t catId : unbudgetedSplitCategories(app, entry)) {
        // A month without any budget is left to its copy-forward, as for a single expense.
        if (entry.linesToAdd.count(catId) == 0 || !monthHasBudget(lines, entry.date)) {
            // A category the user did not agree to, or a month with no budget at all, ends the
            // walk with checkCategoryBudgeted's answer for that category, named through the
            // category descriptions.
            return checkCategoryBudgeted(lines, entry.date, catId, describeCategory(names, catId));
        }
        // Adds an empty line for the category in the month and year of the entry's date.
        if (!app.gBudget->AddEmptyLine(static_cast<std::int16_t>(entry.date.month()),
                                       static_cast<std::int16_t>(entry.date.year()), catId)) {
            return refused(app.gBudget->ErrDesc());
        }
    }
    return {};
}

} // namespace

MoneyTotal splitRemainder(Money whole, const std::vector<SplitPart>& parts)
{
    MoneyTotal left(whole);
    for (const SplitPart& part : parts) {
        left -= MoneyTotal(part.amount);
    }
    return left;
}

Checked checkSplit(AppContext& app, const SplitEntry& entry)
{
    if (entry.parts.size() < 2) {
        return refused("A split needs at least two parts.");
    }
    const MoneyTotal left = splitRemainder(entry.whole, entry.parts);
    if (!left.isZero()) {
        // The sum is added up again only for the message. In the -1.00 case above, the remainder
        // is negative, so its negation is shown: the parts add up to 85.37, not 84.37, 1.00 too
        // much.
        MoneyTotal sum;
        for (const SplitPart& part : entry.parts) {
            sum += MoneyTotal(part.amount);
        }
        return refused(
            "The parts add up to " + shown(sum) + ", not " + shown(entry.whole) + ": " +
            (left.isNegative() ? shown(MoneyTotal() - left) + " too much." : shown(left) + " is still to assign."));
    }
    // The whole payment's description is measured against the split table's SplitDesc size. Its
    // unstorable wording is empty, so checkText gives the reason alone.
    const std::size_t wholeSize = textFieldSize(app.gSplit->table(), "SplitDesc");
    if (Checked text = checkText(
            entry.description, wholeSize,
            {"Enter a description for the whole payment.", "The whole payment's description is too long.", ""});
        !text) {
        return text;
    }
    const CategoryDescriptions names = app.gCategory->DescriptionsById();
    for (const SplitPart& part : entry.parts) {
        // Each part is checked against its own table's description size. An expense part with
        // catId 0 is given an empty category text, so checkExpense reports the category as not
        // chosen.
        const std::string text = partText(entry, part);
        const TransactionEntry values{entry.date, part.amount, text};
        if (entry.expense) {
            const std::string category = part.catId > 0 ? describeCategory(names, part.catId) : std::string();
            if (auto checked = checkExpense(values, category, textFieldSize(app.gExpense->table(), "TrxDesc"));
                !checked) {
                return refused(checked.message());
            }
        } else if (auto checked = checkIncome(values, textFieldSize(app.gIncome->table(), "IncDesc")); !checked) {
            return refused(checked.message());
        }
    }
    return {};
}

std::vector<std::int32_t> unbudgetedSplitCategories(AppContext& app, const SplitEntry& entry)
{
    // Income has no categories, so nothing is unbudgeted. For an expense, sort and then unique
    // turn unbudgeted parts in categories 7, 3 and 7 into {3, 7}.
    std::vector<std::int32_t> missing;
    if (!entry.expense) {
        return missing;
    }
    const BudgetLineSet lines = budgetLinesOf(*app.gBudget);
    for (const SplitPart& part : entry.parts) {
        if (!isBudgeted(lines, entry.date, part.catId)) {
            missing.push_back(part.catId);
        }
    }
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    return missing;
}

Result<std::int32_t> saveSplit(AppContext& app, const SplitEntry& entry)
{
    // Every rule is checked before anything is touched, so a broken rule refuses the save before
    // any table is written.
    if (Checked checked = checkSplit(app, entry); !checked) {
        return refused(checked.message());
    }
    std::optional<SplitInfo> replaced;
    // When the replaced record belongs to a split, that whole split goes. Otherwise the single
    // record is loaded to confirm it still exists and is wrapped as split 0, so removeSplit
    // deletes only that record and skips DeleteSplit.
    if (entry.replacing) {
        replaced = splitOf(app, entry.expense, *entry.replacing);
        if (!replaced) {
            // A record gone meanwhile (deleted in another window) is not paid twice by its parts.
            if (entry.expense ? !app.gExpense->Load(*entry.replacing) : !app.gIncome->Load(*entry.replacing)) {
                return refused(entry.expense ? app.gExpense->ErrorDescription() : app.gIncome->ErrDesc());
            }
            replaced = SplitInfo{0, entry.expense, entry.whole, entry.description, {*entry.replacing}};
        }
    }
    // The number is taken once, before the step, so every part's row shares it and the caller
    // receives it on success.
    const std::int32_t splitId = app.gSplit->NextSplitId();
    // The first function makes the changes and stops at the first refusal, whose text saveSplit
    // passes on. The second names the step.
    const Done saved = app.changes->gatherStep(
        [&]() -> Done {
            if (replaced) {
                if (Done removed = removeSplit(app, *replaced); !removed) {
                    return removed;
                }
            }
            if (Done lines = addAgreedLines(app, entry); !lines) {
                return lines;
            }
            for (const SplitPart& part : entry.parts) {
                const Result<std::int32_t> added = addPart(app, entry, part);
                if (!added) {
                    return refused(added.message());
                }
                // Each part's row is added and saved right after the part, tying that part's
                // record number to the split's number.
                if (!app.gSplit->AddRow({0, splitId, entry.expense, *added, entry.whole, entry.description}) ||
                    !app.gSplit->Save()) {
                    return refused(app.gSplit->ErrDesc());
                }
            }
            return {};
        },
        [&] {
            // For example, Split “Supermarket” 84.37 into 3 Parts.
            return "Split " + curly(entry.description) + " " + entry.whole.format() + " into " +
                   std::to_string(entry.parts.size()) + " Parts";
        });
    if (!saved) {
        return refused(saved.message());
    }
    return splitId;
}

Done deleteSplit(AppContext& app, std::int32_t splitId)
{
    // The rows are gathered before the step, so the step's name can still quote the whole's
    // description and amount.
    const std::optional<SplitInfo> split = splitNumbered(app, splitId);
    if (!split) {
        return refused("Could not find the split.");
    }
    return app.changes->gatherStep(
        [&] { return removeSplit(app, *split); },
        [&] { return "Delete Split " + curly(split->description) + " " + split->whole.format(); });
}

// Matching the kind as well as the record number keeps a record of the other kind with the same
// number from being taken for a part. The first matching row's split is then gathered in full.
std::optional<SplitInfo> splitOf(AppContext& app, bool expense, std::int32_t recordId)
{
    for (const SplitRow& row : app.gSplit->Rows()) {
        if (row.expense == expense && row.recordId == recordId) {
            return splitNumbered(app, row.splitId);
        }
    }
    return std::nullopt;
}

std::string splitMark(const SplitInfo& split)
{
    return "Part of " + curly(split.description) + " " + split.whole.format();
}

} // namespace pursekin
