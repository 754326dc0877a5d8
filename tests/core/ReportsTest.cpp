// SPDX-License-Identifier: MIT
// The report files byte for byte over small fixture tables: the savings and allocation pages, the version page,
// the printable report's data file and RTF document, and the month selector's entries.
#include "reports/Reports.h"
#include "budget/AppContext.h"
#include "budget/cBudget.h"
#include "reports/MonthYearList.h"
#include "reports/ReportCharts.h"
#include "storage/cTextTable.h"
#include "support/AppFixture.h"
#include "support/XmlTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace pursekin;

namespace {

using Strings = std::vector<std::string>;

const std::string Cell = "  <td style='border-left:solid;border-right:solid;border-width:1px;'>";
const std::string Pct = "  <td style='border-left:solid;border-right:solid;border-width:1px;''>";
const std::string Head = "  <td style='border-left:solid;border-right:solid;border-bottom:solid;border-width:1px;'>";

std::string joined(const Strings& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

/// The lines of the page's picture, from "<svg" to "</svg>"; none when it has none.
Strings svgLines(const Strings& page)
{
    const auto start =
        std::find_if(page.begin(), page.end(), [](const std::string& l) { return l.starts_with("<svg"); });
    const auto end = std::find(start, page.end(), "</svg>");
    return end == page.end() ? Strings{} : Strings(start, end + 1);
}

std::string bars(std::string text)
{
    for (char& c : text) {
        if (c == FieldSep) {
            c = '|';
        }
    }
    return text;
}

class Reports : public pursekin::test::AppFixture
{
protected:
    Reports() { std::filesystem::create_directories(dir / "html"); }

    /// The rows of a page: everything between the heading row and the end of the table.
    static Strings bodyRows(const Strings& page)
    {
        return Strings(page.begin() + 12, std::find(page.begin(), page.end(), "</table>"));
    }
};

TEST_F(Reports, SavingsPageOfAnEmptyBudgetHasHeadingsAndZeroTotals)
{
    const Strings expected = {
        "<html>",
        "<body>",
        "<center>",
        "<font size=4><b>Monthly Savings as a Percent of Income</b></font><hr>",
        "<table cellspacing=0px style='border:solid;' width=75%>",
        "<tr>",
        Head + "<center>Month</center></td>",
        Head + "<center>Spent</center></td>",
        Head + "<center>Earned</center></td>",
        Head + "<center>Savings</center></td>",
        Head + "<center>Percent Saved</center></td>",
        "</tr>",
        "<tr>",
        Cell + "<center><b>Totals</b></center></td>",
        Cell + "<center><b>$0.00</b></center></td>",
        Cell + "<center><b>$0.00</b></center></td>",
        Cell + "<center><b>$0.00</b></center></td>",
        Pct + "<center><b>100.00%</b></center></td>",
        "</tr>",
        "</table>",
        "</center>",
        "</body>",
        "</html>",
    };
    AppContext& a = start();
    // An empty budget still gets the totals row. With nothing earned, the percent saved reads
    // 100.00%, as it does for months without income in the next test.
    EXPECT_EQ(savingsReportLines(a), expected);
    std::string error;
    ASSERT_TRUE(BuildSavingsReport(a, error)) << error;
    // The written file holds exactly the checked lines, each ending in CR LF, so the in-memory
    // page and the file writer cannot drift apart.
    EXPECT_EQ(dir.readBytes("html/report.html"), joined(expected));
}

TEST_F(Reports, SavingsRowsRunNewestFirstWithRedOnlyForOverspentIncome)
{
    table("category.txt", {"1|Food"});
    // April (after today, 15 March 2004) has no activity and is left out; May has spending and is listed.
    table("budget.txt", {"1|1|2004|1|100", "2|2|2004|1|100", "3|3|2004|1|100", "4|4|2004|1|100", "5|5|2004|1|100"});
    // Expense rows read as id, month/day/year, category, text and amount, so 1/5/2004 is a January
    // expense. The budget rows above read as id, month, year, category and amount.
    table("expense.txt", {"1|1/5/2004|1|a|50", "2|2/5/2004|1|b|40", "3|3/5/2004|1|c|125", "4|5/5/2004|1|d|10"});
    // Only January (200) and March (100) earn anything; February and May earn nothing.
    table("income.txt", {"1|1/2/2004|Pay|200", "2|3/2/2004|Pay|100"});
    // Rows run newest first. January spends 50 of 200 earned, saving 150, which is 75%. March
    // spends 125 of 100, saving -25, which is -25%, and both show in red. February and May earn
    // nothing, so their negative savings stay black at 100%. Totals are 225 spent, 300 earned and
    // 75 saved, which is 75/300 = 25%.
    const Strings expected = {
        "<tr>",
        Cell + "<center>05/2004</center></td>",
        Cell + "<center>$10.00</center></td>",
        Cell + "<center>$0.00</center></td>",
        Cell + "<center>-$10.00</center></td>",
        Pct + "<center>100.00%</center></td>",
        "</tr>",
        "<tr>",
        Cell + "<center>03/2004</center></td>",
        Cell + "<center>$125.00</center></td>",
        Cell + "<center>$100.00</center></td>",
        Cell + "<center><font color=red>-$25.00</font></center></td>",
        Pct + "<center><font color=red>-25.00%</font></center></td>",
        "</tr>",
        "<tr>",
        Cell + "<center>02/2004</center></td>",
        Cell + "<center>$40.00</center></td>",
        Cell + "<center>$0.00</center></td>",
        Cell + "<center>-$40.00</center></td>",
        Pct + "<center>100.00%</center></td>",
        "</tr>",
        "<tr>",
        Cell + "<center>01/2004</center></td>",
        Cell + "<center>$50.00</center></td>",
        Cell + "<center>$200.00</center></td>",
        Cell + "<center>$150.00</center></td>",
        Pct + "<center>75.00%</center></td>",
        "</tr>",
        "<tr>",
        Cell + "<center><b>Totals</b></center></td>",
        Cell + "<center><b>$225.00</b></center></td>",
        Cell + "<center><b>$300.00</b></center></td>",
        Cell + "<center><b>$75.00</b></center></td>",
        Pct + "<center><b>25.00%</b></center></td>",
        "</tr>",
    };
    // bodyRows runs up to "</table>", so the totals row is compared as well.
    EXPECT_EQ(bodyRows(savingsReportLines(start())), expected);
}

TEST_F(Reports, SavingsTotalsTurnRedWhenAllListedMonthsOverspend)
{
    table("category.txt", {"1|Food"});
    table("budget.txt", {"1|3|2004|1|100"});
    table("expense.txt", {"1|3/5/2004|1|c|150"});
    table("income.txt", {"1|3/2/2004|Pay|100"});
    // Only March is listed, spending 150 of 100 earned, so its row and the totals both come to
    // -$50.00 and -50.00%.
    const Strings rows = bodyRows(savingsReportLines(start()));
    // Two rows of seven lines each: March's row, then the totals.
    ASSERT_EQ(rows.size(), 14u);
    // In the totals row the red font tag wraps the bold tag. Counting from the row's "<tr>" at
    // index 7, index 11 is the Savings cell and 12 the Percent Saved cell.
    EXPECT_EQ(rows[11], Cell + "<center><font color=red><b>-$50.00</b></font></center></td>");
    EXPECT_EQ(rows[12], Pct + "<center><font color=red><b>-50.00%</b></font></center></td>");
}

TEST_F(Reports, AllocationPageOfAMonth)
{
    // Names holding &, <, > and ' check the HTML escaping of the category cell.
    table("category.txt", {"1|Rent", "2|Food & <Drink>", "3|Gifts", "4|Savings 'Jar'"});
    // All four categories are budgeted for March 2004, Gifts with 0.
    table("budget.txt", {"1|3|2004|1|800", "2|3|2004|2|50", "3|3|2004|3|0", "4|3|2004|4|100"});
    table("expense.txt", {"1|3/5/2004|2|Market|62", "2|3/6/2004|3|Card|15"});
    AppContext& a = start();
    // These two fields choose the period the allocation page covers.
    a.ReportMonth = 3;
    a.ReportYear = 2004;
    const Strings page = allocationReportLines(a);
    // Index 3 is the title line, after html, body and center.
    EXPECT_EQ(page[3], "<font size=4><b>Budget Allocation for March 2004</b></font><hr>");
    EXPECT_EQ(Strings(page.begin() + 6, page.begin() + 11),
              (Strings{Head + "<center>Category</center></td>", Head + "<center>Budgeted</center></td>",
                       Head + "<center>Spent</center></td>", Head + "<center>Remaining</center></td>",
                       Head + "<center>Percent Remaining</center></td>"}));
    // Rows come in category name order. Remaining is budgeted minus spent, in red when negative.
    // Food's 50 - 62 = -12 and Gifts' 0 - 15 = -15 both show 0.00% remaining, while Rent's 800 - 0
    // = 800 shows 100.00%. Here the percent column uses Cell, not Pct.
    const Strings expected = {
        "<tr>",
        Cell + "<center>Food &amp; &lt;Drink&gt;</center></td>",
        Cell + "<center>$50.00</center></td>",
        Cell + "<center>$62.00</center></td>",
        Cell + "<center><font color=red>-$12.00</font></center></td>",
        Cell + "<center>0.00%</center></td>",
        "</tr>",
        "<tr>",
        Cell + "<center>Gifts</center></td>",
        Cell + "<center>$0.00</center></td>",
        Cell + "<center>$15.00</center></td>",
        Cell + "<center><font color=red>-$15.00</font></center></td>",
        Cell + "<center>0.00%</center></td>",
        "</tr>",
        "<tr>",
        Cell + "<center>Rent</center></td>",
        Cell + "<center>$800.00</center></td>",
        Cell + "<center>$0.00</center></td>",
        Cell + "<center>$800.00</center></td>",
        Cell + "<center>100.00%</center></td>",
        "</tr>",
        "<tr>",
        Cell + "<center>Savings &#39;Jar&#39;</center></td>",
        Cell + "<center>$100.00</center></td>",
        Cell + "<center>$0.00</center></td>",
        Cell + "<center>$100.00</center></td>",
        Cell + "<center>100.00%</center></td>",
        "</tr>",
    };
    EXPECT_EQ(bodyRows(page), expected);
    // The table closes, its picture follows, and the page ends.
    const auto tableEnd = std::find(page.begin(), page.end(), "</table>");
    // After "</table>" come "<br>", the picture's lines and three closing lines, so the tail is
    // five lines longer than the picture.
    ASSERT_EQ(page.end() - tableEnd, 5 + static_cast<long>(svgLines(page).size()));
    EXPECT_EQ(tableEnd[1], "<br>");
    EXPECT_EQ(Strings(page.end() - 4, page.end()), (Strings{"</svg>", "</center>", "</body>", "</html>"}));

    std::string error;
    ASSERT_TRUE(BuildAllocationReport(a, error)) << error;
    // The built file is the page joined with CR LF.
    EXPECT_EQ(dir.readBytes("html/report.html"), joined(page));
}

TEST_F(Reports, AllocationOfAWholeYearSumsPerCategoryUnderATwoBlankHeading)
{
    table("category.txt", {"1|Rent"});
    table("budget.txt", {"1|1|2005|1|100", "2|2|2005|1|100", "3|3|2005|1|100"});
    table("expense.txt", {"1|2/5/2005|1|x|75"});
    AppContext& a = start();
    // Month 0 asks for the whole year.
    a.ReportMonth = 0;
    a.ReportYear = 2005;
    const Strings page = allocationReportLines(a);
    // With month 0 the month name is empty, which leaves two blanks between "for" and the year.
    EXPECT_EQ(page[3], "<font size=4><b>Budget Allocation for  2005</b></font><hr>");
    // Rent's three monthly budgets of 100 add up to 300. With 75 spent, 225 remains, which is
    // 75.00% of 300.
    EXPECT_EQ(bodyRows(page),
              (Strings{"<tr>", Cell + "<center>Rent</center></td>", Cell + "<center>$300.00</center></td>",
                       Cell + "<center>$75.00</center></td>", Cell + "<center>$225.00</center></td>",
                       Cell + "<center>75.00%</center></td>", "</tr>"}));
}

TEST_F(Reports, AllocationOfAnEmptyMonthWithNothingToCopyHasTheHeadingRowOnly)
{
    table("category.txt", {"1|Rent"});
    // The only budget row is January's, so March 2004 has nothing to list.
    table("budget.txt", {"1|1|2004|1|100"});
    AppContext& a = start();
    a.ReportMonth = 3;
    a.ReportYear = 2004;
    const Strings page = allocationReportLines(a);
    // Without rows, the page also leaves out the "<br>" and the picture, so "</table>" is followed
    // directly by the closing lines.
    EXPECT_TRUE(bodyRows(page).empty());
    EXPECT_EQ(Strings(page.end() - 4, page.end()), (Strings{"</table>", "</center>", "</body>", "</html>"}))
        << "nothing to draw: no picture";
}

/// The page's picture parsed back by an XML reader; a test failure when it is missing or not well-formed.
std::unique_ptr<test::XmlElement> parsedChart(const Strings& page)
{
    // Each picture line gets a "\n" so the XML reader sees the lines as the page holds them.
    std::string svg;
    for (const std::string& line : svgLines(page)) {
        svg += line + "\n";
    }
    std::string error;
    auto root = test::parseXml(svg, error);
    // EXPECT rather than ASSERT lets the helper still return. On failure it returns null, which
    // the callers stop on with ASSERT_TRUE.
    EXPECT_TRUE(root) << error << "\n" << svg;
    if (root) {
        EXPECT_EQ(root->name, "svg");
        EXPECT_EQ(root->attr("aria-hidden"), "true") << "screen readers read the table, not its picture";
    }
    return root;
}

/// The drawn length of a bar per unit of its value must be one and the same for every bar.
void expectProportional(const std::vector<std::pair<double, double>>& lengthAndValue)
{
    // The scale comes from the first bar with a non-zero value. Any zero-valued bar must then
    // measure within 0.02 of nothing.
    double scale = 0;
    for (const auto& [length, value] : lengthAndValue) {
        if (value != 0 && scale == 0) {
            scale = length / std::abs(value);
        }
    }
    // If every value is zero, scale stays 0 and this fails. An ASSERT in a void helper ends only
    // the helper.
    ASSERT_GT(scale, 0);
    for (const auto& [length, value] : lengthAndValue) {
        EXPECT_NEAR(length, std::abs(value) * scale, 0.02) << "bar of " << value;
    }
}

TEST_F(Reports, SavingsPictureHasABarPerMonthOldestFirstWithLossesInRed)
{
    table("category.txt", {"1|Food"});
    // Budgets exist for January, February, March and May 2004; April has none.
    table("budget.txt", {"1|1|2004|1|100", "2|2|2004|1|100", "3|3|2004|1|100", "4|5|2004|1|100"});
    table("expense.txt", {"1|1/5/2004|1|a|50", "2|3/5/2004|1|c|125", "3|5/5/2004|1|d|10"});
    // January earns 200 and spends 50, for 75%. February earns 50 and spends nothing, for 100%.
    // March earns 100 and spends 125, for -25%. May spends 10 and earns nothing.
    table("income.txt", {"1|1/2/2004|Pay|200", "2|2/2/2004|Pay|50", "3|3/2/2004|Pay|100"});
    const Strings page = savingsReportLines(start());
    const auto svg = parsedChart(page);
    ASSERT_TRUE(svg);
    struct Expected
    {
        std::string title;
        double percent;
    };
    // The table's rows and percent texts, newest first there, oldest first here. May spent without any income: the
    // table's 100% would be the tallest bar, so the picture marks the month instead of drawing one.
    const std::vector<Expected> expected = {
        {"01/2004: 75.00%", 75}, {"02/2004: 100.00%", 100}, {"03/2004: -25.00%", -25}};
    // Exactly three bars, because May, having no income, gets none.
    const auto rects = svg->all("rect");
    ASSERT_EQ(rects.size(), expected.size());
    // The zero line is the line drawn in #333333. Its y1 is where rising bars end and hanging bars
    // start; if there are several, the last one found wins.
    double zero = 0;
    for (const auto* l : svg->all("line")) {
        if (l->attr("stroke") == "#333333") {
            zero = l->number("y1");
        }
    }
    std::vector<std::pair<double, double>> lengths;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const auto& r = *rects[i];
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(r.childText("title"), expected[i].title);
        const bool negative = expected[i].percent < 0;
        EXPECT_EQ(r.attr("class"), negative ? "bar negative" : "bar");
        EXPECT_EQ(r.attr("fill") == ChartRed, negative);
        // Gains stand on the zero line, losses hang from it.
        EXPECT_NEAR(negative ? r.number("y") : r.number("y") + r.number("height"), zero, 0.02);
        if (i > 0) {
            // Bars advance left to right, oldest month first.
            EXPECT_GT(r.number("x"), rects[i - 1]->number("x"));
        }
        // Each bar's height is paired with its percent, so one scale can be checked across all
        // bars.
        lengths.emplace_back(r.number("height"), expected[i].percent);
    }
    expectProportional(lengths);
    std::vector<std::string> labels;
    for (const auto* t : svg->all("text")) {
        labels.push_back(t->text);
    }
    // Every listed month is named, May included, alongside the "100%" and "no income" texts.
    for (const char* month : {"01/2004", "02/2004", "03/2004", "05/2004", "100%", "no income"}) {
        EXPECT_NE(std::find(labels.begin(), labels.end(), month), labels.end()) << month;
    }
    // Each name whole inside the picture: "05/2004" is about 50 pixels wide at the chart's 12 pixels.
    for (const auto* t : svg->all("text")) {
        // Centred texts are checked so that half of a 50-pixel name fits on each side within the
        // picture's width.
        if (t->attr("text-anchor") == "middle") {
            EXPECT_LE(t->number("x") + 25, 720) << t->text; // the picture is 720 wide
            EXPECT_GE(t->number("x") - 25, 0) << t->text;
        }
    }
}

TEST_F(Reports, SavingsPdfIsNamedForTheYearsItsMonthsSpan)
{
    const struct
    {
        std::vector<std::string> budget;
        std::string name;
    } cases[] = {
        {{"1|12|2002|1|100", "2|3|2004|1|100", "3|1|2003|1|100"}, "Savings report 2002-2004"},
        {{"1|1|2004|1|100", "2|11|2004|1|100"}, "Savings report 2004"},
        {{}, "Savings report 2004"}, // none: the year of today, 15 March 2004
    };
    // Each case rewrites the tables and calls start() again, so the name comes from that case's
    // rows alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table("category.txt", {"1|Food"});
        std::string bytes;
        // Each '|' becomes the field separator and each row ends in CR LF. The empty case writes
        // an empty budget file.
        for (std::string line : c.budget) {
            std::replace(line.begin(), line.end(), '|', FieldSep);
            bytes += line + "\r\n";
        }
        dir.writeBytes("DataFiles/budget.txt", bytes);
        // Budget years 2002 to 2004 name a range; budgets all within 2004 name that year alone.
        EXPECT_EQ(savingsReportName(start()), c.name);
    }
}

