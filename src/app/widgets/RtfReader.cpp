// SPDX-License-Identifier: MIT
#include "widgets/RtfReader.h"

#include "common/Cp1252.h"
#include "widgets/RtfParts.h"

#include <QFile>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace pursekin {
namespace {

using namespace rtf;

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

/// Turns one RTF byte stream into the blocks and tables of a QTextDocument in a single pass. Text is gathered per
/// paragraph and cells per row, and each is written out only when the RTF ends it, so a row's cell count is known
/// before its QTextTable is touched.
class RtfParser
{
public:
    RtfParser(QTextDocument& document, const QByteArray& rtf) : rtf_(rtf), writer_(document)
    {
        stack_.push_back(GroupState{});
    }

    void run()
    {
        writer_.beginEdit();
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
        writer_.endEdit();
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
        const GroupState& s = state();
        if (s.destination == Destination::Skip) {
            return;
        }
        const WordInfo info = lookupWord(name);
        if (destinationWord(info.word, parameter)) {
            return;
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
            colorTableWord(info.word, value);
            return;
        }
        if (!tableWord(info.word, value)) {
            textWord(info, parameter);
        }
    }

    /// The words that open a destination or set the group's Unicode reading, in any destination but a skipped one.
    /// False for every other word.
    bool destinationWord(Word word, std::optional<int> parameter)
    {
        const int value = parameter.value_or(0);
        GroupState& s = state();
        switch (word) {
        case Word::SkipDestination:
            s.destination = Destination::Skip;
            return true;
        case Word::FontTable:
            s.destination = Destination::FontTable;
            return true;
        case Word::ColorTable:
            s.destination = Destination::ColorTable;
            return true;
        case Word::Unicode:
            if (parameter) {
                const int code = value < 0 ? value + 65536 : value;
                if (code > 0 && code <= 0xFFFF) {
                    addChar(static_cast<char16_t>(code));
                }
            }
            fallbackLeft_ = s.unicodeSkip;
            return true;
        case Word::UnicodeSkip:
            s.unicodeSkip = std::max(0, value);
            return true;
        case Word::DefaultFont:
            writer_.styles().defaultFont = value;
            return true;
        default:
            return false;
        }
    }

    /// A colour table entry's red, green and blue.
    void colorTableWord(Word word, int value)
    {
        const int component = std::clamp(value, 0, 255);
        if (word == Word::Red) {
            red_ = component;
        } else if (word == Word::Green) {
            green_ = component;
        } else if (word == Word::Blue) {
            blue_ = component;
        } else {
            return;
        }
        colorGiven_ = true;
    }

    /// The words of a table: a row's definition, its cells and their ends. False for every other word.
    bool tableWord(Word word, int value)
    {
        switch (word) {
        case Word::RowDefinition:
            rowDefinition_ = RowDefinition{};
            visibleBorderSides_ = 0;
            awaitingBorderStyle_ = false;
            return true;
        case Word::RowLeft:
            rowDefinition_.left = std::clamp(value, -MaxTwips, MaxTwips);
            return true;
        case Word::RowAlignLeft:
            rowDefinition_.alignment = Qt::AlignLeft;
            return true;
        case Word::RowAlignCenter:
            rowDefinition_.alignment = Qt::AlignHCenter;
            return true;
        case Word::RowAlignRight:
            rowDefinition_.alignment = Qt::AlignRight;
            return true;
        case Word::CellRight:
            if (rowDefinition_.cellRight.size() < MaxColumns) {
                rowDefinition_.cellRight.append(std::clamp(value, -MaxTwips, static_cast<int>(MaxColumns) * MaxTwips));
            }
            return true;
        case Word::InTable:
            state().inTable = true;
            return true;
        case Word::Cell:
            endCell();
            return true;
        case Word::Row:
            endRow();
            return true;
        default:
            return false;
        }
    }

    /// The words of the text: its special characters, paragraph ends and alignment, and the character formatting.
    void textWord(const WordInfo& info, std::optional<int> parameter)
    {
        const int value = parameter.value_or(0);
        const bool on = !parameter || value != 0;
        GroupState& s = state();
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
            writer_.styles().fonts.insert(fontNumber_, name);
        }
        fontName_.clear();
    }

    void commitColor()
    {
        writer_.styles().colors.append(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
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

    void writeBodyParagraph(const Paragraph& paragraph)
    {
        // A row left open by a damaged file still shows, and body text ends the table.
        if (!cell_.isEmpty()) {
            closeCell();
        }
        writeRow();
        writer_.writeBodyParagraph(paragraph);
    }

    void writeRow()
    {
        if (!rowCells_.isEmpty()) {
            writer_.writeRow(rowCells_, rowDefinition_);
            rowCells_.clear();
        }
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

    const QByteArray& rtf_;
    qsizetype pos_ = 0;
    DocumentWriter writer_;

    QList<GroupState> stack_;
    int overflow_ = 0; // groups opened beyond MaxDepth and not yet closed
    int fallbackLeft_ = 0;
    bool done_ = false;

    int fontNumber_ = -1;
    QString fontName_;

    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    bool colorGiven_ = false;

    Paragraph paragraph_;

    RowDefinition rowDefinition_;
    bool awaitingBorderStyle_ = false;
    int visibleBorderSides_ = 0; ///< sides of the row definition given a visible style
    Cell cell_;
    QList<Cell> rowCells_;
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
