// SPDX-License-Identifier: MIT
#include "reports/ReportTextView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace pursekin {

namespace {

/// The view's text for assistive technology. Caret, selection and geometry are the view's own; only the characters
/// QTextDocument keeps for its structure are replaced.
class ReportTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    // The EditableText role makes tools treat the view as a text field; whether it may be edited
    // is told through state().
    explicit ReportTextAccessible(ReportTextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the text interface is answered here; every other interface comes from
        // QAccessibleWidget.
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = view()->isReadOnly();
        // editable is always the opposite of the view's read-only flag.
        s.editable = !s.readOnly;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            // The value is the whole text with structure characters replaced, the same as text(0,
            // characterCount()).
            return view()->readableText(0, characterCount());
        }
        return QAccessibleWidget::text(t);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        const QTextCursor cursor = view()->textCursor();
        *startOffset = selectionIndex == 0 && cursor.hasSelection() ? cursor.selectionStart() : 0;
        *endOffset = selectionIndex == 0 && cursor.hasSelection() ? cursor.selectionEnd() : 0;
    }
    // The view has at most one selection, index 0; any other index reports the range 0 to 0.
    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    // Adding a selection replaces the current one, since the view holds just one.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0) {
            QTextCursor cursor = view()->textCursor();
            cursor.clearSelection();
            view()->setTextCursor(cursor);
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0) {
            return;
        }
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
    }

    int cursorPosition() const override { return view()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(clamped(position));
        view()->setTextCursor(cursor);
    }

    QString text(int startOffset, int endOffset) const override { return view()->readableText(startOffset, endOffset); }
    // One is taken off to drop the document's closing paragraph separator; max keeps an empty
    // document at 0.
    int characterCount() const override { return std::max(0, view()->document()->characterCount() - 1); }

    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(view()->document());
        cursor.setPosition(clamped(offset));
        QRect r = view()->cursorRect(cursor);
        // The width comes from the replaced character, so a cell marker measures as a tab or line
        // break; at the end of the text the empty string gives width 1.
        const QString at = view()->readableText(cursor.position(), cursor.position() + 1);
        r.setWidth(at.isEmpty() ? 1 : QFontMetrics(cursor.charFormat().font()).horizontalAdvance(at));
        // The rectangle is moved from viewport to screen coordinates, the frame offsetAtPoint also
        // takes.
        r.moveTopLeft(view()->viewport()->mapToGlobal(r.topLeft()));
        return r;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(point);
        // A point outside the visible viewport gives -1 rather than the nearest position.
        if (!view()->viewport()->rect().contains(local)) {
            return -1;
        }
        return view()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The caret moves there, end first, so that the start is the part certainly in view.
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(clamped(endIndex));
        view()->setTextCursor(cursor);
        view()->ensureCursorVisible();
        cursor.setPosition(clamped(startIndex));
        view()->setTextCursor(cursor);
        view()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        // No text attributes are given: the range is empty at the offset asked for.
        return {};
    }

private:
    ReportTextView* view() const { return static_cast<ReportTextView*>(widget()); }
    // With 10 characters, an offset of 15 becomes 10 and one of -3 becomes 0.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

QAccessibleInterface* reportTextFactory(const QString& key, QObject* object)
{
    // The factory answers only for this class and an object that really is one; nullptr leaves
    // every other widget to other factories.
    if (key == QLatin1String(ReportTextView::staticMetaObject.className())) {
        if (auto* view = qobject_cast<ReportTextView*>(object)) {
            return new ReportTextAccessible(view);
        }
    }
    return nullptr;
}

} // namespace

ReportTextView::ReportTextView(QWidget* parent) : QTextEdit(parent)
{
    // The function-local static installs the factory once per process, when the first view is
    // made.
    static const bool installed = [] {
        QAccessible::installFactory(reportTextFactory);
        return true;
    }();
    (void)installed;
}

QString ReportTextView::readableText(int start, int end) const
{
    const int count = std::max(0, document()->characterCount() - 1);
    start = std::clamp(start, 0, count);
    // End is clamped to no less than start, so start 5 and end 2 give an empty string rather than
    // a negative length.
    end = std::clamp(end, start, count);
    // The raw text holds one character per document position; a cursor's selected text would not, as a selection
    // across a table's cells widens to whole cells.
    QString text = document()->toRawText().mid(start, end - start);
    for (int i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case 0xFDD0: { // a table cell or frame begins: a row's first cell starts a line, the others a column
            QTextCursor at(document());
            // The position just after the marker lies inside the cell it opens; with a table in
            // its first column, that marker becomes "\n", otherwise "\t", and min keeps the lookup
            // within the text.
            at.setPosition(std::min(start + i + 1, count));
            const QTextTable* table = at.currentTable();
            text[i] = table && table->cellAt(at).column() > 0 ? u'\t' : u'\n';
            break;
        }
        case 0xFDD1: // a frame ends
        case 0x2028: // a line break inside a paragraph
        case 0x2029: // a paragraph ends
            text[i] = u'\n';
            break;
        default:
            break;
        }
    }
    // Each character is replaced in place, so the result has one character per document position
    // and offsets stay aligned with the view's caret and selection.
    return text;
}

} // namespace pursekin
