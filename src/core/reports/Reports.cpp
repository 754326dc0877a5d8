// SPDX-License-Identifier: MIT
#include "reports/Reports.h"

#include "budget/AppContext.h"
#include "budget/YearFigures.h"
#include "budget/cBudget.h"
#include "common/Calendar.h"
#include "common/Cp1252.h"
#include "reports/ReportCharts.h"
#include "storage/FileOps.h"
#include "storage/cTextTable.h"

#include <algorithm>
#include <cstdio>

namespace pursekin {

namespace {

// Builds the HTML savings and allocation reports, the version page, a report data file and a
// printable RTF table, and writes each through writeText, which converts UTF-8 to Windows-1252
// before calling writeFileAtomically. A report page is a vector of lines: pageStart opens the
// table, rows are appended while a RecordSet is walked from MoveFirst to Eof, pageEnd closes the
// table and adds the chart, and joinLines ends each line with CRLF. BuildBudgetReportRecordSet
// feeds reportDataText; LoadReportData reads such a file back through parseReportData, and
// printableRtf lays its rows out as RTF.
constexpr std::string_view Cell = " style='border-left:solid;border-right:solid;border-width:1px;'";
constexpr std::string_view Head = " style='border-left:solid;border-right:solid;border-bottom:solid;border-width:1px;'";
constexpr std::string_view CrLf = "\r\n";

std::string cell(std::string_view content)
{
    return "  <td" + std::string(Cell) + "><center>" + std::string(content) + "</center></td>";
}

// The percent cells carry a stray quote after the style; browsers ignore it and the pages have always had it.
std::string percentCell(std::string_view content)
{
    return "  <td" + std::string(Cell) + "'><center>" + std::string(content) + "</center></td>";
}

std::string headCell(std::string_view caption)
{
    return "  <td" + std::string(Head) + "><center>" + std::string(caption) + "</center></td>";
}

std::string red(std::string_view content)
{
    return "<font color=red>" + std::string(content) + "</font>";
}

std::string bold(std::string_view content)
{
    return "<b>" + std::string(content) + "</b>";
}

std::string padded(long long value, int width)
{
    char buf[32];
    // %0*lld pads to width with zeros: month 3 at width 2 gives "03"; a longer value is kept
    // whole.
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    return buf;
}

std::vector<std::string> pageStart(std::string_view heading, std::initializer_list<std::string_view> captions)
{
    std::vector<std::string> lines = {"<html>",
                                      "<body>",
                                      "<center>",
                                      "<font size=4><b>" + std::string(heading) + "</b></font><hr>",
                                      "<table cellspacing=0px style='border:solid;' width=75%>",
                                      "<tr>"};
    for (const std::string_view caption : captions) {
        lines.push_back(headCell(caption));
    }
    lines.emplace_back("</tr>");
    return lines;
}

/// Closes the table and, when there is a picture of it, puts the picture under it.
void pageEnd(std::vector<std::string>& lines, const std::vector<std::string>& chart = {})
{
    lines.emplace_back("</table>");
    if (!chart.empty()) {
        lines.emplace_back("<br>");
        lines.insert(lines.end(), chart.begin(), chart.end());
    }
    for (const char* line : {"</center>", "</body>", "</html>"}) {
        lines.emplace_back(line);
    }
}

/// Windows-1252 bytes of a UTF-8 text; a character the code page lacks becomes "?" rather than losing the file.
std::string toCp1252Lossy(std::string_view utf8)
{
    // The whole text is tried first; the per-character pass runs only when that fails.
    if (auto whole = utf8ToCp1252(utf8)) {
        return *whole;
    }
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        // n takes in the continuation bytes (10xxxxxx) after the lead byte, so each piece is one
        // whole UTF-8 character.
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        const auto one = utf8ToCp1252(utf8.substr(i, n));
        // Only a character the code page lacks turns into one "?"; its neighbours convert as
        // usual.
        out += one ? *one : std::string("?");
        i += n;
    }
    return out;
}

bool writeText(AppContext& app, std::string_view fixedPathText, std::string_view utf8, std::string& error)
{
    return writeFileAtomically(app.files, app.path(fixedPathText), toCp1252Lossy(utf8), error);
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        // Every line, the last one included, ends in CRLF.
        text += line;
        text += CrLf;
    }
    return text;
}