TEST_F(Reports, AllocationPictureHasBudgetedAndSpentBarsPerCategoryWithOverspendingInRed)
{
    table("category.txt", {"1|Rent", "2|Food & <Drink>", "3|Gifts"});
    table("budget.txt", {"1|3|2004|1|800", "2|3|2004|2|50", "3|3|2004|3|0"});
    // Rent spends 400 of 800, Food spends 62 of 50, and Gifts spends nothing of 0.
    table("expense.txt", {"1|3/5/2004|2|Market|62", "2|3/6/2004|1|Landlord|400"});
    AppContext& a = start();
    a.ReportMonth = 3;
    a.ReportYear = 2004;
    const auto svg = parsedChart(allocationReportLines(a));
    ASSERT_TRUE(svg);
    struct Expected
    {
        std::string cls;
        std::string title;
        double amount;
    };
    // Each category gets two bars in name order, budgeted then spent. Spending above the budget
    // gets "bar spent over". Gifts' two zero bars are still present and must measure no width.
    const std::vector<Expected> expected = {{"bar budgeted", "Food & <Drink>: budgeted $50.00", 50},
                                            {"bar spent over", "Food & <Drink>: spent $62.00", 62},
                                            {"bar budgeted", "Gifts: budgeted $0.00", 0},
                                            {"bar spent", "Gifts: spent $0.00", 0},
                                            {"bar budgeted", "Rent: budgeted $800.00", 800},
                                            {"bar spent", "Rent: spent $400.00", 400}};
    std::vector<const test::XmlElement*> bars;
    // Only rects whose class starts with "bar" are compared, so any other rectangle in the picture
    // is skipped.
    for (const auto* r : svg->all("rect")) {
        if (r->attr("class").starts_with("bar")) {
            bars.push_back(r);
        }
    }
    ASSERT_EQ(bars.size(), expected.size());
    std::vector<std::pair<double, double>> lengths;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(bars[i]->attr("class"), expected[i].cls);
        EXPECT_EQ(bars[i]->childText("title"), expected[i].title) << "escaped on the page, read back whole";
        // Red fill goes with the over class alone.
        EXPECT_EQ(bars[i]->attr("fill") == ChartRed, expected[i].cls == "bar spent over");
        // Here the width carries each amount, so the bars run across.
        lengths.emplace_back(bars[i]->number("width"), expected[i].amount);
    }
    expectProportional(lengths);
    std::vector<std::string> texts;
    for (const auto* t : svg->all("text")) {
        texts.push_back(t->text);
    }
    // Category names come back unescaped from the XML reader, and some amounts are also written as
    // text.
    for (const char* shown : {"Food & <Drink>", "Gifts", "Rent", "$62.00", "$800.00"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    }
}

