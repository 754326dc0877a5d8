// SPDX-License-Identifier: MIT
#include "widgets/RtfParts.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLength>
#include <QTextTable>
#include <QTextTableFormat>

#include <algorithm>

namespace pursekin::rtf {

namespace {

// The resolution comes from the layout's paint device, then the primary screen, and 96 when
// neither exists.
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

} // namespace

// The DPI is fixed when the writer is made, and every column width converts twips with it.
DocumentWriter::DocumentWriter(QTextDocument& document) : cursor_(&document), dpi_(logicalDpi(document)) {}

QTextCharFormat DocumentWriter::charFormat(const CharProps& props) const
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
    // -1 means no size is set, so the document default applies. For example, 24 half points gives
    // 12 pt.
    if (props.halfPoints > 0) {
        format.setFontPointSize(props.halfPoints / 2.0);
    }
    // -1 falls back to the \deff number. A font number missing from the table leaves the family
    // unset.
    const auto font = styles_.fonts.constFind(props.font >= 0 ? props.font : styles_.defaultFont);
    if (font != styles_.fonts.cend()) {
        format.setFontFamilies({*font});
    }
    // The foreground is set only for an index inside the table whose entry is a valid colour. An
    // entry written without components was stored as an invalid QColor and leaves the default
    // colour.
    if (props.color >= 0 && props.color < styles_.colors.size() && styles_.colors[props.color].isValid()) {
        format.setForeground(styles_.colors[props.color]);
    }
    return format;
}

QTextBlockFormat DocumentWriter::blockFormat(const Paragraph& paragraph)
{
    QTextBlockFormat format;
    if (paragraph.alignment) {
        format.setAlignment(paragraph.alignment);
    }
    return format;
}

void DocumentWriter::writeParagraph(QTextCursor& cursor, const Paragraph& paragraph, Block block) const
{
    // An unused block, such as the document's first block or a new cell's, is filled in place so
    // no empty paragraph comes before it.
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

void DocumentWriter::writeBodyParagraph(const Paragraph& paragraph)
{
    // Body text ends the current table, so the next row starts a new one.
    table_ = nullptr;
    writeParagraph(cursor_, paragraph, cursorBlock_);
    cursorBlock_ = Block::Used;
}

QTextLength DocumentWriter::columnWidth(const RowDefinition& definition, qsizetype column) const
{
    const QList<int>& rights = definition.cellRight;
    if (column >= rights.size()) {
        return QTextLength(QTextLength::VariableLength, 0);
    }
    // Each width is this cell's right edge minus the previous edge, or minus the row's left for
    // column 0, capped at MaxTwips. With left 0 and rights {1440, 4320}, column 1 is 2880 twips,
    // or 192 px at 96 DPI. A column with no edge, or a width of zero or less, is left variable.
    const int left = column == 0 ? definition.left : rights[column - 1];
    const int twips = std::min(rights[column] - left, MaxTwips);
    if (twips <= 0) {
        return QTextLength(QTextLength::VariableLength, 0);
    }
    return QTextLength(QTextLength::FixedLength, twips * dpi_ / TwipsPerInch);
}

void DocumentWriter::writeRow(const QList<Cell>& cells, const RowDefinition& definition)
{
    // A row can have more cells than edges, or the reverse. Taking the larger count gives every
    // cell a column.
    const int columns = static_cast<int>(std::max(cells.size(), definition.cellRight.size()));
    if (!table_) {
        QTextTableFormat format;
        QList<QTextLength> widths;
        for (int column = 0; column < columns; ++column) {
            widths.append(columnWidth(definition, column));
        }
        format.setColumnWidthConstraints(widths);
        format.setAlignment(definition.alignment);
        format.setBorder(definition.borders ? 1 : 0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(2);
        table_ = cursor_.insertTable(1, columns, format);
    } else {
        table_->appendRows(1);
        // A wider row keeps the existing width constraints and adds only the new columns' widths,
        // taken from this row's definition.
        if (table_->columns() < columns) {
            QTextTableFormat format = table_->format();
            QList<QTextLength> widths = format.columnWidthConstraints();
            for (int column = static_cast<int>(widths.size()); column < columns; ++column) {
                widths.append(columnWidth(definition, column));
            }
            table_->appendColumns(columns - table_->columns());
            format.setColumnWidthConstraints(widths);
            table_->setFormat(format);
        }
    }
    // The row just inserted or appended is always the last one.
    const int row = table_->rows() - 1;
    for (qsizetype column = 0; column < cells.size(); ++column) {
        QTextCursor cursor = table_->cellAt(row, static_cast<int>(column)).firstCursorPosition();
        const Cell& cell = cells[column];
        for (qsizetype i = 0; i < cell.size(); ++i) {
            // The first paragraph takes the cell's empty block. Each later one adds a block.
            writeParagraph(cursor, cell[i], i == 0 ? Block::Unused : Block::Used);
        }
    }
    // The cursor moves past the table, and the block there counts as unused, so a following body
    // paragraph fills it instead of adding an empty line.
    cursor_.movePosition(QTextCursor::End);
    cursorBlock_ = Block::Unused;
}

} // namespace pursekin::rtf
