// SPDX-License-Identifier: MIT
#pragma once

#include <QTextEdit>

namespace pursekin {

/// A read-only rich-text view whose text reaches a screen reader as it reads on screen. A plain QTextEdit hands
/// assistive technology the document's raw text, in which every table cell and frame is bounded by characters
/// reserved for QTextDocument's own structure (U+FDD0, U+FDD1) and every paragraph ends in U+2029: a report's
/// rows then read as noise between the figures. Here a table's cells are told apart by tabs and its rows, like
/// paragraphs, by line breaks, one character for one, so every offset still means the same place in the document.
class ReportTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit ReportTextView(QWidget* parent = nullptr);

    /// The document's text from `start` to `end` as assistive technology receives it.
    QString readableText(int start, int end) const;
};

} // namespace pursekin