TEST(ReportCharts, ThirtyYearsOfMonthsDrawEveryBarButOnlyAsManyNamesAsFit)
{
    std::vector<SavingsChartMonth> months;
    for (int i = 0; i < 360; ++i) {
        // As i % 7 runs from 0 to 6, the values cycle through -0.2, -0.1, 0, 0.1, 0.2, 0.3 and
        // 0.4; i = 2 gives a zero bar.
        const double f = (i % 7 - 2) / 10.0;
        // Each name is the month's index as text, so every bar has its own name.
        months.push_back({std::to_string(i), f, formatPercent(f)});
    }
    std::string svg;
    for (const std::string& line : savingsChartSvg(months)) {
        svg += line + "\n";
    }
    std::string error;
    const auto root = test::parseXml(svg, error);
    ASSERT_TRUE(root) << error;
    // Every one of the 360 months gets a bar, however narrow.
    EXPECT_EQ(root->all("rect").size(), 360u);
    std::vector<double> nameX;
    for (const auto* t : root->all("text")) {
        // Month names are the centred texts without font-weight; bold centred texts are left out.
        if (t->attr("text-anchor") == "middle" && t->attr("font-weight").empty()) {
            nameX.push_back(t->number("x"));
        }
    }
    // Between five and fifteen names are kept, each at least 56 pixels from the one before, so
    // most of the 360 are dropped.
    ASSERT_GE(nameX.size(), 5u);
    EXPECT_LE(nameX.size(), 15u);
    for (std::size_t i = 1; i < nameX.size(); ++i) {
        EXPECT_GE(nameX[i] - nameX[i - 1], 56) << "names far enough apart not to overlap";
    }
    // Without data neither chart draws anything.
    EXPECT_TRUE(allocationChartSvg({}).empty());
    EXPECT_TRUE(savingsChartSvg({}).empty());
}