/// The whole twips of each equal column of a 9000-twip table; halves go to the even neighbour.
long long columnWidth(int columns)
{
    // columns must be positive, which printableRtf checks. Ties round to even: 7 columns give q
    // 1285 and r 5, and 2r > 7, so 1286; 16 columns give 562.5, and q 562 is even, so 562.
    const long long q = 9000 / columns;
    const long long r = 9000 % columns;
    if (2 * r > columns || (2 * r == columns && q % 2 == 1)) {
        return q + 1;
    }
    return q;
}

// The printed report puts the sign after the dollar sign ("$-12.50").
std::string printedAmount(MoneyTotal amount)
{
    // An amount beyond what Money holds prints OutOfRangeText in place of a figure.
    if (!amount.toMoney()) {
        return std::string(OutOfRangeText);
    }
    // Appended rather than "$" + text: GCC 12 at -O3 warns falsely (-Wrestrict, GCC bug 105329) when a
    // one-character literal is put in front of a temporary string.
    std::string text = "$";
    text += amount.format(2);
    return text;
}

} // namespace

std::string htmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Each of the five markup characters, both quotes included, becomes an entity, so the result
    // fits in text or in an attribute of either quote; every other byte, UTF-8 ones too, passes as
    // it is.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string rtfEscape(std::string_view utf8)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    // Converting first keeps the bytes in line with the \ansicpg1252 header that printableRtf
    // writes.
    for (const char c : toCp1252Lossy(utf8)) {
        const auto b = static_cast<unsigned char>(c);
        // Backslash and braces are RTF's control characters and are read literally only behind a
        // backslash.
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (b >= 0x80) {
            out += "\\'";
            out += Hex[b >> 4];
            out += Hex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> savingsReportLines(AppContext& app)
{
    std::vector<std::string> lines =
        pageStart("Monthly Savings as a Percent of Income", {"Month", "Spent", "Earned", "Savings", "Percent Saved"});
    RecordSet::Ptr status = app.gBudget->GetMonthlyStatus();
    // Sums kept exact in money rather than in floating point, so the totals row agrees with the rows above it, and
    // wide, so that no number of months can take them beyond what they can hold.
    MoneyTotal earnedTotal;
    MoneyTotal spentTotal;
    // A month with no income saved all of it; the percent is otherwise exact, from the ten-thousandths.
    const auto savedPercent = [](MoneyTotal savings, MoneyTotal earned) {
        return earned.isZero() ? formatPercent(1.0) : formatPercent(savings, earned);
    };
    // True when savings and income have opposite signs, so the saved share is below zero; zero on
    // either side, or a total beyond the money range, counts as not negative.
    const auto negativeRatio = [](MoneyTotal savings, MoneyTotal earned) {
        return !earned.isZero() && !savings.isZero() && savings.isNegative() != earned.isNegative() &&
               savings.known() && earned.known();
    };
    std::vector<SavingsChartMonth> chart;
    for (status->MoveFirst(); !status->Eof(); status->MoveNext()) {
        const MoneyTotal spent = totalField(*status, "Spent");
        const MoneyTotal earned = totalField(*status, "Earned");
        // Savings can be negative: earned $1000.00 and spent $1250.00 give -$250.00, whose amount
        // and percent cells are then red.
        const MoneyTotal savings = earned - spent;
        const bool negative = negativeRatio(savings, earned);
        lines.emplace_back("<tr>");
        // The month reads MM/YYYY, such as "03/2004", and the chart labels its bar with the same
        // text.
        const std::string month = padded(status->GetInt("Month"), 2) + "/" + padded(status->GetInt("Year"), 4);
        lines.push_back(cell(month));
        lines.push_back(cell(spent.formatDollars()));
        lines.push_back(cell(earned.formatDollars()));
        lines.push_back(cell(negative ? red(savings.formatDollars()) : savings.formatDollars()));
        const std::string percent = savedPercent(savings, earned);
        lines.push_back(percentCell(negative ? red(percent) : percent));
        // A month whose figures are beyond the money range has no bar to draw; its row says so.
        if (savings.known() && earned.known()) {
            // Both totals are in the same raw units, which cancel: savings of -250.00 over
            // earnings of 1000.00 give -0.25.
            const double fraction =
                earned.isZero() ? 1.0 : static_cast<double>(savings.raw()) / static_cast<double>(earned.raw());
            // A month with zero income is flagged, so the chart marks it rather than drawing its
            // 1.0 as a full bar.
            chart.push_back({month, fraction, percent, earned.isZero()});
        }
        lines.emplace_back("</tr>");
        // The totals add every month, including those left out of the chart.
        earnedTotal += earned;
        spentTotal += spent;
    }
    // The totals row applies the same sign test and percent rule to the summed figures, in bold.
    const MoneyTotal savingsTotal = earnedTotal - spentTotal;
    const bool negative = negativeRatio(savingsTotal, earnedTotal);
    const std::string percent = savedPercent(savingsTotal, earnedTotal);
    lines.emplace_back("<tr>");
    lines.push_back(cell(bold("Totals")));
    lines.push_back(cell(bold(spentTotal.formatDollars())));
    lines.push_back(cell(bold(earnedTotal.formatDollars())));
    lines.push_back(cell(negative ? red(bold(savingsTotal.formatDollars())) : bold(savingsTotal.formatDollars())));
    lines.push_back(percentCell(negative ? red(bold(percent)) : bold(percent)));
    lines.emplace_back("</tr>");
    std::reverse(chart.begin(), chart.end()); // the picture runs forward in time
    pageEnd(lines, savingsChartSvg(chart));
    return lines;
}

bool BuildSavingsReport(AppContext& app, std::string& error)
{
    // Both reports write the same page path, \html\report.html.
    return writeText(app, "\\html\\report.html", joinLines(savingsReportLines(app)), error);
}

std::string savingsReportName(AppContext& app)
{
    // Starts from the current year, so with no status records the name is "Savings report"
    // followed by this year.
    std::int64_t first = app.today().year();
    std::int64_t last = first;
    bool any = false;
    RecordSet::Ptr status = app.gBudget->GetMonthlyStatus();
    for (status->MoveFirst(); !status->Eof(); status->MoveNext()) {
        const std::int64_t year = status->GetInt("Year");
        // The first record sets both ends and later ones widen them: years 2004, 2003 and 2005
        // give "Savings report 2003-2005", and a single year gives no range.
        first = any ? std::min(first, year) : year;
        last = any ? std::max(last, year) : year;
        any = true;
    }
    std::string name = "Savings report " + std::to_string(first);
    if (last != first) {
        name += "-";
        name += std::to_string(last);
    }
    return name;
}

namespace {

/// "<p>Clothes carries over: $70.00 carried in, $170.00 available.</p>" per carrying category budgeted in the month.
std::vector<std::string> carryOverNotes(AppContext& app, int month, int year)
{
    std::vector<std::string> notes;
    // Month 0, the whole year, and any value outside 1..12 have no month column to read.
    if (month < 1 || month > 12) {
        return notes;
    }
    const CarryOverSettings carry = readCarryOver(app);
    // Without carry-over settings, the year's figures are not computed at all.
    if (carry.empty()) {
        return notes;
    }
    for (const CategoryYear& row : yearFigures(app, year, carry).rows) {
        const CellFigures& cell = row.months[static_cast<std::size_t>(month - 1)];
        // Months are counted from year 0 here, so March 2004 is 2004 * 12 + 3 - 1 = 24050; a note
        // needs the category to carry into that month and a budgeted cell in it.
        if (row.carry && row.carry->carriesIn(year * 12 + month - 1) && cell.budgeted) {
            notes.push_back("<p>" + htmlEscape(row.name) + " carries over: " + cell.carried.formatDollars() +
                            " carried in, " + cell.available().formatDollars() + " available.</p>");
        }
    }
    return notes;
}

} // namespace

std::vector<std::string> allocationReportLines(AppContext& app)
{
    // The heading's period comes from ReportMonth and ReportYear, the same pair that selects the
    // rows below.
    const std::string period = MonthName(app.ReportMonth) + " " + std::to_string(app.ReportYear);
    std::vector<std::string> lines = pageStart("Budget Allocation for " + period,
                                               {"Category", "Budgeted", "Spent", "Remaining", "Percent Remaining"});
    RecordSet::Ptr budget = app.gBudget->GetMonthBudget(app.ReportMonth, app.ReportYear, true);
    std::vector<AllocationChartLine> chart;
    for (budget->MoveFirst(); !budget->Eof(); budget->MoveNext()) {
        const MoneyTotal amount = totalField(*budget, "Amount");
        const MoneyTotal spent = totalField(*budget, "SpentAmt");
        const MoneyTotal remaining = totalField(*budget, "Remaining");
        // left is recomputed from the budgeted and spent totals for the percent cell, while the
        // Remaining cell shows the stored field.
        const MoneyTotal left = amount - spent;
        // Nothing budgeted, or overspent (the remaining share is below zero), shows 0.00%.
        const bool none = amount.isZero() || (!left.isZero() && left.isNegative() != amount.isNegative() &&
                                              left.known() && amount.known());
        lines.emplace_back("<tr>");
        lines.push_back(cell(htmlEscape(budget->GetText("CatDesc"))));
        lines.push_back(cell(amount.formatDollars()));
        lines.push_back(cell(spent.formatDollars()));
        // Only the Remaining cell is reddened in this report, when it is below zero.
        lines.push_back(cell(remaining.isNegative() ? red(remaining.formatDollars()) : remaining.formatDollars()));
        lines.push_back(cell(none ? formatPercent(0.0) : formatPercent(left, amount)));
        lines.emplace_back("</tr>");
        // Only rows whose budgeted and spent amounts fit in Money go into the chart; the table row
        // is written either way.
        if (const auto budgeted = amount.toMoney(), used = spent.toMoney(); budgeted && used) {
            chart.push_back({budget->GetText("CatDesc"), *budgeted, *used});
        }
    }
    pageEnd(lines, allocationChartSvg(chart));
    // The table stays as written; a category that carries over is told of under it.
    if (const std::vector<std::string> notes = carryOverNotes(app, app.ReportMonth, app.ReportYear); !notes.empty()) {
        // pageEnd put the "</table>" line before the chart, so the notes land between the table
        // and the picture.
        const auto tableEnd = std::find(lines.begin(), lines.end(), "</table>");
        lines.insert(tableEnd + 1, notes.begin(), notes.end());
    }
    return lines;
}

bool BuildAllocationReport(AppContext& app, std::string& error)
{
    return writeText(app, "\\html\\report.html", joinLines(allocationReportLines(app)), error);
}

std::string versionPageText()
{
    return "<HTML><BODY><center>\r\n<B><font size=5>Pursekin Personal Budget Software Version " +
           std::string(AppContext::AppVersion) + "</font></b><BR></BODY></HTML>\r\n";
}

bool WriteVersionPage(AppContext& app, std::string& error)
{
    // versionPageText already ends its lines in CRLF, so it is written without joinLines.
    return writeText(app, "\\HTML\\Version.html", versionPageText(), error);
}

RecordSet::Ptr BuildBudgetReportRecordSet(RecordSet& monthBudget)
{
    // No size limits: an amount of more than ten characters is shown whole rather than refused.
    auto report = RecordSet::create();
    for (const char* name : {"Category", "Budgeted", "Spent Amount", "Remaining"}) {
        report->AppendField(name, FieldType::Text);
    }
    report->Open();
    // An empty month still yields the opened record set with its four text fields and no rows.
    if (monthBudget.RecordCount() == 0) {
        return report;
    }
    // Each amount is stored as its printed text, such as "$-12.50", with OutOfRangeText for an
    // amount beyond Money.
    for (monthBudget.MoveFirst(); !monthBudget.Eof(); monthBudget.MoveNext()) {
        report->AddNew();
        report->Set("Category", Value(monthBudget.GetText("CatDesc")));
        report->Set("Budgeted", Value(printedAmount(totalField(monthBudget, "Amount"))));
        report->Set("Spent Amount", Value(printedAmount(totalField(monthBudget, "SpentAmt"))));
        report->Set("Remaining", Value(printedAmount(totalField(monthBudget, "Remaining"))));
    }
    return report;
}

std::string reportDataText(RecordSet& rs)
{
    std::string text;
    // The header names each field and, like every record line, puts FieldSep after each value and
    // then CRLF; parseReportData counts columns from those separators.
    for (int i = 0; i < rs.FieldCount(); ++i) {
        text += rs.Field(i).name;
        text += FieldSep;
    }
    text += CrLf;
    // With no records, the text is the header line alone.
    if (rs.RecordCount() == 0) {
        return text;
    }
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        for (int i = 0; i < rs.FieldCount(); ++i) {
            text += rs.Get(i).toText();
            text += FieldSep;
        }
        text += CrLf;
    }
    return text;
}

bool WriteReportData(AppContext& app, RecordSet& rs, std::string& error)
{
    return writeText(app, "\\report.dat", reportDataText(rs), error);
}

ReportData parseReportData(std::string_view text)
{
    ReportData data;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // next steps past the newline; a last line without one runs to the end of the text.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        start = next;

        // Every line, an empty one included, adds a row; text ending in a newline adds no extra
        // row, since the loop stops at the end.
        auto& row = data.rows.emplace_back();
        // Every piece but the last (the empty text after the final separator) is a column.
        int pieces = 0;
        std::size_t from = 0;
        // A line with four separators yields four columns; whatever follows the last separator is
        // not stored.
        for (std::size_t sep = line.find(FieldSep); sep != std::string_view::npos; sep = line.find(FieldSep, from)) {
            // Columns beyond MaxColumns are counted but not stored.
            if (pieces < ReportData::MaxColumns) {
                row[static_cast<std::size_t>(pieces)] = std::string(line.substr(from, sep - from));
            }
            ++pieces;
            from = sep + 1;
        }
        // columnCount ends as the last line's count, not the widest line's.
        data.columnCount = pieces;
    }
    return data;
}

