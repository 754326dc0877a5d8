// SPDX-License-Identifier: MIT
#include "widgets/RtfReader.h"

#include "common/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPaintDevice>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLength>
#include <QTextTable>
#include <QTextTableFormat>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace pursekin {
namespace {

// Deeper nesting only comes from damaged or hostile files; such groups are skipped whole instead of tracked.
constexpr qsizetype kMaxDepth = 256;
// Word's own limit on cells in a row. Extra cells are folded into the last one rather than widening the table.
constexpr qsizetype kMaxColumns = 63;
constexpr int kTwipsPerInch = 1440;
// 22 inches, Word's widest page. Keeps cell widths small enough for the layout's fixed-point arithmetic.
constexpr int kMaxTwips = 22 * kTwipsPerInch;
// Half points: 1638 pt is the largest size Word offers; bigger sizes only stall the layout.
constexpr int kMaxHalfPoints = 3276;
constexpr int kDefaultHalfPoints = 24;
// Digits beyond this cannot change a clamped parameter, but must still be consumed.
constexpr long long kParameterCap = 1LL << 40;

enum class Destination
{
    Text,
    Skip,
    FontTable,
    ColorTable
};

enum class Word
{
    Unknown,
    SkipDestination,
    FontTable,
    ColorTable,
    Par,
    Line,
    Tab,
    Character,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Plain,
    FontSize,
    Color,
    Font,
    DefaultFont,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    Pard,
    Unicode,
    UnicodeSkip,
    Red,
    Green,
    Blue,
    RowDefinition,
    RowLeft,
    RowAlignLeft,
    RowAlignCenter,
    RowAlignRight,
    CellRight,
    InTable,
    Cell,
    Row,
};

struct WordInfo
{
    Word word = Word::Unknown;
    char16_t character = 0;
};

WordInfo lookupWord(std::string_view name)
{
    static const std::unordered_map<std::string_view, WordInfo> words = {
        // Groups whose content is not body text. Fields are kept: their \fldrslt is the visible text, and their
        // \fldinst is usually marked \* anyway.
        {"stylesheet", {Word::SkipDestination}},
        {"info", {Word::SkipDestination}},
        {"pict", {Word::SkipDestination}},
        {"object", {Word::SkipDestination}},
        {"objdata", {Word::SkipDestination}},
        {"nonshppict", {Word::SkipDestination}},
        {"shp", {Word::SkipDestination}},
        {"header", {Word::SkipDestination}},
        {"headerl", {Word::SkipDestination}},
        {"headerr", {Word::SkipDestination}},
        {"headerf", {Word::SkipDestination}},
        {"footer", {Word::SkipDestination}},
        {"footerl", {Word::SkipDestination}},
        {"footerr", {Word::SkipDestination}},
        {"footerf", {Word::SkipDestination}},
        {"footnote", {Word::SkipDestination}},
        {"annotation", {Word::SkipDestination}},
        {"listtable", {Word::SkipDestination}},
        {"listoverridetable", {Word::SkipDestination}},
        {"revtbl", {Word::SkipDestination}},
        {"rsidtbl", {Word::SkipDestination}},
        {"filetbl", {Word::SkipDestination}},
        {"xmlnstbl", {Word::SkipDestination}},
        {"pn", {Word::SkipDestination}},
        {"fldinst", {Word::SkipDestination}},
        {"xe", {Word::SkipDestination}},
        {"tc", {Word::SkipDestination}},
        {"txe", {Word::SkipDestination}},
        {"ftnsep", {Word::SkipDestination}},
        {"ftnsepc", {Word::SkipDestination}},
        {"aftnsep", {Word::SkipDestination}},
        {"aftnsepc", {Word::SkipDestination}},
        {"fonttbl", {Word::FontTable}},
        {"colortbl", {Word::ColorTable}},
        {"par", {Word::Par}},
        {"sect", {Word::Par}},
        {"page", {Word::Par}},
        {"line", {Word::Line}},
        {"tab", {Word::Tab}},
        {"emdash", {Word::Character, 0x2014}},
        {"endash", {Word::Character, 0x2013}},
        {"emspace", {Word::Character, 0x2003}},
        {"enspace", {Word::Character, 0x2002}},
        {"qmspace", {Word::Character, 0x2005}},
        {"bullet", {Word::Character, 0x2022}},
        {"lquote", {Word::Character, 0x2018}},
        {"rquote", {Word::Character, 0x2019}},
        {"ldblquote", {Word::Character, 0x201C}},
        {"rdblquote", {Word::Character, 0x201D}},
        {"b", {Word::Bold}},
        {"i", {Word::Italic}},
        {"ul", {Word::Underline}},
        {"uld", {Word::Underline}},
        {"uldb", {Word::Underline}},
        {"ulw", {Word::Underline}},
        {"ulnone", {Word::UnderlineNone}},
        {"strike", {Word::Strike}},
        {"plain", {Word::Plain}},
        {"fs", {Word::FontSize}},
        {"cf", {Word::Color}},
        {"f", {Word::Font}},
        {"deff", {Word::DefaultFont}},
        {"ql", {Word::AlignLeft}},
        {"qc", {Word::AlignCenter}},
        {"qr", {Word::AlignRight}},
        {"qj", {Word::AlignJustify}},
        {"pard", {Word::Pard}},
        {"u", {Word::Unicode}},
        {"uc", {Word::UnicodeSkip}},
        {"red", {Word::Red}},
        {"green", {Word::Green}},
        {"blue", {Word::Blue}},
        {"trowd", {Word::RowDefinition}},
        {"trleft", {Word::RowLeft}},
        {"trql", {Word::RowAlignLeft}},
        {"trqc", {Word::RowAlignCenter}},
        {"trqr", {Word::RowAlignRight}},
        {"cellx", {Word::CellRight}},
        {"intbl", {Word::InTable}},
        {"cell", {Word::Cell}},
        {"row", {Word::Row}},
    };
    const auto found = words.find(name);
    return found == words.end() ? WordInfo{} : found->second;
}

struct CharProps
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = -1; // -1: the document's default size
    int color = 0;       // index into the colour table; entry 0 is normally "automatic"
    int font = -1;       // -1: the \deff font
    bool operator==(const CharProps&) const = default;
};