TEST_F(Reports, ReportThatCannotBeWrittenSaysWhichFile)
{
    // Removing html makes writing html/report.html fail.
    std::filesystem::remove_all(dir / "html");
    AppContext& a = start();
    std::string error;
    EXPECT_FALSE(BuildSavingsReport(a, error));
    // The error text must name the file that could not be written.
    EXPECT_NE(error.find("report.html"), std::string::npos) << error;
}

TEST_F(Reports, VersionPageIsRewrittenOnEveryRun)
{
    // Older, longer content shows that the page replaces the whole file and leaves none of the old
    // bytes at the end.
    dir.writeBytes("html/Version.html", "something else entirely, and longer than the page");
    std::string error;
    ASSERT_TRUE(WriteVersionPage(start(), error)) << error;
    EXPECT_EQ(dir.readBytes("html/Version.html"),
              "<HTML><BODY><center>\r\n<B><font size=5>Pursekin Personal Budget Software Version 1.2</font></b>"
              "<BR></BODY></HTML>\r\n");
}

TEST_F(Reports, PrintableReportOfThreeLinesGivesFourDataLinesAndAFourByFourTable)
{
    // The byte E9 in "Caf\xe9" must reach the RTF as \'e9, and braces must be escaped there.
    table("category.txt", {"1|Rent", "2|Food {daily}", "3|Caf\xe9"});
    table("budget.txt", {"1|3|2004|1|800", "2|3|2004|2|50", "3|3|2004|3|10"});
    // The amount 62.5 checks two-decimal money.
    table("expense.txt", {"1|3/5/2004|2|Market|62.5"});
    AppContext& a = start();
    auto budget = a.gBudget->GetMonthBudget(3, 2004, false);
    auto report = BuildBudgetReportRecordSet(*budget);
    std::string error;
    ASSERT_TRUE(WriteReportData(a, *report, error)) << error;
    // Every line ends with a separator before CR LF. In this file a negative amount is written
    // "$-12.50", unlike "-$12.00" on the HTML pages.
    EXPECT_EQ(bars(dir.readBytes("report.dat")), "Category|Budgeted|Spent Amount|Remaining|\r\n"
                                                 "Caf\xe9|$10.00|$0.00|$10.00|\r\n"
                                                 "Food {daily}|$50.00|$62.50|$-12.50|\r\n"
                                                 "Rent|$800.00|$0.00|$800.00|\r\n");

    // The document is made from report.dat read back, so the round trip through the data file is
    // what gets checked.
    ReportData data;
    ASSERT_TRUE(LoadReportData(a, data, error)) << error;
    ASSERT_TRUE(WritePrintableDocument(a, "Budget for March 2004", data, error)) << error;
    // Four columns split 9000 twips into 2250 each. É becomes \'e9, braces become \{ and \}, and
    // every row ends with "\cell \row".
    EXPECT_EQ(dir.readBytes("Report.rtf"),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New "
              "Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
              "\\pard\\qc\\b Budget for March 2004\\b0\\par\\viewkind4\\uc1\\trowd\\trgaph108\\trleft-108\\trqc\r\n"
              "\\clbrdrt\\clbrdrl\\clbrdrb\\clbrdrr\r\n\\cellx2250\r\n"
              "\\clbrdrt\\clbrdrl\\clbrdrb\\clbrdrr\r\n\\cellx4500\r\n"
              "\\clbrdrt\\clbrdrl\\clbrdrb\\clbrdrr\r\n\\cellx6750\r\n"
              "\\clbrdrt\\clbrdrl\\clbrdrb\\clbrdrr\r\n\\cellx9000\r\n"
              "\\pard\\intbl\\f0\\fs24\r\n"
              "Category\\cell Budgeted\\cell Spent Amount\\cell Remaining\\cell \\row\r\n"
              "Caf\\'e9\\cell $10.00\\cell $0.00\\cell $10.00\\cell \\row\r\n"
              "Food \\{daily\\}\\cell $50.00\\cell $62.50\\cell $-12.50\\cell \\row\r\n"
              "Rent\\cell $800.00\\cell $0.00\\cell $800.00\\cell \\row\r\n"
              "\\pard\\f1\\fs20\\par}\r\n");
}

