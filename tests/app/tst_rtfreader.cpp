// SPDX-License-Identifier: MIT
#include "widgets/RtfReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

using pursekin::loadRtf;
using pursekin::loadRtfFile;

namespace {

// Block texts joined by newlines. Unlike toPlainText() it keeps no-break spaces and line separators as they are.
QString documentText(const QTextDocument& document)
{
    // Walks every block from begin() until the iterator turns invalid; a QTextDocument always
    // holds at least one block, so an empty load yields one empty string rather than none.
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.append(block.text());
    // N blocks give N-1 newlines, so "a\par\par b" becomes three blocks and reads "a\n\nb".
    return blocks.join(u'\n');
}

// Only direct children of the root frame are looked at, so a table nested inside a cell is not
// returned; the order is the order childFrames() gives.
QList<QTextTable*> tablesOf(const QTextDocument& document)
{
    QList<QTextTable*> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        // qobject_cast returns null for frames that are not tables, so plain frames are skipped
        // rather than counted.
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables.append(table);
    }
    return tables;
}

QString cellText(const QTextTableCell& cell)
{
    // Anchors at the cell's first position and extends to its last, selecting all of the cell's
    // paragraphs but nothing of its neighbours.
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    // selectedText() separates paragraphs with U+2029; turning that into '\n' lets a cell written
    // as "one\par two" compare as "one\ntwo".
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// "a|b|c / d|e|f": cells joined by bars, rows by slashes.
QString tableText(const QTextTable& table)
{
    // An empty cell adds an empty string, so a three-column row whose middle cell alone holds "x"
    // reads "|x|".
    QStringList rows;
    for (int row = 0; row < table.rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.columns(); ++column)
            cells.append(cellText(table.cellAt(row, column)));
        rows.append(cells.join(u'|'));
    }
    return rows.join(u" / ");
}

// A text using every construct the reader knows, for the damaged-input loops.
const QByteArray kSample = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New "
                           "Roman{\\*\\falt Times};}}\n"
                           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
                           "{\\*\\generator Pursekin;}{\\info{\\title Budget}}{\\pict\\bin4 {{}}}\n"
                           "\\pard\\qc\\b\\fs32 Budget\\b0\\fs24\\par\n"
                           "\\pard Caf\\'e9 \\u8364?5 {\\i italic} \\cf1 red\\cf0\\line next\\tab x\\~y\\par\n"
                           "\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx1440\\cellx2880\\cellx5040\n"
                           "\\pard\\intbl Item\\cell\\qr Amount\\cell Note\\cell\\row\n"
                           "\\trowd\\cellx1440\\cellx2880\\cellx5040\n"
                           "\\pard\\intbl Rent\\cell\\qr 500.00\\cell {\\f1\\ul monthly}\\cell\\row\n"
                           "\\pard\\par}";

} // namespace

/// Checks that the RTF reader renders the program's rich texts: characters, formatting, paragraphs and tables, and
/// that damaged files degrade to partial text instead of failing.
class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each slot once per row that its matching _data slot adds, fetching that row's
    // columns with QFETCH.
    void text_data();
    void text();
    void characterFormat_data();
    void characterFormat();
    void alignment_data();
    void alignment();
    void tables_data();
    void tables();
    void tableCellsKeepAlignmentAndWidths();
    void namedBorderSidesDrawUnlessStyledNone();
    void oversizedRowIsBounded();
    void everyPrefixAndDamagedByteOfASampleLoads();
    void loadFromFile();
};