struct GroupState
{
    CharProps chars;
    Qt::Alignment alignment = {}; // empty: never set, left to the document
    bool inTable = false;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

struct Run
{
    CharProps props;
    QString text;
};

struct Paragraph
{
    QList<Run> runs;
    Qt::Alignment alignment = {};
    CharProps mark; // formatting of the paragraph mark, which sizes an empty line
    bool inTable = false;
};

using Cell = QList<Paragraph>;

struct RowDefinition
{
    QList<int> cellRight; // twips from the margin
    int left = 0;
    bool borders = false;
    Qt::Alignment alignment = Qt::AlignLeft;
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// RTF text is Windows-1252, whose every character lies in the Basic Multilingual Plane: one UTF-16 unit holds it.
char16_t windows1252Char(unsigned char byte)
{
    return static_cast<char16_t>(cp1252CodePoint(byte));
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

qreal logicalDpi(QTextDocument& document)
{
    if (const auto* layout = document.documentLayout(); layout && layout->paintDevice())
        return layout->paintDevice()->logicalDpiX();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchX();
    return 96;
}

/// Turns one RTF byte stream into the blocks and tables of a QTextDocument in a single pass. Text is gathered per
/// paragraph and cells per row, and each is written out only when the RTF ends it, so a row's cell count is known
/// before its QTextTable is touched.
class RtfParser
{
public:
    RtfParser(QTextDocument& document, const QByteArray& rtf)
        : m_rtf(rtf), m_cursor(&document), m_dpi(logicalDpi(document))
    {
        m_stack.push_back(GroupState{});
    }

    void run()
    {
        m_cursor.beginEditBlock();
        while (m_pos < m_rtf.size() && !m_done) {
            const char c = m_rtf[m_pos++];
            switch (c) {
            case '{':
                m_fallbackLeft = 0;
                openGroup();
                break;
            case '}':
                m_fallbackLeft = 0;
                closeGroup();
                break;
            case '\\':
                readControl();
                break;
            case '\r':
            case '\n':
                break;
            default:
                if (consumedByFallbackOrOverflow())
                    break;
                addChar(windows1252Char(static_cast<unsigned char>(c)));
            }
        }
        finish();
        m_cursor.endEditBlock();
    }

private:
    GroupState& state() { return m_stack.back(); }

    // True when the token just read is to be dropped: it is a \uN fallback character, or it sits in a group nested
    // too deeply to track.
    bool consumedByFallbackOrOverflow()
    {
        if (m_overflow > 0)
            return true;
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return true;
        }
        return false;
    }

    void openGroup()
    {
        if (m_overflow > 0 || m_stack.size() >= kMaxDepth)
            ++m_overflow;
        else
            m_stack.push_back(m_stack.back());
    }

    void closeGroup()
    {
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.size() <= 1)
            return; // a stray brace before the document's own group; nothing to close
        // Some writers end a font entry with its group instead of a semicolon.
        if (state().destination == Destination::FontTable)
            commitFont();
        m_stack.pop_back();
        // Whatever follows the document's outermost group lies outside the document.
        m_done = m_stack.size() == 1;
    }