TEST_F(Reports, PrintableReportOfAnEmptyMonthIsTheHeadingRowOnly)
{
    // The fixture has no tables, so March 2004 has no budget rows.
    auto budget = start().gBudget->GetMonthBudget(3, 2004, false);
    // reportDataText gives the data file's text without writing it.
    EXPECT_EQ(bars(reportDataText(*BuildBudgetReportRecordSet(*budget))),
              "Category|Budgeted|Spent Amount|Remaining|\r\n");
}

std::string cellEnds(int columns)
{
    // Only the column count is set; no rows are needed to get the cell boundaries.
    ReportData data;
    data.columnCount = columns;
    const std::string rtf = printableRtf("t", data);
    std::string ends;
    // Each "\cellx" is followed by its boundary up to the CR; the 6 skips the six characters of
    // "\cellx".
    for (std::size_t at = rtf.find("\\cellx"); at != std::string::npos; at = rtf.find("\\cellx", at + 1)) {
        if (!ends.empty()) {
            ends += ' ';
        }
        ends += rtf.substr(at + 6, rtf.find('\r', at) - at - 6);
    }
    return ends;
}

TEST(PrintableDocument, ColumnsSplitNineThousandTwipsWithHalvesToEven)
{
    // 9000 / 3 is exactly 3000.
    EXPECT_EQ(cellEnds(3), "3000 6000 9000");
    // 9000 / 7 = 1285.71 rounds to 1286, and each boundary is a multiple of it, so the last lands
    // at 9002, past 9000.
    EXPECT_EQ(cellEnds(7), "1286 2572 3858 5144 6430 7716 9002");
    EXPECT_EQ(cellEnds(48).substr(0, 8), "188 376 ") << "187.5 goes up to the even 188";
    EXPECT_EQ(cellEnds(80).substr(0, 8), "112 224 ") << "112.5 goes down to the even 112";
    EXPECT_EQ(cellEnds(0), "") << "no separator in the file: no table, and no division by zero";
}