void TestRtfReader::text_data()
{
    // Each row pairs raw RTF bytes with the block text expected after loading them.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // A final \par does not leave an empty trailing block: two \par give "one\ntwo", not
    // "one\ntwo\n".
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 one\\par two\\par}") << "one\ntwo";
    QTest::newRow("last paragraph without par") << QByteArray("{\\rtf1 one\\par two}") << "one\ntwo";
    QTest::newRow("empty paragraph kept") << QByteArray("{\\rtf1 a\\par\\par b}") << "a\n\nb";
    // \line becomes U+2028 inside the same block and \tab a tab character, so the whole row stays
    // one paragraph.
    QTest::newRow("line breaks stay in the paragraph")
        << QByteArray("{\\rtf1 a\\line b\\tab c}") << QString::fromUtf16(u"a\u2028b\tc");
    // Raw CR and LF bytes in the source are formatting only and add nothing to the text.
    QTest::newRow("raw line ends are not text") << QByteArray("{\\rtf1 a\r\nb\nc}") << "abc";
    QTest::newRow("escaped braces and backslash") << QByteArray("{\\rtf1 \\\\ \\{ \\}}") << "\\ { }";
    // \~, \- and \_ become the no-break space, the soft hyphen and the non-breaking hyphen.
    QTest::newRow("control symbols") << QByteArray("{\\rtf1 a\\~b\\-c\\_d}")
                                     << QString::fromUtf16(u"a\u00A0b\u00ADc\u2011d");
    // \'hh is read as a Windows-1252 byte: e9 gives é, 80 gives €, 93 and 94 give the curly double
    // quotes.
    QTest::newRow("windows-1252 escapes")
        << QByteArray("{\\rtf1 Caf\\'e9 \\'80 \\'93q\\'94}") << QString::fromUtf16(u"Café € \u201Cq\u201D");
    // The bytes that Windows-1252 leaves undefined come out as the C1 code point with the same
    // number instead of being dropped.
    QTest::newRow("undefined windows-1252 bytes")
        << QByteArray("{\\rtf1 \\'81\\'8D\\'8f}") << QString::fromUtf16(u"\u0081\u008D\u008F");
    QTest::newRow("unicode skips its fallback") << QByteArray("{\\rtf1 \\u8364?5}") << QString::fromUtf16(u"€5");
    QTest::newRow("uc2 skips two") << QByteArray("{\\rtf1\\uc2 \\u8364??5}") << QString::fromUtf16(u"€5");
    QTest::newRow("uc0 skips none") << QByteArray("{\\rtf1\\uc0 \\u8364 5}") << QString::fromUtf16(u"€5");
    QTest::newRow("uc is scoped to its group")
        << QByteArray("{\\rtf1{\\uc2 \\u233??}\\u233?}") << QString::fromUtf16(u"éé");
    QTest::newRow("hex escape as fallback") << QByteArray("{\\rtf1 \\u233\\'e9!}") << QString::fromUtf16(u"é!");
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1 \\u-3?}") << QString::fromUtf16(u"\uFFFD");
    // -10179 + 65536 = 55357 (0xD83D) and -8704 + 65536 = 56832 (0xDE00). The high and low
    // surrogates combine into one character.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf16(u"\U0001F600");
    QTest::newRow("named characters") << QByteArray("{\\rtf1 \\ldblquote a\\rdblquote\\emdash\\bullet}")
                                      << QString::fromUtf16(u"\u201Ca\u201D\u2014\u2022");
    // Unknown control words are dropped together with their numeric parameter, negative ones
    // included, and the single space that ends them.
    QTest::newRow("unknown words ignored") << QByteArray("{\\rtf1\\foo\\bar12 a\\zzz-5 b\\nosuchword}") << "ab";
    // \bin3 takes the next three bytes as data, so the "{{{" inside the picture never counts as
    // groups. The picture group then closes on its own brace, and only "ok" is left as text.
    QTest::newRow("destinations skipped")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{Normal;}}"
                      "{\\info{\\title T}}{\\*\\generator G;}{\\*\\unknown{x}y}{\\pict\\bin3 {{{ }ok}")
        << "ok";
    // The field instruction is skipped, but the field result is shown as ordinary text.
    QTest::newRow("field result shown") << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}")
                                        << "link";
    // Anything after the brace that closes the outermost group is ignored.
    QTest::newRow("text after the document") << QByteArray("{\\rtf1 a}b") << "a";
    QTest::newRow("control characters dropped")
        << QByteArray("{\\rtf1\\uc0 a") + QByteArray("\0\x01", 2) + "b\\u0 \\u10 c\\'0ad}"
        << "abcd";
    // Input that ends with groups still open keeps the text read so far.
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 {\\b a") << "a";
    // Closing braces before the document starts, or after it ends, neither fail the load nor add
    // text.
    QTest::newRow("stray closing braces") << QByteArray("}}}{\\rtf1 a}}}") << "a";
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 x\\'") << "x";
    QTest::newRow("half hex escape") << QByteArray("{\\rtf1 x\\'4") << "x";
    // An escape with non-hex digits is dropped and its two characters stay as plain text.
    QTest::newRow("bad hex escape") << QByteArray("{\\rtf1 x\\'zz}") << "xzz";
    QTest::newRow("trailing backslash") << QByteArray("{\\rtf1 a\\") << "a";
    QTest::newRow("huge numbers") << QByteArray("{\\rtf1\\fs99999999999999999999999 a\\u-99999999999999999999 "
                                                "\\cf2147483648 b\\uc99999999999 \\u65 cd}")
                                  << "abA";
    // A \bin count longer than the remaining input ends the text there; "abc" counts as binary
    // data and is not shown.
    QTest::newRow("binary longer than the file") << QByteArray("{\\rtf1 x\\bin999999999 abc}") << "x";
    // Groups nested past the reader's depth limit lose their text ("b"), while the text on either
    // side of them ("a", "c") survives.
    QTest::newRow("nesting too deep") << (QByteArray("{\\rtf1 a") + QByteArray(100000, '{') + "b" +
                                          QByteArray(100000, '}') + "c}")
                                      << "ac";
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument document;
    // The document is filled first, so the compare also proves that loadRtf replaces the earlier
    // content instead of appending to it.
    document.setPlainText(QStringLiteral("replaced"));
    loadRtf(document, rtf);
    QCOMPARE(documentText(document), expected);
}

