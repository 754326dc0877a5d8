// SPDX-License-Identifier: MIT
#include "reports/ReportCharts.h"

#include "reports/ChartScale.h"
#include "reports/Reports.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pursekin {

namespace {

// Draws the report pictures as lists of SVG lines. savingsChartSvg and allocationChartSvg each
// find the range of their figures, fit a ChartScale to it and map values to positions through a
// local lambda. They then emit the gridlines with their labels and the bars, draw the zero axis
// last so it paints over the bar ends, and close with </svg>. The helpers in the anonymous
// namespace each build one element, writing every coordinate through num and every shown text
// through svgEscape, in a 720-unit-wide viewBox.
constexpr double Width = 720;
constexpr std::string_view Ink = "#333333";
constexpr std::string_view GridInk = "#d8d8d8";
constexpr std::string_view SavedFill = "#2e7d32";
constexpr std::string_view BudgetedFill = "#90a4ae";
constexpr std::string_view SpentFill = "#1e88e5";

/// A number in the C locale with at most `decimals` places (std::to_chars never reads the locale, which the Qt
/// program sets from the user's environment).
std::string num(double value, int decimals = 2)
{
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // If to_chars fails, the text is empty rather than holding part of the buffer.
    std::string text(buf, ec == std::errc() ? end : buf);
    // Zeros are trimmed only after a decimal point: 1.50 becomes "1.5" and 2.00 becomes "2", while
    // 200 keeps its zeros.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    // -0.001 at two places gives "-0.00", trimmed to "-0" and shown as "0".
    return text == "-0" ? "0" : text;
}

std::vector<std::string> svgStart(double height, std::string_view heading)
{
    return {"<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" width=\"75%\" viewBox=\"0 0 " + num(Width) +
                " " + num(height) + "\" font-family=\"sans-serif\" font-size=\"12\" fill=\"" + std::string(Ink) +
                "\" aria-hidden=\"true\">",
            "<text x=\"" + num(Width / 2) + "\" y=\"18\" text-anchor=\"middle\" font-weight=\"bold\">" +
                svgEscape(heading) + "</text>"};
}

std::string line(double x1, double y1, double x2, double y2, std::string_view stroke)
{
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
           "\" stroke=\"" + std::string(stroke) + "\"/>";
}

std::string text(double x, double y, std::string_view anchor, std::string_view content, int size = 12)
{
    // font-size is written only when it differs from the 12 set on the svg element.
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + std::string(anchor) + "\"" +
           (size != 12 ? " font-size=\"" + std::to_string(size) + "\"" : std::string()) + ">" + svgEscape(content) +
           "</text>";
}

std::string bar(std::string_view cls, double x, double y, double w, double h, std::string_view fill,
                std::string_view tooltip)
{
    return "<rect class=\"" + std::string(cls) + "\" x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) +
           "\" height=\"" + num(h) + "\" fill=\"" + std::string(fill) + "\"><title>" + svgEscape(tooltip) +
           "</title></rect>";
}

std::string dollars(double value, int decimals)
{
    // The sign comes before the dollar sign: -1234.5 at two decimals gives "-$1234.5".
    return (value < 0 ? "-$" : "$") + num(std::abs(value), decimals);
}

/// At most `limit` characters of a UTF-8 text, cut between characters, with an ellipsis when cut.
std::string shortened(std::string_view utf8, std::size_t limit)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // A byte not of the form 10xxxxxx starts a character; when the count reaches limit at such
        // a byte, exactly limit characters lie before i, so the cut never splits one. With limit
        // 26, a 30-character name keeps its first 26 and gains the ellipsis.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && chars++ == limit) {
            return std::string(utf8.substr(0, i)) + "\xe2\x80\xa6";
        }
    }
    return std::string(utf8);
}

} // namespace

std::string svgEscape(std::string_view text)
{
    std::string out = htmlEscape(text);
    for (char& c : out) {
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so only single-byte
        // controls such as tab and newline become blanks.
        if (static_cast<unsigned char>(c) < 0x20) {
            c = ' ';
        }
    }
    return out;
}

