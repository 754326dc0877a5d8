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
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace pursekin {
namespace {

// Deeper nesting only comes from damaged or hostile files; such groups are skipped whole instead of tracked.
constexpr qsizetype MaxDepth = 256;
// Word's own limit on cells in a row. Extra cells are folded into the last one rather than widening the table.
constexpr qsizetype MaxColumns = 63;
constexpr int TwipsPerInch = 1440;
// 22 inches, Word's widest page. Keeps cell widths small enough for the layout's fixed-point arithmetic.
constexpr int MaxTwips = 22 * TwipsPerInch;
// Half points: 1638 pt is the largest size Word offers; bigger sizes only stall the layout.
constexpr int MaxHalfPoints = 3276;
constexpr int DefaultHalfPoints = 24;
// Digits beyond this cannot change a clamped parameter, but must still be consumed.
constexpr long long ParameterCap = 1LL << 40;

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

// Whether the block at a cursor holds nothing yet, so that the next paragraph can take it instead of adding one.
enum class Block
{
    Unused,
    Used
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
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

qreal logicalDpi(QTextDocument& document)
{
    if (const auto* layout = document.documentLayout(); layout && layout->paintDevice()) {
        return layout->paintDevice()->logicalDpiX();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return screen->logicalDotsPerInchX();
    }
    return 96;
}

/// Turns one RTF byte stream into the blocks and tables of a QTextDocument in a single pass. Text is gathered per
/// paragraph and cells per row, and each is written out only when the RTF ends it, so a row's cell count is known
/// before its QTextTable is touched.
class RtfParser
{
public:
    RtfParser(QTextDocument& document, const QByteArray& rtf)
        : rtf_(rtf), cursor_(&document), dpi_(logicalDpi(document))
    {
        stack_.push_back(GroupState{});
    }

    void run()
    {
        cursor_.beginEditBlock();
        while (pos_ < rtf_.size() && !done_) {
            const char c = rtf_[pos_++];
            switch (c) {
            case '{':
                fallbackLeft_ = 0;
                openGroup();
                break;
            case '}':
                fallbackLeft_ = 0;
                closeGroup();
                break;
            case '\\':
                readControl();
                break;
            case '\r':
            case '\n':
                break;
            default:
                if (consumedByFallbackOrOverflow()) {
                    break;
                }
                addChar(windows1252Char(static_cast<unsigned char>(c)));
            }
        }
        finish();
        cursor_.endEditBlock();
    }

private:
    GroupState& state() { return stack_.back(); }

    // True when the token just read is to be dropped: it is a \uN fallback character, or it sits in a group nested
    // too deeply to track.
    bool consumedByFallbackOrOverflow()
    {
        if (overflow_ > 0) {
            return true;
        }
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            return true;
        }
        return false;
    }

    void openGroup()
    {
        if (overflow_ > 0 || stack_.size() >= MaxDepth) {
            ++overflow_;
        } else {
            stack_.push_back(stack_.back());
        }
    }

    void closeGroup()
    {
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.size() <= 1) {
            return; // a stray brace before the document's own group; nothing to close
        }
        // Some writers end a font entry with its group instead of a semicolon.
        if (state().destination == Destination::FontTable) {
            commitFont();
        }
        stack_.pop_back();
        // Whatever follows the document's outermost group lies outside the document.
        done_ = stack_.size() == 1;
    }

    void readControl()
    {
        if (pos_ >= rtf_.size()) {
            return;
        }
        const char first = rtf_[pos_];
        if (!isLetter(first)) {
            ++pos_;
            if (first == '\'') {
                readHexEscape();
                return;
            }
            if (!consumedByFallbackOrOverflow()) {
                controlSymbol(first);
            }
            return;
        }

        const qsizetype start = pos_;
        while (pos_ < rtf_.size() && isLetter(rtf_[pos_])) {
            ++pos_;
        }
        const std::string_view name(rtf_.constData() + start, static_cast<std::size_t>(pos_ - start));

        bool negative = false;
        if (pos_ + 1 < rtf_.size() && rtf_[pos_] == '-' && isDigit(rtf_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        const qsizetype digitsStart = pos_;
        long long value = 0;
        while (pos_ < rtf_.size() && isDigit(rtf_[pos_])) {
            value = std::min(value * 10 + (rtf_[pos_] - '0'), ParameterCap);
            ++pos_;
        }
        std::optional<int> parameter;
        if (pos_ > digitsStart) {
            parameter = static_cast<int>(std::clamp(negative ? -value : value, -2147483647LL, 2147483647LL));
        }
        if (pos_ < rtf_.size() && rtf_[pos_] == ' ') {
            ++pos_;
        }

        // Binary data must be stepped over whatever the state, or its bytes would be read as RTF.
        if (name == "bin") {
            if (parameter && *parameter > 0) {
                pos_ += std::min<qsizetype>(*parameter, rtf_.size() - pos_);
            }
            return;
        }
        if (!consumedByFallbackOrOverflow()) {
            controlWord(name, parameter);
        }
    }

    void readHexEscape()
    {
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < rtf_.size()) {
            const int digit = hexValue(rtf_[pos_]);
            if (digit < 0) {
                break;
            }
            value = value * 16 + digit;
            ++digits;
            ++pos_;
        }
        if (consumedByFallbackOrOverflow() || digits < 2) {
            return;
        }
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
            if (state().destination == Destination::Text) {
                endParagraph();
            }
            break;
        default:
            break;
        }
    }

    void controlWord(std::string_view name, std::optional<int> parameter)
    {
        // A word written without a number reads as if it had 0.
        const int value = parameter.value_or(0);
        GroupState& s = state();
        if (s.destination == Destination::Skip) {
            return;
        }
        const WordInfo info = lookupWord(name);
        const bool on = !parameter || value != 0;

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
            if (parameter) {
                const int code = value < 0 ? value + 65536 : value;
                if (code > 0 && code <= 0xFFFF) {
                    addChar(static_cast<char16_t>(code));
                }
            }
            fallbackLeft_ = s.unicodeSkip;
            return;
        case Word::UnicodeSkip:
            s.unicodeSkip = std::max(0, value);
            return;
        case Word::DefaultFont:
            defaultFont_ = value;
            return;
        default:
            break;
        }

        if (name.starts_with("clbrdr") || name.starts_with("trbrdr") || name.starts_with("brdr")) {
            noteBorderWord(name);
        }

        if (s.destination == Destination::FontTable) {
            if (info.word == Word::Font) {
                commitFont();
                fontNumber_ = value;
            }
            return;
        }
        if (s.destination == Destination::ColorTable) {
            const int component = std::clamp(value, 0, 255);
            if (info.word == Word::Red) {
                red_ = component;
            } else if (info.word == Word::Green) {
                green_ = component;
            } else if (info.word == Word::Blue) {
                blue_ = component;
            } else {
                return;
            }
            colorGiven_ = true;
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
            if (!parameter) {
                s.chars.halfPoints = DefaultHalfPoints;
            } else if (value > 0) {
                s.chars.halfPoints = std::min(value, MaxHalfPoints);
            }
            break;
        case Word::Color:
            s.chars.color = std::max(0, value);
            break;
        case Word::Font:
            s.chars.font = value;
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
            rowDefinition_ = RowDefinition{};
            visibleBorderSides_ = 0;
            awaitingBorderStyle_ = false;
            break;
        case Word::RowLeft:
            rowDefinition_.left = std::clamp(value, -MaxTwips, MaxTwips);
            break;
        case Word::RowAlignLeft:
            rowDefinition_.alignment = Qt::AlignLeft;
            break;
        case Word::RowAlignCenter:
            rowDefinition_.alignment = Qt::AlignHCenter;
            break;
        case Word::RowAlignRight:
            rowDefinition_.alignment = Qt::AlignRight;
            break;
        case Word::CellRight:
            if (rowDefinition_.cellRight.size() < MaxColumns) {
                rowDefinition_.cellRight.append(std::clamp(value, -MaxTwips, static_cast<int>(MaxColumns) * MaxTwips));
            }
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
            if (awaitingBorderStyle_) {
                ++visibleBorderSides_; // the side before had no style of its own
            }
            awaitingBorderStyle_ = true;
            rowDefinition_.borders = true;
            return;
        }
        if (!awaitingBorderStyle_ || name == "brdrw" || name == "brdrcf" || name == "brdrsp") {
            return;
        }
        awaitingBorderStyle_ = false;
        if (name == "brdrnone" || name == "brdrnil") {
            rowDefinition_.borders = visibleBorderSides_ > 0;
        } else {
            ++visibleBorderSides_;
        }
    }

    void addChar(char16_t c)
    {
        // Control characters and the code points QTextDocument reserves for its own structure would turn into
        // stray paragraphs or frames; a tab is the only one with a meaning here.
        if ((c < 0x20 && c != u'\t') || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC) {
            return;
        }
        GroupState& s = state();
        switch (s.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            if (c == u';') {
                commitFont();
            } else {
                fontName_.append(QChar(c));
            }
            return;
        case Destination::ColorTable:
            if (c == u';') {
                commitColor();
            }
            return;
        case Destination::Text:
            break;
        }
        if (paragraph_.runs.isEmpty() || !(paragraph_.runs.back().props == s.chars)) {
            paragraph_.runs.append(Run{s.chars, {}});
        }
        paragraph_.runs.back().text.append(QChar(c));
        // Remembered for a document whose last paragraph has no \par.
        paragraph_.alignment = s.alignment;
        paragraph_.inTable = s.inTable;
        paragraph_.mark = s.chars;
    }

    void commitFont()
    {
        const QString name = fontName_.trimmed();
        if (!name.isEmpty()) {
            fonts_.insert(fontNumber_, name);
        }
        fontName_.clear();
    }

    void commitColor()
    {
        colors_.append(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        colorGiven_ = false;
    }

    // Paragraph properties are those in force at the paragraph mark, as RTF defines them.
    Paragraph takeParagraph()
    {
        Paragraph paragraph = std::exchange(paragraph_, Paragraph{});
        paragraph.alignment = state().alignment;
        paragraph.inTable = state().inTable;
        paragraph.mark = state().chars;
        return paragraph;
    }

    void endParagraph()
    {
        Paragraph paragraph = takeParagraph();
        if (paragraph.inTable) {
            cell_.append(std::move(paragraph));
            return;
        }
        writeBodyParagraph(paragraph);
    }

    void endCell()
    {
        Paragraph paragraph = takeParagraph();
        // A cell's text normally ends at \cell; an extra \par before it is not an extra empty line.
        if (!paragraph.runs.isEmpty() || cell_.isEmpty()) {
            cell_.append(std::move(paragraph));
        }
        closeCell();
    }

    void closeCell()
    {
        if (cell_.isEmpty()) {
            cell_.append(Paragraph{});
        }
        if (rowCells_.size() < MaxColumns) {
            rowCells_.append(std::move(cell_));
        } else {
            rowCells_.back().append(cell_);
        }
        cell_.clear();
    }

    void endRow()
    {
        if (!paragraph_.runs.isEmpty()) {
            endCell();
        } else if (!cell_.isEmpty()) {
            closeCell();
        }
        writeRow();
    }

    void finish()
    {
        if (!paragraph_.runs.isEmpty()) {
            Paragraph paragraph = std::exchange(paragraph_, Paragraph{});
            if (paragraph.inTable) {
                cell_.append(std::move(paragraph));
            } else {
                writeBodyParagraph(paragraph);
            }
        }
        if (!cell_.isEmpty()) {
            closeCell();
        }
        writeRow();
    }

    QTextCharFormat charFormat(const CharProps& props) const
    {
        QTextCharFormat format;
        if (props.bold) {
            format.setFontWeight(QFont::Bold);
        }
        if (props.italic) {
            format.setFontItalic(true);
        }
        if (props.underline) {
            format.setFontUnderline(true);
        }
        if (props.strike) {
            format.setFontStrikeOut(true);
        }
        if (props.halfPoints > 0) {
            format.setFontPointSize(props.halfPoints / 2.0);
        }
        const auto font = fonts_.constFind(props.font >= 0 ? props.font : defaultFont_);
        if (font != fonts_.cend()) {
            format.setFontFamilies({*font});
        }
        if (props.color >= 0 && props.color < colors_.size() && colors_[props.color].isValid()) {
            format.setForeground(colors_[props.color]);
        }
        return format;
    }

    static QTextBlockFormat blockFormat(const Paragraph& paragraph)
    {
        QTextBlockFormat format;
        if (paragraph.alignment) {
            format.setAlignment(paragraph.alignment);
        }
        return format;
    }

    // Writes the paragraph at the cursor: into the current block when it is still unused, otherwise a new one.
    void writeParagraph(QTextCursor& cursor, const Paragraph& paragraph, Block block) const
    {
        if (block == Block::Unused) {
            cursor.setBlockFormat(blockFormat(paragraph));
            cursor.setBlockCharFormat(charFormat(paragraph.mark));
        } else {
            cursor.insertBlock(blockFormat(paragraph), charFormat(paragraph.mark));
        }
        for (const Run& run : paragraph.runs) {
            cursor.insertText(run.text, charFormat(run.props));
        }
    }

    void writeBodyParagraph(const Paragraph& paragraph)
    {
        // A row left open by a damaged file still shows, and body text ends the table.
        if (!cell_.isEmpty()) {
            closeCell();
        }
        writeRow();
        table_ = nullptr;
        writeParagraph(cursor_, paragraph, cursorBlock_);
        cursorBlock_ = Block::Used;
    }

    QTextLength columnWidth(qsizetype column) const
    {
        const QList<int>& rights = rowDefinition_.cellRight;
        if (column >= rights.size()) {
            return QTextLength(QTextLength::VariableLength, 0);
        }
        const int left = column == 0 ? rowDefinition_.left : rights[column - 1];
        const int twips = std::min(rights[column] - left, MaxTwips);
        if (twips <= 0) {
            return QTextLength(QTextLength::VariableLength, 0);
        }
        return QTextLength(QTextLength::FixedLength, twips * dpi_ / TwipsPerInch);
    }

    // Consecutive rows make one table; a row with more cells than the table so far widens it.
    void writeRow()
    {
        if (rowCells_.isEmpty()) {
            return;
        }
        const int columns = static_cast<int>(std::max(rowCells_.size(), rowDefinition_.cellRight.size()));
        if (!table_) {
            QTextTableFormat format;
            QList<QTextLength> widths;
            for (int column = 0; column < columns; ++column) {
                widths.append(columnWidth(column));
            }
            format.setColumnWidthConstraints(widths);
            format.setAlignment(rowDefinition_.alignment);
            format.setBorder(rowDefinition_.borders ? 1 : 0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellSpacing(0);
            format.setCellPadding(2);
            table_ = cursor_.insertTable(1, columns, format);
        } else {
            table_->appendRows(1);
            if (table_->columns() < columns) {
                QTextTableFormat format = table_->format();
                QList<QTextLength> widths = format.columnWidthConstraints();
                for (int column = static_cast<int>(widths.size()); column < columns; ++column) {
                    widths.append(columnWidth(column));
                }
                table_->appendColumns(columns - table_->columns());
                format.setColumnWidthConstraints(widths);
                table_->setFormat(format);
            }
        }
        const int row = table_->rows() - 1;
        for (qsizetype column = 0; column < rowCells_.size(); ++column) {
            QTextCursor cursor = table_->cellAt(row, static_cast<int>(column)).firstCursorPosition();
            const Cell& cell = rowCells_[column];
            for (qsizetype i = 0; i < cell.size(); ++i) {
                writeParagraph(cursor, cell[i], i == 0 ? Block::Unused : Block::Used);
            }
        }
        rowCells_.clear();
        cursor_.movePosition(QTextCursor::End);
        cursorBlock_ = Block::Unused;
    }

    const QByteArray& rtf_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;
    const qreal dpi_;

    QList<GroupState> stack_;
    int overflow_ = 0; // groups opened beyond MaxDepth and not yet closed
    int fallbackLeft_ = 0;
    bool done_ = false;

    QHash<int, QString> fonts_;
    int defaultFont_ = -1;
    int fontNumber_ = -1;
    QString fontName_;

    QList<QColor> colors_;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    bool colorGiven_ = false;

    Paragraph paragraph_;
    Block cursorBlock_ = Block::Unused;

    RowDefinition rowDefinition_;
    bool awaitingBorderStyle_ = false;
    int visibleBorderSides_ = 0; ///< sides of the row definition given a visible style
    Cell cell_;
    QList<Cell> rowCells_;
    QTextTable* table_ = nullptr; // the table that the next row joins, until body text intervenes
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
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    loadRtf(document, file.readAll());
    return true;
}

} // namespace pursekin
