// SPDX-License-Identifier: MIT
#pragma once

// The pieces the RTF reader is made of: the control words it knows, the character and paragraph properties it
// gathers, and the writer that puts finished paragraphs and rows into the QTextDocument. Only the reader's own
// files include this header.

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextCursor>

#include <string_view>

class QTextBlockFormat;
class QTextCharFormat;
class QTextDocument;
class QTextLength;
class QTextTable;

namespace pursekin::rtf {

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

/// The control word of that name; Word::Unknown for one the reader ignores.
WordInfo lookupWord(std::string_view name);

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

/// The fonts and colours the document's header names, by number.
struct Styles
{
    QHash<int, QString> fonts;
    int defaultFont = -1; ///< \deff
    QList<QColor> colors;
};

/// Writes finished paragraphs and table rows at the end of a QTextDocument. Consecutive rows make one table, a row
/// with more cells than the table so far widens it, and body text ends the table.
class DocumentWriter
{
public:
    explicit DocumentWriter(QTextDocument& document);

    /// The whole document is one undo step and one layout pass.
    void beginEdit() { cursor_.beginEditBlock(); }
    void endEdit() { cursor_.endEditBlock(); }
    Styles& styles() { return styles_; }

    void writeBodyParagraph(const Paragraph& paragraph);
    void writeRow(const QList<Cell>& cells, const RowDefinition& definition);

private:
    QTextCharFormat charFormat(const CharProps& props) const;
    static QTextBlockFormat blockFormat(const Paragraph& paragraph);
    /// Writes the paragraph at the cursor: into the current block when it is still unused, otherwise a new one.
    void writeParagraph(QTextCursor& cursor, const Paragraph& paragraph, Block block) const;
    QTextLength columnWidth(const RowDefinition& definition, qsizetype column) const;

    QTextCursor cursor_;
    const qreal dpi_;
    Styles styles_;
    Block cursorBlock_ = Block::Unused;
    QTextTable* table_ = nullptr; ///< the table that the next row joins, until body text intervenes
};

} // namespace pursekin::rtf
