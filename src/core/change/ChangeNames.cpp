// SPDX-License-Identifier: MIT
// The names of steps and records, as Undo, Redo, the history and the messages after a process end give them.
#include "change/ChangePath.h"

#include "change/ChangePathParts.h"
#include "common/Calendar.h"
#include "common/Money.h"
#include "storage/cTextTable.h"

#include <charconv>

namespace pursekin {

using changepath::curlyQuoted;

namespace {

std::string amountText(std::string_view text)
{
    // Text that parses as money is shown with two decimals; text that does not is shown as it is
    // stored.
    const std::optional<Money> money = Money::parse(text);
    return money ? money->format(2) : std::string(text);
}

std::string monthYearText(const RecordValues& values)
{
    // If Month does not parse, month stays 0 and only the year is shown. Month "3" gives
    // MonthName(3), a space, then the Year text.
    int month = 0;
    const std::string_view m = fieldText(values, "Month");
    std::from_chars(m.data(), m.data() + m.size(), month);
    return (month >= 1 && month <= 12 ? MonthName(month) + " " : std::string()) +
           std::string(fieldText(values, "Year"));
}

} // namespace

std::string changepath::curlyQuoted(std::string_view text)
{
    // Wraps the text in typographic double quotes, U+201C and U+201D.
    return "\u201C" + std::string(text) + "\u201D";
}

std::string changepath::labelOfLine(const std::string& line)
{
    // Only a step line ("S\t") that History::decode can read gives its own label. An undecodable
    // step line falls through to "a change".
    if (line.rfind("S\t", 0) == 0) {
        History::Entry entry;
        entry.line = line;
        if (const auto step = History::decode(entry)) {
            return curlyQuoted(step->label);
        }
    }
    if (line.rfind("U\t", 0) == 0) {
        return "an Undo";
    }
    if (line.rfind("R\t", 0) == 0) {
        return "a Redo";
    }
    return "a change";
}

std::string ChangePath::describe(const std::vector<RecordChange>& changes) const
{
    // An empty list is named only "Change".
    if (changes.empty()) {
        return "Change";
    }
    const RecordChange* primary = nullptr;
    std::size_t others = 0;
    // The primary change is the last one outside the category table, and others counts the
    // non-category changes before it. So Category add plus Expense add gives "Add Expense …" with
    // no "More", while two expense adds give "Add Expense … and 1 More".
    for (const RecordChange& change : changes) {
        if (change.table != TableKind::Category) {
            others += primary ? 1 : 0;
            primary = &change;
        }
    }
    // When every change is a category change, the first one names the step and all the rest are
    // counted.
    if (!primary) {
        primary = &changes.front();
        others = changes.size() - 1;
    }
    // No before means the record was added; no after means it was deleted.
    const std::string verb = !primary->before ? "Add " : !primary->after ? "Delete " : "Change ";
    const std::string noun = recordName(*primary, changes);
    return verb + noun + (others > 0 ? " and " + std::to_string(others) + " More" : std::string());
}

std::string ChangePath::recordName(const RecordChange& change, const std::vector<RecordChange>& context) const
{
    // The after values are used when present, otherwise the before values. One of the two is
    // expected to be set.
    const RecordValues& values = change.after ? *change.after : *change.before;
    switch (change.table) {
    case TableKind::Category:
        return "Category " + curlyQuoted(fieldText(values, "CatDesc"));
    case TableKind::Budget: {
        std::int32_t catId = 0;
        const std::string_view id = fieldText(values, "CatID");
        std::from_chars(id.data(), id.data() + id.size(), catId);
        std::optional<std::string> category;
        // The step's own category change is preferred, and the last match wins. This names a
        // category added or renamed in the same step before the table shows it.
        for (const RecordChange& c : context) {
            if (c.table == TableKind::Category && c.id == catId && (c.after || c.before)) {
                category = std::string(fieldText(c.after ? *c.after : *c.before, "CatDesc"));
            }
        }
        if (!category) {
            category = categoryName(catId);
        }
        return "Budget Line " + curlyQuoted(*category) + " " + monthYearText(values);
    }
    case TableKind::Expense:
        return "Expense " + curlyQuoted(fieldText(values, "TrxDesc")) + " " + amountText(fieldText(values, "TrxAmt"));
    case TableKind::Income:
        return "Income " + curlyQuoted(fieldText(values, "IncDesc")) + " " + amountText(fieldText(values, "IncAmt"));
    case TableKind::Recurring:
        return "Recurring " + curlyQuoted(fieldText(values, "RecDesc")) + " " + amountText(fieldText(values, "RecAmt"));
    case TableKind::Split:
        return "Split Part of " + curlyQuoted(fieldText(values, "SplitDesc")) + " " +
               amountText(fieldText(values, "Whole"));
    case TableKind::Settings:
        return "Settings";
    }
    // Reached only by a TableKind outside the listed cases.
    return "record";
}

std::string ChangePath::categoryName(std::int32_t catId) const
{
    cTextTable* categories = registered(TableKind::Category);
    // A name is given only if the category table is registered, has a CatDesc field and finds the
    // id. Otherwise the id is shown in the fallback text.
    if (categories && categories->rs().FieldIndex("CatDesc") >= 0 && categories->Find(catId)) {
        return categories->rs().GetText("CatDesc");
    }
    return "(unknown category " + std::to_string(catId) + ")";
}

} // namespace pursekin
