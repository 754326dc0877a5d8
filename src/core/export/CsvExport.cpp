// SPDX-License-Identifier: MIT
#include "export/CsvExport.h"

#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "common/Calendar.h"

#include <cstdio>

namespace pursekin {

// Each field goes through csvField, so callers pass the raw text. An empty list still writes a
// line that holds only CR LF.
void appendCsvLine(std::string& out, std::initializer_list<std::string> fields)
{
    // Appending piece by piece rather than through operator+ also keeps GCC 12's -Wrestrict, which misreads the
    // inlined string insert at -O3, quiet in a Release build.
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) {
            out += ',';
        }
        out += csvField(f);
        first = false;
    }
    out += "\r\n";
}

std::string csvField(std::string_view text)
{
    // Text with no comma, quote, CR or LF is written as it is. Anything else is wrapped in quotes
    // with each quote doubled, so a"b, becomes "a""b,".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

namespace {

// Leading apostrophes are skipped before the test so that the marking can be undone: "'=x" counts
// as a formula start and is written "''=x", which fromSpreadsheetText turns back into "'=x". Empty
// text, or text made only of apostrophes, is not a formula start.
bool formulaStart(std::string_view text)
{
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos && std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

} // namespace

std::string spreadsheetText(std::string_view text)
{
    std::string cell;
    if (formulaStart(text)) {
        cell += '\'';
    }
    cell += text;
    return cell;
}

// An apostrophe is taken off only when the rest would itself have earned one. So "'abc", which
// spreadsheetText leaves alone, comes back unchanged, while "'-5" gives "-5".
std::string_view fromSpreadsheetText(std::string_view cell)
{
    return cell.starts_with('\'') && formulaStart(cell.substr(1)) ? cell.substr(1) : cell;
}

std::string csvDate(Date d)
{
    char text[16];
    // The year is padded to at least four digits and the month and day to two each: year 4, month
    // 3, day 15 gives "0004-03-15".
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.year(), d.month(), d.day());
    return text;
}

std::string csvAmount(Money m)
{
    // A raw value that is a multiple of 100 is formatted with two decimals, and any other raw
    // value with four.
    return m.format(m.raw() % 100 == 0 ? 2 : 4);
}

std::string_view exportName(ExportTable table)
{
    switch (table) {
    case ExportTable::Expenses:
        return "expenses";
    case ExportTable::Income:
        return "income";
    case ExportTable::BudgetLines:
        return "budget";
    case ExportTable::Categories:
        return "categories";
    }
    // Reached only for a value outside the four enumerators.
    return "table";
}

namespace {

// Short local names for the export's date and amount forms.
std::string iso(Date d)
{
    return csvDate(d);
}

std::string amount(Money m)
{
    return csvAmount(m);
}

// Both bounds are inclusive. The period itself comes from PeriodStartDate and PeriodEndDate, so
// what month 0 or -1 selects is decided there.
bool inPeriod(Date d, std::int16_t month, std::int16_t year)
{
    return d >= PeriodStartDate(month, year) && d <= PeriodEndDate(month, year);
}

} // namespace

std::string exportCsv(AppContext& app, ExportTable table, std::int16_t month, std::int16_t year)
{
    // The category names are read once here, and each row looks up its name in this map through
    // describeCategory.
    const CategoryDescriptions names = app.gCategory->DescriptionsById();
    std::string out;
    switch (table) {
    case ExportTable::Expenses:
        appendCsvLine(out, {"ID", "Date", "CategoryID", "Category", "Description", "Amount"});
        // Each table is read in full and filtered row by row. Descriptions and category names go
        // through spreadsheetText, while IDs, dates and amounts are written without it.
        forEachRecord(app.gExpense->table(), [&](RecordView& rs) {
            const Date d = rs.GetDate("TrxDate");
            if (inPeriod(d, month, year)) {
                const auto cat = static_cast<std::int32_t>(rs.GetInt("CatID"));
                appendCsvLine(out, {std::to_string(rs.GetInt("ID")), iso(d), std::to_string(cat),
                                    spreadsheetText(describeCategory(names, cat)),
                                    spreadsheetText(rs.GetText("TrxDesc")), amount(rs.GetMoney("TrxAmt"))});
            }
        });
        break;
    case ExportTable::Income:
        appendCsvLine(out, {"ID", "Date", "Description", "Amount"});
        forEachRecord(app.gIncome->table(), [&](RecordView& rs) {
            const Date d = rs.GetDate("IncDate");
            if (inPeriod(d, month, year)) {
                appendCsvLine(out, {std::to_string(rs.GetInt("ID")), iso(d), spreadsheetText(rs.GetText("IncDesc")),
                                    amount(rs.GetMoney("IncAmt"))});
            }
        });
        break;
    case ExportTable::BudgetLines:
        appendCsvLine(out, {"ID", "Year", "Month", "CategoryID", "Category", "Amount"});
        forEachRecord(app.gBudget->table(), [&](RecordView& rs) {
            const auto y = rs.GetInt("Year");
            const auto m = rs.GetInt("Month");
            // Budget lines carry year and month fields rather than a date. Month -1 keeps every
            // line, 0 keeps every month of `year`, and 3 keeps only lines whose Year equals `year`
            // and whose Month is 3.
            if (month == -1 || (y == year && (month == 0 || m == month))) {
                const auto cat = static_cast<std::int32_t>(rs.GetInt("CatID"));
                appendCsvLine(out, {std::to_string(rs.GetInt("ID")), std::to_string(y), std::to_string(m),
                                    std::to_string(cat), spreadsheetText(describeCategory(names, cat)),
                                    amount(rs.GetMoney("Amount"))});
            }
        });
        break;
    case ExportTable::Categories:
        appendCsvLine(out, {"ID", "Description"});
        // Categories ignore month and year.
        forEachRecord(app.gCategory->table(), [&](RecordView& rs) {
            appendCsvLine(out, {std::to_string(rs.GetInt("ID")), spreadsheetText(rs.GetText("CatDesc"))});
        });
        break;
    }
    return out;
}

std::string yearFiguresCsv(const YearFigures& figures)
{
    // Header row: Category, Figure, the twelve names from MonthName, then Year.
    std::string out = "Category,Figure";
    for (int m = 1; m <= 12; ++m) {
        out += ',' + MonthName(m);
    }
    out += ",Year\r\n";
    const auto rowsOf = [&out](const std::string& name, const std::array<CellFigures, 12>& months,
                               const CellFigures& year, bool carries) {
        using Figure = MoneyTotal (*)(const CellFigures&);
        // Captureless lambdas convert to plain function pointers, so the five figures fit in one
        // array and are written in this order for each name.
        const std::pair<const char*, Figure> kinds[] = {
            {"Budgeted", [](const CellFigures& c) { return c.budget; }},
            {"Carried", [](const CellFigures& c) { return c.carried; }},
            {"Available", [](const CellFigures& c) { return c.available(); }},
            {"Spent", [](const CellFigures& c) { return c.spent; }},
            {"Remaining", [](const CellFigures& c) { return c.remaining(); }},
        };
        for (const auto& [caption, figure] : kinds) {
            // Carried and Available are left out for a category without a carry. The totals keep
            // them when any category has one (anyCarries).
            if (!carries && (std::string_view(caption) == "Carried" || std::string_view(caption) == "Available")) {
                continue;
            }
            // The name is guarded against formulas first and then quoted as needed. The caption is
            // a fixed word and needs neither step.
            out += csvField(spreadsheetText(name)) + ',' + caption;
            for (const CellFigures& cell : months) {
                out += ',' + figure(cell).toText();
            }
            out += ',' + figure(year).toText() + "\r\n";
        }
    };
    bool anyCarries = false;
    for (const CategoryYear& row : figures.rows) {
        rowsOf(row.name, row.months, row.year, row.carry.has_value());
        anyCarries = anyCarries || row.carry.has_value();
    }
    // The totals come last and use the same row layout as the categories.
    rowsOf("Total", figures.totals, figures.total, anyCarries);
    return out;
}

} // namespace pursekin