void TestRtfReader::characterFormat_data()
{
    // word is the text to search for, probe names the format property to read, and expected is
    // that property's value as a QVariant.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QVariant>("expected");

    // \deff0 makes font 0 (Arial) apply to text that comes before any \f word.
    const QByteArray fonts = "{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}";
    // The colour table starts with an empty entry, so \cf0 means automatic, \cf1 red and \cf2
    // blue.
    const QByteArray colours = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

    QTest::newRow("bold run") << QByteArray("{\\rtf1 a {\\b bold} after}") << "bold"
                              << "bold" << QVariant(true);
    QTest::newRow("bold ends with its group") << QByteArray("{\\rtf1 a {\\b bold} after}") << "after"
                                              << "bold" << QVariant(false);
    QTest::newRow("b0") << QByteArray("{\\rtf1 \\b on\\b0 off}") << "off"
                        << "bold" << QVariant(false);
    QTest::newRow("italic") << QByteArray("{\\rtf1 \\i it\\i0 x}") << "it"
                            << "italic" << QVariant(true);
    QTest::newRow("underline") << QByteArray("{\\rtf1 \\ul un\\ulnone x}") << "un"
                               << "underline" << QVariant(true);
    QTest::newRow("ulnone") << QByteArray("{\\rtf1 \\ul un\\ulnone off}") << "off"
                            << "underline" << QVariant(false);
    // \plain resets the character properties, so bold set earlier no longer applies to "off".
    QTest::newRow("plain resets") << QByteArray("{\\rtf1 \\b\\i\\fs40 a\\plain off}") << "off"
                                  << "bold" << QVariant(false);
    // \fs counts half points: 32 becomes 16.0 points.
    QTest::newRow("font size in half points") << QByteArray("{\\rtf1 \\fs32 big}") << "big"
                                              << "size" << QVariant(16.0);
    // An odd half-point count keeps its half: 21 becomes 10.5 rather than being rounded.
    QTest::newRow("odd font size") << QByteArray("{\\rtf1 \\fs21 odd}") << "odd"
                                   << "size" << QVariant(10.5);
    QTest::newRow("colour") << colours + "\\cf2 blue\\cf0 auto}"
                            << "blue"
                            << "colour" << QVariant("#0000ff");
    // \cf0 sets no foreground brush at all, which the colour probe reports as an empty string.
    QTest::newRow("cf0 is automatic") << colours + "\\cf2 blue\\cf0 auto}"
                                      << "auto"
                                      << "colour" << QVariant("");
    // An index past the end of the colour table also leaves the text without a colour instead of
    // failing.
    QTest::newRow("colour out of range") << colours + "\\cf9 none}"
                                         << "none"
                                         << "colour" << QVariant("");
    QTest::newRow("font") << fonts + "a \\f1 serif}"
                          << "serif"
                          << "family" << QVariant("Times New Roman");
    QTest::newRow("default font") << fonts + "sans \\f1 b}"
                                  << "sans"
                                  << "family" << QVariant("Arial");
    // The font table entries are not wrapped in braces, so the reader has to split them on ';'.
    QTest::newRow("font table without groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0 Arial;\\f1 Courier New;}\\f1 mono}") << "mono"
        << "family" << QVariant("Courier New");
}