TEST(PrintableDocument, LongLinesKeepTenTextsAndTheDocumentShowsFive)
{
    std::string line;
    // Twelve texts, v1 to v12, each followed by the field separator.
    for (int i = 1; i <= 12; ++i) {
        line += 'v';
        line += std::to_string(i);
        line += FieldSep;
    }
    // The first line holds the two texts "a" and "b"; the second holds the twelve texts.
    const ReportData data = parseReportData("a\x01"
                                            "b\x01\r\n" +
                                            line + "\r\n");
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(data.columnCount, 12) << "the last line counts the dropped texts too";
    // rows[1][9] is the tenth and last text kept, so v11 and v12 are dropped.
    EXPECT_EQ(data.rows[1][9], "v10");
    const std::string rtf = printableRtf("t", data);
    // The short row is padded with empty cells up to five.
    EXPECT_NE(rtf.find("a\\cell b\\cell \\cell \\cell \\cell \\row"), std::string::npos);
    // The long row shows only its first five texts.
    EXPECT_NE(rtf.find("v1\\cell v2\\cell v3\\cell v4\\cell v5\\cell \\row"), std::string::npos);
}

TEST(Escaping, UserTextCannotBreakThePageOrTheDocument)
{
    // Each of &, <, >, " and ' becomes an entity.
    EXPECT_EQ(htmlEscape("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&#39;");
    // Backslash and both braces each get a backslash in front.
    EXPECT_EQ(rtfEscape("C:\\{x}"), "C:\\\\\\{x\\}");
    EXPECT_EQ(rtfEscape("Caf\xc3\xa9 \xe2\x82\xac"), "Caf\\'e9 \\'80") << "UTF-8 é and € under code page 1252";
    EXPECT_EQ(rtfEscape("\xe4\xb8\xad"), "?") << "a character the code page lacks";
    // The control byte \x01 and the tab each become a blank.
    EXPECT_EQ(svgEscape("a\x01<b>&'c\t"), "a &lt;b&gt;&amp;&#39;c ") << "XML carries no control characters";
}

TEST_F(Reports, MonthSelectorListsYearsThenMonthsAndSelectsTheMonthAskedFor)
{
    table("category.txt", {"1|Rent"});
    // Budget months are November 2005 and, twice, February 2003.
    table("budget.txt", {"1|11|2005|1|1", "2|2|2003|1|1", "3|2|2003|1|2"});
    cBudget& budget = *start().gBudget;
    const MonthYearList list = monthYearEntries(budget, 3, 2004);
    // An Overall entry comes first for each year from 2003 to 2005, then one entry per month. The
    // two February 2003 rows give a single entry.
    EXPECT_EQ(list.entries, (Strings{"2003 Overall", "2004 Overall", "2005 Overall", "2003 February", "2004 March",
                                     "2005 November"}));
    // Counting from zero, index 4 is "2004 March", the month asked for.
    EXPECT_EQ(list.selected, 4);
    // June 2004 is not among the entries, so nothing is selected.
    EXPECT_EQ(monthYearEntries(budget, 6, 2004).selected, -1);
}

TEST(MonthYearEntry, ReadsEntriesAndRefusesOtherText)
{
    struct Case
    {
        const char* text;
        int month; // -1: refused
        int year;
    };
    // Only "<year> Overall" and "<year> <full month name>" are read, with Overall standing for
    // month 0. Abbreviations, a reversed order, a bare year and non-digit years are refused.
    const Case cases[] = {
        {"2004 Overall", 0, 2004}, {"2004 January", 1, 2004}, {"2005 December", 12, 2005}, {"[SELECT]", -1, 0},
        {"2004", -1, 0},           {"2004 Jan", -1, 0},       {"January 2004", -1, 0},     {"", -1, 0},
        {"20x4 March", -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto period = parseMonthYearEntry(c.text);
        ASSERT_EQ(period.has_value(), c.month >= 0);
        if (period) {
            EXPECT_EQ(period->month, c.month);
            EXPECT_EQ(period->year, c.year);
        }
    }
}

} // namespace