bool LoadReportData(AppContext& app, ReportData& data, std::string& error)
{
    const auto path = app.path("\\Report.dat");
    // A missing file is not an error: data is emptied and the call succeeds.
    if (!app.files.exists(path)) {
        data = ReportData{};
        return true;
    }
    const auto bytes = app.files.readAll(path, error);
    if (!bytes) {
        return false;
    }
    // The file's Windows-1252 bytes are turned back into UTF-8 before they are split.
    data = parseReportData(cp1252ToUtf8(*bytes));
    return true;
}

std::string printableRtf(std::string_view title, const ReportData& data)
{
    const int columns = data.columnCount;
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 "
                      "Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n";
    // The title is centred in bold, and rtfEscape turns its non-ASCII characters into Windows-1252
    // escapes.
    rtf += "\\pard\\qc\\b " + rtfEscape(title) + "\\b0\\par";
    rtf += "\\viewkind4\\uc1\\trowd\\trgaph108\\trleft-108\\trqc\r\n";
    // A file without a single separator has no columns; there is then no table to divide.
    const long long width = columns > 0 ? columnWidth(columns) : 0;
    for (int j = 0; j < columns; ++j) {
        rtf += "\\clbrdrt\\clbrdrl\\clbrdrb\\clbrdrr\r\n";
        // Each \cellx is a column's right edge: four columns of 2250 end at 2250, 4500, 6750 and
        // 9000.
        rtf += "\\cellx" + std::to_string((j + 1) * width) + "\r\n";
    }
    rtf += "\\pard\\intbl\\f0\\fs24\r\n";
    // Every row, the header line included, becomes one table row.
    for (const auto& row : data.rows) {
        // At most five cells are written per row, whatever columnCount is.
        for (int j = 0; j < columns && j < 5; ++j) {
            rtf += rtfEscape(row[static_cast<std::size_t>(j)]) + "\\cell ";
        }
        rtf += "\\row\r\n";
    }
    rtf += "\\pard\\f1\\fs20\\par}";
    return rtf;
}

bool WritePrintableDocument(AppContext& app, std::string_view title, const ReportData& data, std::string& error)
{
    // The RTF goes through the same Windows-1252 conversion as the pages, and rtfEscape has
    // already made its text ASCII.
    return writeText(app, "\\Report.rtf", printableRtf(title, data) + std::string(CrLf), error);
}

} // namespace pursekin