void TestRtfReader::characterFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, word);
    QFETCH(QString, probe);
    QFETCH(QVariant, expected);

    QTextDocument document;
    loadRtf(document, rtf);
    // find() returns a cursor selecting the first match; charFormat() then gives the format of the
    // character before its position, that is, the match's last character.
    const QTextCursor found = document.find(word);
    // On failure the loaded text is printed, which shows what the word was lost to.
    QVERIFY2(!found.isNull(), qPrintable(documentText(document)));
    const QTextCharFormat format = found.charFormat();

    QVariant actual;
    // An unknown probe leaves actual invalid, and the compare then fails.
    if (probe == u"bold")
        actual = format.fontWeight() == QFont::Bold;
    else if (probe == u"italic")
        actual = format.fontItalic();
    else if (probe == u"underline")
        actual = format.fontUnderline();
    else if (probe == u"size")
        actual = format.fontPointSize();
    else if (probe == u"colour")
        actual = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name() : QString();
    else if (probe == u"family")
        actual = format.fontFamilies().toStringList().join(u',');
    QCOMPARE(actual, expected);
}

void TestRtfReader::alignment_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("expected");

    QTest::newRow("ql") << QByteArray("{\\rtf1\\qr a\\par\\ql left\\par}") << "left" << int(Qt::AlignLeft);
    QTest::newRow("qc") << QByteArray("{\\rtf1\\qc mid\\par}") << "mid" << int(Qt::AlignHCenter);
    QTest::newRow("qr") << QByteArray("{\\rtf1\\qr right\\par}") << "right" << int(Qt::AlignRight);
    QTest::newRow("qj") << QByteArray("{\\rtf1\\qj just\\par}") << "just" << int(Qt::AlignJustify);
    // Alignment is a paragraph property that carries across \par until something resets it.
    QTest::newRow("carries to the next paragraph")
        << QByteArray("{\\rtf1\\qr a\\par next\\par}") << "next" << int(Qt::AlignRight);
    QTest::newRow("pard resets") << QByteArray("{\\rtf1\\qc a\\par\\pard left\\par}") << "left" << int(Qt::AlignLeft);
    // Alignment set inside a group reverts when the group closes, even without a \pard.
    QTest::newRow("group end resets") << QByteArray("{\\rtf1{\\qc a\\par}after\\par}") << "after" << int(Qt::AlignLeft);
}

void TestRtfReader::alignment()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, word);
    QFETCH(int, expected);

    QTextDocument document;
    loadRtf(document, rtf);
    const QTextCursor found = document.find(word);
    QVERIFY(!found.isNull());
    // The alignment is read from the format of the block that holds the found word.
    QCOMPARE(int(found.blockFormat().alignment()), expected);
}

