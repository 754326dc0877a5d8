// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace pursekin {

/// Parses RTF bytes (7-bit RTF with \'hh escapes for Windows-1252 bytes and \uN) into the document, replacing its
/// content. Covers what the program's texts use: character formatting (bold, italic, underline, size, colour,
/// font), paragraph alignment, line breaks, tabs and simple tables. Anything else is skipped; malformed input never
/// fails, it just yields whatever text could be recovered.
void loadRtf(QTextDocument& document, const QByteArray& rtf);

/// Reads an RTF file into the document as loadRtf does. Returns false, leaving the document untouched, when the file
/// cannot be read.
bool loadRtfFile(QTextDocument& document, const QString& path);

} // namespace pursekin
