// SPDX-License-Identifier: MIT
#pragma once

#include "storage/RecordSet.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

class AppContext;

// The report files. Each page or document is built line by line as text (UTF-8 in memory) so that it can be
// checked exactly, and written as Windows-1252 with CR LF line ends to its fixed place beside the program. A
// writer returns false with a text naming the file and the reason when the file cannot be written.

/// Markup-escapes user text for the HTML reports (& < > " ').
std::string htmlEscape(std::string_view text);
/// Escapes text for an RTF document: \ { } get a backslash, characters beyond ASCII become \'hh of their
/// Windows-1252 byte (a character outside that code page becomes "?"). The result is 7-bit.
std::string rtfEscape(std::string_view utf8);

/// Monthly savings as a percent of income, newest month first, with a totals row.
std::vector<std::string> savingsReportLines(AppContext& app);
/// Writes the savings page to "\html\report.html".
bool BuildSavingsReport(AppContext& app, std::string& error);
/// The name its PDF is offered under: "Savings report 2004", or "Savings report 2003-2005" for the years the
/// report's months span; this year's when it has none.
std::string savingsReportName(AppContext& app);

/// The budget of app.ReportMonth / app.ReportYear (month 0: the whole year) per category; an empty month is first
/// created from the month before.
std::vector<std::string> allocationReportLines(AppContext& app);
/// Writes the allocation page to "\html\report.html".
bool BuildAllocationReport(AppContext& app, std::string& error);

/// The version page, exactly as the file holds it (its middle line has no line end of its own).
std::string versionPageText();
/// Writes the version page to "\HTML\Version.html".
bool WriteVersionPage(AppContext& app, std::string& error);

/// The printable report's record set (Category, Budgeted, Spent Amount, Remaining: all texts, amounts as "$"
/// followed by the "0.00" format) from a month-budget record set, walked from its first record in its own order.
RecordSet::Ptr BuildBudgetReportRecordSet(RecordSet& monthBudget);
/// The report data file's text: a line of field names, then a line per record, every name and value followed by
/// the field separator.
std::string reportDataText(RecordSet& rs);
/// Writes reportDataText to "\report.dat".
bool WriteReportData(AppContext& app, RecordSet& rs, std::string& error);

/// The rows of a report data file: up to ten texts each. The column count is that of the last line read, counting
/// also the texts beyond the tenth that were dropped.
struct ReportData
{
    static constexpr int MaxColumns = 10;
    std::vector<std::array<std::string, MaxColumns>> rows;
    int columnCount = 0;
};
/// Reads the data file's text (already UTF-8).
ReportData parseReportData(std::string_view text);
/// Reads "\report.dat"; a missing file reads as no rows.
bool LoadReportData(AppContext& app, ReportData& data, std::string& error);

/// The printable document: the title centred and bold over a bordered table 9000 twips wide in equal columns,
/// at most the first five texts of each row.
std::string printableRtf(std::string_view title, const ReportData& data);
/// Writes printableRtf to "\Report.rtf".
bool WritePrintableDocument(AppContext& app, std::string_view title, const ReportData& data, std::string& error);

} // namespace pursekin