void TestRtfReader::tables_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // One string for each top-level table, in document order, in the "a|b / c|d" form of
    // tableText().
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("two rows of three")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a\\cell b\\cell c\\cell\\row"
                      "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl d\\cell e\\cell f\\cell\\row}")
        << QStringList{"a|b|c / d|e|f"};
    // A paragraph outside the table between two rows ends the first table, so the rows land in two
    // separate tables.
    QTest::newRow("body text splits tables")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard between\\par"
                      "\\trowd\\cellx1000\\cellx2000\\intbl c\\cell d\\cell\\row}")
        << QStringList{"a|b", "c|d"};
    // Rows without their own \trowd reuse the last definition. A longer row widens the table, and
    // the earlier rows gain empty cells, so "a|b|".
    QTest::newRow("definition carries over and wider rows widen")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
                      "\\intbl c\\cell d\\cell\\row\\intbl e\\cell f\\cell g\\cell\\row}")
        << QStringList{"a|b| / c|d| / e|f|g"};
    // \intbl without any \trowd still builds a table, sized by the cells it finds.
    QTest::newRow("cells without a definition")
        << QByteArray("{\\rtf1\\intbl a\\cell b\\cell\\row}") << QStringList{"a|b"};
    QTest::newRow("empty cells") << QByteArray("{\\rtf1\\trowd\\cellx1\\cellx2\\cellx3\\intbl\\cell x\\cell\\row}")
                                 << QStringList{"|x|"};
    QTest::newRow("paragraphs in a cell")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\intbl one\\par two\\cell\\row}") << QStringList{"one\ntwo"};
    // A row cut off before \row is still added with the cells read so far.
    QTest::newRow("unfinished row still shown")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b") << QStringList{"a|b"};
}

void TestRtfReader::tables()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);

    QTextDocument document;
    loadRtf(document, rtf);
    QStringList actual;
    for (const QTextTable* table : tablesOf(document))
        actual.append(tableText(*table));
    QCOMPARE(actual, expected);
}

void TestRtfReader::tableCellsKeepAlignmentAndWidths()
{
    QTextDocument document;
    // The table is framed by body paragraphs, which shows it is placed where the rows occur and
    // not appended at the end.
    loadRtf(document, "{\\rtf1 before\\par"
                      "\\trowd\\clbrdrt\\brdrs\\cellx1440\\cellx2880\\cellx5040"
                      "\\pard\\intbl\\qc Item\\cell\\qc Amount\\cell\\qc Note\\cell\\row"
                      "\\trowd\\clbrdrt\\brdrs\\cellx1440\\cellx2880\\cellx5040"
                      "\\pard\\intbl Rent\\cell\\qr 500.00\\cell\\qc monthly\\cell\\row"
                      "\\pard after\\par}");

    const QList<QTextTable*> tables = tablesOf(document);
    QCOMPARE(tables.size(), 1);
    const QTextTable* table = tables.first();
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 3);
    QCOMPARE(tableText(*table), "Item|Amount|Note / Rent|500.00|monthly");

    // Each cell's alignment is taken from its first block.
    const auto alignment = [&](int row, int column) {
        return int(table->cellAt(row, column).firstCursorPosition().blockFormat().alignment());
    };
    for (int column = 0; column < 3; ++column)
        QCOMPARE(alignment(0, column), int(Qt::AlignHCenter));
    // \pard at the start of row 1 resets to left, so the \qc of row 0's last cell does not carry
    // into "Rent".
    QCOMPARE(alignment(1, 0), int(Qt::AlignLeft));
    QCOMPARE(alignment(1, 1), int(Qt::AlignRight));
    QCOMPARE(alignment(1, 2), int(Qt::AlignHCenter));

    // One inch, one inch, an inch and a half, whatever the resolution.
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    // The cell edges 1440, 2880 and 5040 twips give widths 1440, 1440 and 2160; 2160 / 1440 = 1.5.
    // The compares are on ratios, so the twips-to-pixels factor cancels out.
    QCOMPARE(widths.size(), 3);
    for (const QTextLength& width : widths)
        QCOMPARE(width.type(), QTextLength::FixedLength);
    QCOMPARE(widths[1].rawValue(), widths[0].rawValue());
    QCOMPARE(widths[2].rawValue(), widths[0].rawValue() * 1.5);
    // \clbrdrt\brdrs on the cells gives the table a visible border.
    QVERIFY(table->format().border() > 0);

    // The table's whole range lies strictly between "before" and "after".
    QVERIFY(document.find("before").position() < table->firstPosition());
    QVERIFY(document.find("after").position() > table->lastPosition());
}