std::vector<std::string> savingsChartSvg(const std::vector<SavingsChartMonth>& months)
{
    // An empty result is what pageEnd takes as no picture.
    if (months.empty()) {
        return {};
    }
    constexpr double Height = 300;
    constexpr double Left = 64;
    constexpr double LabelWidth = 58;        // "03/2004" and a gap
    constexpr double Right = LabelWidth / 2; // the newest month's name is centred under its bar, not cut at the edge
    constexpr double Top = 34;
    constexpr double Bottom = 46;
    const double plotWidth = Width - Left - Right;
    const double plotHeight = Height - Top - Bottom;
    const auto n = static_cast<double>(months.size());

    // Months without income stay out of the range, so their 1.0 cannot stretch the axis to 100%.
    double lo = 0;
    double hi = 0;
    for (const auto& m : months) {
        if (!m.noIncome) {
            lo = std::min(lo, m.fraction * 100);
            hi = std::max(hi, m.fraction * 100);
        }
    }
    // An emptySpan of 1 gives a 0..1% axis with step 0.2 when every month saved exactly nothing.
    const ChartScale t = ChartScale::fit(lo, hi, 1);
    // y puts t.hi at Top and t.lo at Top + plotHeight, so a larger percent sits higher.
    const auto y = [&](double percent) { return Top + (t.hi - percent) / (t.hi - t.lo) * plotHeight; };

    std::vector<std::string> svg = svgStart(Height, "Percent Saved by Month");
    for (const double v : t.lines()) {
        svg.push_back(line(Left, y(v), Width - Right, y(v), GridInk));
        svg.push_back(text(Left - 6, y(v) + 4, "end", num(v, t.decimals) + "%"));
    }
    // slot is each month's share of the plot: with 24 months it is 627 / 24, about 26.1, which
    // makes every ceil(58 / 26.1) = 3, so the newest month and each third one before it are named.
    const double slot = plotWidth / n;
    const double barWidth = std::min(slot * 0.7, 48.0); // a few months stay bars, not blocks
    // Every month is drawn; only as many month names are written as fit, counted back from the newest.
    const auto every = static_cast<std::size_t>(std::max(1.0, std::ceil(LabelWidth / slot)));
    for (std::size_t i = 0; i < months.size(); ++i) {
        const auto& m = months[i];
        const double v = m.fraction * 100;
        const double x = Left + slot * static_cast<double>(i) + (slot - barWidth) / 2;
        const bool negative = m.fraction < 0;
        if (m.noIncome) {
            // No bar is drawn; a small text just above the zero line marks the month.
            svg.push_back(text(x + barWidth / 2, y(0) - 6, "middle", "no income", 10));
        } else {
            // A bar runs from the zero line to the value either way: its top is y(max(v, 0)) and
            // its height |y(v) - y(0)|, so a loss hangs below the axis.
            svg.push_back(bar(negative ? "bar negative" : "bar", x, y(std::max(v, 0.0)), barWidth,
                              std::abs(y(v) - y(0)), negative ? ChartRed : SavedFill, m.month + ": " + m.percent));
        }
        if ((months.size() - 1 - i) % every == 0) {
            svg.push_back(text(x + barWidth / 2, Height - Bottom + 18, "middle", m.month));
        }
    }
    svg.push_back(line(Left, y(0), Width - Right, y(0), Ink));
    svg.emplace_back("</svg>");
    return svg;
}

std::vector<std::string> allocationChartSvg(const std::vector<AllocationChartLine>& lines)
{
    if (lines.empty()) {
        return {};
    }
    constexpr double Left = 190; // category names end here
    constexpr double Right = 90; // room for the amount after the longest bar
    constexpr double Top = 56;
    constexpr double Row = 34;
    constexpr double BarHeight = 11;
    constexpr double Bottom = 30;
    const double plotWidth = Width - Left - Right;
    // Each category adds one 34-unit row: ten lines give 56 + 340 + 30 = 426 units.
    const double height = Top + Row * static_cast<double>(lines.size()) + Bottom;

    double lo = 0;
    double hi = 0;
    for (const auto& l : lines) {
        // Budgeted and spent amounts both set the range, so either bar fits the shared axis.
        lo = std::min({lo, l.budgeted.toDouble(), l.spent.toDouble()});
        hi = std::max({hi, l.budgeted.toDouble(), l.spent.toDouble()});
    }
    const ChartScale t = ChartScale::fit(lo, hi, 1);
    // x puts t.lo at Left and t.hi at Left + plotWidth; zero always lies within, since fit keeps
    // it in the scale.
    const auto x = [&](double amount) { return Left + (amount - t.lo) / (t.hi - t.lo) * plotWidth; };
    const double plotBottom = height - Bottom;

    std::vector<std::string> svg = svgStart(height, "Budgeted and Spent by Category");
    // The key: which bar is which.
    svg.push_back(bar("key", Width / 2 - 120, 28, 12, 12, BudgetedFill, "Budgeted"));
    svg.push_back(text(Width / 2 - 102, 38, "start", "Budgeted"));
    svg.push_back(bar("key", Width / 2 + 10, 28, 12, 12, SpentFill, "Spent"));
    svg.push_back(text(Width / 2 + 28, 38, "start", "Spent"));
    for (const double v : t.lines()) {
        svg.push_back(line(x(v), Top - 4, x(v), plotBottom, GridInk));
        svg.push_back(text(x(v), plotBottom + 16, "middle", dollars(v, t.decimals), 11));
    }
    // drawn adds a bar from zero to the amount and writes the amount past its outer end, to the
    // left of a negative bar and to the right of a positive one, where Right leaves room.
    const auto drawn = [&](double top, Money amount, std::string_view cls, std::string_view fill,
                           const std::string& tooltip) {
        const double v = amount.toDouble();
        const double from = x(std::min(v, 0.0));
        const double to = x(std::max(v, 0.0));
        svg.push_back(bar(cls, from, top, to - from, BarHeight, fill, tooltip));
        const std::string shown = amount.formatDollars();
        svg.push_back(v < 0 ? text(from - 4, top + BarHeight - 1, "end", shown, 10)
                            : text(to + 4, top + BarHeight - 1, "start", shown, 10));
    };
    double top = Top;
    for (const auto& l : lines) {
        // Only the label is shortened; both tooltips carry the whole name.
        svg.push_back(text(Left - 8, top + Row / 2 + 3, "end", shortened(l.category, 26)));
        drawn(top + 4, l.budgeted, "bar budgeted", BudgetedFill,
              l.category + ": budgeted " + l.budgeted.formatDollars());
        // Spending above the budget picks the red fill and the over class.
        const bool over = l.spent > l.budgeted;
        // The spent bar starts one unit below the budgeted one, which ends at top + 4 + 11.
        drawn(top + 5 + BarHeight, l.spent, over ? "bar spent over" : "bar spent", over ? ChartRed : SpentFill,
              l.category + ": spent " + l.spent.formatDollars());
        top += Row;
    }
    svg.push_back(line(x(0), Top - 4, x(0), plotBottom, Ink));
    svg.emplace_back("</svg>");
    return svg;
}

} // namespace pursekin