    void readControl()
    {
        if (m_pos >= m_rtf.size())
            return;
        const char first = m_rtf[m_pos];
        if (!isLetter(first)) {
            ++m_pos;
            if (first == '\'') {
                readHexEscape();
                return;
            }
            if (!consumedByFallbackOrOverflow())
                controlSymbol(first);
            return;
        }

        const qsizetype start = m_pos;
        while (m_pos < m_rtf.size() && isLetter(m_rtf[m_pos]))
            ++m_pos;
        const std::string_view name(m_rtf.constData() + start, static_cast<std::size_t>(m_pos - start));

        bool negative = false;
        if (m_pos + 1 < m_rtf.size() && m_rtf[m_pos] == '-' && isDigit(m_rtf[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        bool hasParameter = false;
        long long value = 0;
        while (m_pos < m_rtf.size() && isDigit(m_rtf[m_pos])) {
            hasParameter = true;
            value = std::min(value * 10 + (m_rtf[m_pos] - '0'), kParameterCap);
            ++m_pos;
        }
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
            ++m_pos;
        const int parameter = static_cast<int>(std::clamp(negative ? -value : value, -2147483647LL, 2147483647LL));

        // Binary data must be stepped over whatever the state, or its bytes would be read as RTF.
        if (name == "bin") {
            if (hasParameter && parameter > 0)
                m_pos += std::min<qsizetype>(parameter, m_rtf.size() - m_pos);
            return;
        }
        if (!consumedByFallbackOrOverflow())
            controlWord(name, hasParameter, parameter);
    }

    void readHexEscape()
    {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_rtf.size()) {
            const int digit = hexValue(m_rtf[m_pos]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
            ++digits;
            ++m_pos;
        }
        if (consumedByFallbackOrOverflow() || digits < 2)
            return;
        addChar(windows1252Char(static_cast<unsigned char>(value)));
    }

    void controlSymbol(char symbol)
    {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            addChar(static_cast<char16_t>(symbol));
            break;
        case '~':
            addChar(0x00A0);
            break;
        case '-':
            addChar(0x00AD);
            break;
        case '_':
            addChar(0x2011);
            break;
        case '*':
            // Marks a destination that a reader may ignore when it does not know it; this one knows none of them.
            state().destination = Destination::Skip;
            break;
        case '\r':
        case '\n':
            if (state().destination == Destination::Text)
                endParagraph();
            break;
        default:
            break;
        }
    }

    void controlWord(std::string_view name, bool hasParameter, int parameter)
    {
        GroupState& s = state();
        if (s.destination == Destination::Skip)
            return;
        const WordInfo info = lookupWord(name);
        const bool on = !hasParameter || parameter != 0;

        switch (info.word) {
        case Word::SkipDestination:
            s.destination = Destination::Skip;
            return;
        case Word::FontTable:
            s.destination = Destination::FontTable;
            return;
        case Word::ColorTable:
            s.destination = Destination::ColorTable;
            return;
        case Word::Unicode:
            if (hasParameter) {
                const int code = parameter < 0 ? parameter + 65536 : parameter;
                if (code > 0 && code <= 0xFFFF)
                    addChar(static_cast<char16_t>(code));
            }
            m_fallbackLeft = s.unicodeSkip;
            return;
        case Word::UnicodeSkip:
            s.unicodeSkip = std::max(0, parameter);
            return;
        case Word::DefaultFont:
            m_defaultFont = parameter;
            return;
        default:
            break;
        }

        if (name.starts_with("clbrdr") || name.starts_with("trbrdr") || name.starts_with("brdr"))
            noteBorderWord(name);

        if (s.destination == Destination::FontTable) {
            if (info.word == Word::Font) {
                commitFont();
                m_fontNumber = parameter;
            }
            return;
        }
        if (s.destination == Destination::ColorTable) {
            const int component = std::clamp(parameter, 0, 255);
            if (info.word == Word::Red)
                m_red = component;
            else if (info.word == Word::Green)
                m_green = component;
            else if (info.word == Word::Blue)
                m_blue = component;
            else
                return;
            m_colorGiven = true;
            return;
        }

        switch (info.word) {
        case Word::Par:
            endParagraph();
            break;
        case Word::Line:
            addChar(QChar::LineSeparator);
            break;
        case Word::Tab:
            addChar(u'\t');
            break;
        case Word::Character:
            addChar(info.character);
            break;
        case Word::Bold:
            s.chars.bold = on;
            break;
        case Word::Italic:
            s.chars.italic = on;
            break;
        case Word::Underline:
            s.chars.underline = on;
            break;
        case Word::UnderlineNone:
            s.chars.underline = false;
            break;
        case Word::Strike:
            s.chars.strike = on;
            break;
        case Word::Plain:
            s.chars = CharProps{};
            break;
        case Word::FontSize:
            if (!hasParameter)
                s.chars.halfPoints = kDefaultHalfPoints;
            else if (parameter > 0)
                s.chars.halfPoints = std::min(parameter, kMaxHalfPoints);
            break;
        case Word::Color:
            s.chars.color = std::max(0, parameter);
            break;
        case Word::Font:
            s.chars.font = parameter;
            break;
        case Word::AlignLeft:
            s.alignment = Qt::AlignLeft;
            break;
        case Word::AlignCenter:
            s.alignment = Qt::AlignHCenter;
            break;
        case Word::AlignRight:
            s.alignment = Qt::AlignRight;
            break;
        case Word::AlignJustify:
            s.alignment = Qt::AlignJustify;
            break;
        case Word::Pard:
            s.alignment = {};
            s.inTable = false;
            break;
        case Word::RowDefinition:
            m_rowDefinition = RowDefinition{};
            m_visibleBorderSides = 0;
            m_awaitingBorderStyle = false;
            break;
        case Word::RowLeft:
            m_rowDefinition.left = std::clamp(parameter, -kMaxTwips, kMaxTwips);
            break;
        case Word::RowAlignLeft:
            m_rowDefinition.alignment = Qt::AlignLeft;
            break;
        case Word::RowAlignCenter:
            m_rowDefinition.alignment = Qt::AlignHCenter;
            break;
        case Word::RowAlignRight:
            m_rowDefinition.alignment = Qt::AlignRight;
            break;
        case Word::CellRight:
            if (m_rowDefinition.cellRight.size() < kMaxColumns)
                m_rowDefinition.cellRight.append(
                    std::clamp(parameter, -kMaxTwips, static_cast<int>(kMaxColumns) * kMaxTwips));
            break;
        case Word::InTable:
            s.inTable = true;
            break;
        case Word::Cell:
            endCell();
            break;
        case Word::Row:
            endRow();
            break;
        default:
            break; // unknown words carry formatting this reader does not render
        }
    }

    // A row gets grid lines when a cell or row border is named, unless its style says none: "\clbrdrt\brdrs" and
    // a bare "\clbrdrt" (as the printable report writes it, meaning a border on that side) draw,
    // "\clbrdrt\brdrnone" does not. Width, colour and spacing words between the two are not styles.
    void noteBorderWord(std::string_view name)
    {
        if (!name.starts_with("brdr")) {
            if (m_awaitingBorderStyle)
                ++m_visibleBorderSides; // the side before had no style of its own
            m_awaitingBorderStyle = true;
            m_rowDefinition.borders = true;
            return;
        }
        if (!m_awaitingBorderStyle || name == "brdrw" || name == "brdrcf" || name == "brdrsp")
            return;
        m_awaitingBorderStyle = false;
        if (name == "brdrnone" || name == "brdrnil")
            m_rowDefinition.borders = m_visibleBorderSides > 0;
        else
            ++m_visibleBorderSides;
    }

    void addChar(char16_t c)
    {
        // Control characters and the code points QTextDocument reserves for its own structure would turn into
        // stray paragraphs or frames; a tab is the only one with a meaning here.
        if ((c < 0x20 && c != u'\t') || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC)
            return;
        GroupState& s = state();
        switch (s.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            if (c == u';')
                commitFont();
            else
                m_fontName.append(QChar(c));
            return;
        case Destination::ColorTable:
            if (c == u';')
                commitColor();
            return;
        case Destination::Text:
            break;
        }
        if (m_paragraph.runs.isEmpty() || !(m_paragraph.runs.back().props == s.chars))
            m_paragraph.runs.append(Run{s.chars, {}});
        m_paragraph.runs.back().text.append(QChar(c));
        // Remembered for a document whose last paragraph has no \par.
        m_paragraph.alignment = s.alignment;
        m_paragraph.inTable = s.inTable;
        m_paragraph.mark = s.chars;
    }

    void commitFont()
    {
        const QString name = m_fontName.trimmed();
        if (!name.isEmpty())
            m_fonts.insert(m_fontNumber, name);
        m_fontName.clear();
    }

    void commitColor()
    {
        m_colors.append(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
        m_red = m_green = m_blue = 0;
        m_colorGiven = false;
    }

    // Paragraph properties are those in force at the paragraph mark, as RTF defines them.
    Paragraph takeParagraph()
    {
        Paragraph paragraph = std::exchange(m_paragraph, Paragraph{});
        paragraph.alignment = state().alignment;
        paragraph.inTable = state().inTable;
        paragraph.mark = state().chars;
        return paragraph;
    }

    void endParagraph()
    {
        Paragraph paragraph = takeParagraph();
        if (paragraph.inTable) {
            m_cell.append(std::move(paragraph));
            return;
        }
        writeBodyParagraph(paragraph);
    }

    void endCell()
    {
        Paragraph paragraph = takeParagraph();
        // A cell's text normally ends at \cell; an extra \par before it is not an extra empty line.
        if (!paragraph.runs.isEmpty() || m_cell.isEmpty())
            m_cell.append(std::move(paragraph));
        closeCell();
    }

    void closeCell()
    {
        if (m_cell.isEmpty())
            m_cell.append(Paragraph{});
        if (m_rowCells.size() < kMaxColumns)
            m_rowCells.append(std::move(m_cell));
        else
            m_rowCells.back().append(m_cell);
        m_cell.clear();
    }

    void endRow()
    {
        if (!m_paragraph.runs.isEmpty())
            endCell();
        else if (!m_cell.isEmpty())
            closeCell();
        writeRow();
    }

    void finish()
    {
        if (!m_paragraph.runs.isEmpty()) {
            Paragraph paragraph = std::exchange(m_paragraph, Paragraph{});
            if (paragraph.inTable)
                m_cell.append(std::move(paragraph));
            else
                writeBodyParagraph(paragraph);
        }
        if (!m_cell.isEmpty())
            closeCell();
        writeRow();
    }

    QTextCharFormat charFormat(const CharProps& props) const
    {
        QTextCharFormat format;
        if (props.bold)
            format.setFontWeight(QFont::Bold);
        if (props.italic)
            format.setFontItalic(true);
        if (props.underline)
            format.setFontUnderline(true);
        if (props.strike)
            format.setFontStrikeOut(true);
        if (props.halfPoints > 0)
            format.setFontPointSize(props.halfPoints / 2.0);
        const auto font = m_fonts.constFind(props.font >= 0 ? props.font : m_defaultFont);
        if (font != m_fonts.cend())
            format.setFontFamilies({*font});
        if (props.color >= 0 && props.color < m_colors.size() && m_colors[props.color].isValid())
            format.setForeground(m_colors[props.color]);
        return format;
    }

    static QTextBlockFormat blockFormat(const Paragraph& paragraph)
    {
        QTextBlockFormat format;
        if (paragraph.alignment)
            format.setAlignment(paragraph.alignment);
        return format;
    }

    // Writes the paragraph at the cursor: into the current block when it is still unused, otherwise a new one.
    void writeParagraph(QTextCursor& cursor, const Paragraph& paragraph, bool blockUnused) const
    {
        if (blockUnused) {
            cursor.setBlockFormat(blockFormat(paragraph));
            cursor.setBlockCharFormat(charFormat(paragraph.mark));
        } else {
            cursor.insertBlock(blockFormat(paragraph), charFormat(paragraph.mark));
        }
        for (const Run& run : paragraph.runs)
            cursor.insertText(run.text, charFormat(run.props));
    }

    void writeBodyParagraph(const Paragraph& paragraph)
    {
        // A row left open by a damaged file still shows, and body text ends the table.
        if (!m_cell.isEmpty())
            closeCell();
        writeRow();
        m_table = nullptr;
        writeParagraph(m_cursor, paragraph, m_blockUnused);
        m_blockUnused = false;
    }

    QTextLength columnWidth(qsizetype column) const
    {
        const QList<int>& rights = m_rowDefinition.cellRight;
        if (column >= rights.size())
            return QTextLength(QTextLength::VariableLength, 0);
        const int left = column == 0 ? m_rowDefinition.left : rights[column - 1];
        const int twips = std::min(rights[column] - left, kMaxTwips);
        if (twips <= 0)
            return QTextLength(QTextLength::VariableLength, 0);
        return QTextLength(QTextLength::FixedLength, twips * m_dpi / kTwipsPerInch);
    }

    // Consecutive rows make one table; a row with more cells than the table so far widens it.
    void writeRow()
    {
        if (m_rowCells.isEmpty())
            return;
        const int columns = static_cast<int>(std::max(m_rowCells.size(), m_rowDefinition.cellRight.size()));
        if (!m_table) {
            QTextTableFormat format;
            QList<QTextLength> widths;
            for (int column = 0; column < columns; ++column)
                widths.append(columnWidth(column));
            format.setColumnWidthConstraints(widths);
            format.setAlignment(m_rowDefinition.alignment);
            format.setBorder(m_rowDefinition.borders ? 1 : 0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellSpacing(0);
            format.setCellPadding(2);
            m_table = m_cursor.insertTable(1, columns, format);
        } else {
            m_table->appendRows(1);
            if (m_table->columns() < columns) {
                QTextTableFormat format = m_table->format();
                QList<QTextLength> widths = format.columnWidthConstraints();
                for (int column = static_cast<int>(widths.size()); column < columns; ++column)
                    widths.append(columnWidth(column));
                m_table->appendColumns(columns - m_table->columns());
                format.setColumnWidthConstraints(widths);
                m_table->setFormat(format);
            }
        }
        const int row = m_table->rows() - 1;
        for (qsizetype column = 0; column < m_rowCells.size(); ++column) {
            QTextCursor cursor = m_table->cellAt(row, static_cast<int>(column)).firstCursorPosition();
            const Cell& cell = m_rowCells[column];
            for (qsizetype i = 0; i < cell.size(); ++i)
                writeParagraph(cursor, cell[i], i == 0);
        }
        m_rowCells.clear();
        m_cursor.movePosition(QTextCursor::End);
        m_blockUnused = true;
    }

    const QByteArray& m_rtf;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    const qreal m_dpi;

    QList<GroupState> m_stack;
    int m_overflow = 0; // groups opened beyond kMaxDepth and not yet closed
    int m_fallbackLeft = 0;
    bool m_done = false;

    QHash<int, QString> m_fonts;
    int m_defaultFont = -1;
    int m_fontNumber = -1;
    QString m_fontName;

    QList<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorGiven = false;

    Paragraph m_paragraph;
    bool m_blockUnused = true; // the cursor's block holds nothing yet, so the next paragraph can take it

    RowDefinition m_rowDefinition;
    bool m_awaitingBorderStyle = false;
    int m_visibleBorderSides = 0; ///< sides of the row definition given a visible style
    Cell m_cell;
    QList<Cell> m_rowCells;
    QTextTable* m_table = nullptr; // the table that the next row joins, until body text intervenes
};

} // namespace

void loadRtf(QTextDocument& document, const QByteArray& rtf)
{
    // Loading replaces the text; it is not an edit the user could undo.
    const bool undoRedo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    RtfParser(document, rtf).run();
    document.setUndoRedoEnabled(undoRedo);
}

bool loadRtfFile(QTextDocument& document, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    loadRtf(document, file.readAll());
    return true;
}

} // namespace pursekin