void TestRtfReader::namedBorderSidesDrawUnlessStyledNone()
{
    // The printable report names the four sides without a style; that still means lines on every side.
    const auto border = [](const QByteArray& definition) {
        QTextDocument document;
        loadRtf(document, "{\\rtf1\\trowd" + definition + "\\cellx1440\\pard\\intbl A\\cell\\row}");
        const QList<QTextTable*> tables = tablesOf(document);
        // -1 marks "no table at all", so a lost table fails the checks instead of looking like a
        // zero border.
        return tables.isEmpty() ? -1.0 : tables.first()->format().border();
    };
    QVERIFY(border("\\clbrdrt\\clbrdrl\\clbrdrb\\clbrdrr") > 0);
    QVERIFY(border("\\clbrdrt\\brdrs") > 0);
    // \brdrnone turns the named side off, and a definition with no border words at all draws none
    // either.
    QCOMPARE(border("\\clbrdrt\\brdrnone"), 0.0);
    QCOMPARE(border(""), 0.0);
}

void TestRtfReader::oversizedRowIsBounded()
{
    // Each of the 1000 definitions uses 2147483647, the largest 32-bit int, as its cell edge, and
    // the row then holds 1000 cells.
    QByteArray rtf = "{\\rtf1\\trowd";
    for (int i = 0; i < 1000; ++i)
        rtf += "\\cellx2147483647";
    rtf += "\\intbl ";
    for (int i = 0; i < 1000; ++i)
        rtf += "x" + QByteArray::number(i) + "\\cell ";
    rtf += "\\row}";

    QTextDocument document;
    loadRtf(document, rtf);
    const QList<QTextTable*> tables = tablesOf(document);
    QCOMPARE(tables.size(), 1);
    // Only the upper bound is checked; the exact column limit is left to the reader.
    QVERIFY(tables.first()->columns() < 100);
    // Cells past the limit are folded into the last one, not lost.
    QVERIFY(documentText(document).contains(u"x999"));
}

void TestRtfReader::everyPrefixAndDamagedByteOfASampleLoads()
{
    // One document is reused for every load below, so each load must fully replace whatever the
    // previous one left.
    QTextDocument document;
    loadRtf(document, kSample);
    // startsWith, because the table and the empty last paragraph follow this text.
    QVERIFY(documentText(document).startsWith(u"Budget\nCafé €5 italic red\u2028next\tx\u00A0y"));
    QCOMPARE(tablesOf(document).size(), 1);

    // Length 0 includes the empty input; every truncation must still leave a document with at
    // least one block.
    for (qsizetype length = 0; length < kSample.size(); ++length) {
        loadRtf(document, kSample.left(length));
        QVERIFY(document.blockCount() >= 1);
    }
    for (qsizetype at = 0; at < kSample.size(); ++at) {
        // Each byte of the sample is overwritten in turn with each of these seven characters. That
        // is 7 loads per position, each of which must complete with a usable document.
        for (const char damage : {'{', '}', '\\', '\'', '-', '9', '\0'}) {
            QByteArray damaged = kSample;
            damaged[at] = damage;
            loadRtf(document, damaged);
            QVERIFY(document.blockCount() >= 1);
        }
    }
}

void TestRtfReader::loadFromFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTextDocument document;
    document.setPlainText(QStringLiteral("kept"));

    // A missing file returns false and leaves the previous content untouched.
    QVERIFY(!loadRtfFile(document, dir.filePath(QStringLiteral("missing.rtf"))));
    QCOMPARE(document.toPlainText(), "kept");

    QFile file(dir.filePath(QStringLiteral("agreement.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1 Terms\\par}");
    file.close();
    // A successful load returns true and replaces "kept" with the file's text.
    QVERIFY(loadRtfFile(document, file.fileName()));
    QCOMPARE(document.toPlainText(), "Terms");
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
