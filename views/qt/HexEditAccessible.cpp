/*
 * Answers Qt's accessibility calls on a CHEXEdit by turning flat character offsets into the view's
 * positions and back. The factory at the end makes one object for a view; the object keeps no data
 * of its own, so each call reads the view as it is at that moment. Reading goes through TextRange
 * and the editor's PieceAt, editing through ReplaceRange, and selecting through SetSelection and
 * SetCaret. Offsets are int in Qt's interface but 64-bit in the view, so they are narrowed on the
 * way out.
 */
#include "views/qt/HexEditAccessible.h"

#include <QAccessibleWidget>
#include <algorithm>
#include <optional>

#include "views/qt/HexEdit.h"

namespace views {

namespace {

// What a screen reader and a test driving the panel from outside read: the text interface
// answers from the view's lines, made on demand for the range asked.
class CHexEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit CHexEditAccessible(CHEXEdit* view) : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }

    // Qt reaches the text interfaces only through this call. The result is a void pointer, so the
    // cast to the exact base must come first: each base sits at its own address within the object,
    // and a plain this would be read with the wrong vtable.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        // Starting from the widget's own state keeps flags such as focused, disabled and
        // invisible.
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text type) const override
    {
        // The limit is inclusive: a text of 1048576 characters is returned whole, one of 1048577
        // gives an empty value.
        if (type == QAccessible::Value)
            return View()->CharacterCount() <= kWholeTextLimit ? View()->Text() : QString();
        return QAccessibleWidget::text(type);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The view has one selection at most, so only index 0 can name it; otherwise both offsets
        // stay 0.
        if (selectionIndex != 0 || !View()->HasSelection())
            return;
        // A selection made backwards has its anchor after its caret, while Qt expects start before
        // end: anchor 40 and caret 12 are reported as 12 to 40.
        const qint64 a = View()->OffsetOf(View()->Anchor());
        const qint64 c = View()->OffsetOf(View()->Caret());
        *startOffset = static_cast<int>(std::min(a, c));
        *endOffset = static_cast<int>(std::max(a, c));
    }
    int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        // With room for one selection only, adding one replaces the current one.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        // Relies on SetCaret leaving no selection behind; the caret gets its own position, so it
        // does not move.
        if (selectionIndex == 0)
            View()->SetCaret(View()->Caret());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            View()->SetSelection(View()->PositionAt(startOffset), View()->PositionAt(endOffset));
    }
    int cursorPosition() const override
    {
        return static_cast<int>(View()->OffsetOf(View()->Caret()));
    }
    void setCursorPosition(int position) override
    {
        View()->SetCaret(View()->PositionAt(position));
    }
    QString text(int startOffset, int endOffset) const override
    {
        return View()->TextRange(startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        // Finds the piece around the offset, then the piece holding the character just before its
        // start. If the line around offset 25 spans 20 to 30, the second lookup is at 19.
        int start = 0, end = 0;
        textAtOffset(offset, boundary, &start, &end);
        // Start is 0 for the first piece and -1 when no piece was found, so one test covers both.
        // Without a boundary the piece is the whole text and has no neighbour.
        if (boundary == QAccessible::NoBoundary || start <= 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return textAtOffset(start - 1, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        // The end of a piece is exclusive, so it is also the first offset of the next piece: after
        // a line spanning 20 to 30 the second lookup is at 30.
        int start = 0, end = 0;
        textAtOffset(offset, boundary, &start, &end);
        if (boundary == QAccessible::NoBoundary || end < 0 || end >= characterCount()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return textAtOffset(end, boundary, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        const std::optional<CHexEditor::Span> piece =
            View()->Editor().PieceAt(offset, UnitOf(boundary));
        // Both offsets are still -1 here, which the two functions above rely on to see that
        // nothing was found.
        if (!piece)
            return {};
        *startOffset = static_cast<int>(piece->start);
        *endOffset = static_cast<int>(piece->end);
        return View()->TextRange(piece->start, piece->end);
    }
    int characterCount() const override { return static_cast<int>(View()->CharacterCount()); }
    QRect characterRect(int offset) const override
    {
        // The view works in viewport coordinates and Qt asks for screen ones; only the corner
        // needs mapping, as the size stays the same.
        const QRect local = View()->CharacterRect(View()->PositionAt(offset));
        return QRect(View()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = View()->viewport()->mapFromGlobal(point);
        // A point over the frame or a scroll bar is outside the viewport and belongs to no
        // character.
        if (!View()->viewport()->rect().contains(local))
            return -1;
        return static_cast<int>(View()->OffsetOf(View()->PositionAtPoint(local)));
    }
    void scrollToSubstring(int startIndex, int /*endIndex*/) override
    {
        View()->ScrollToLine(View()->PositionAt(startIndex).line);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // One font and colour throughout: no attributes that vary.
        *startOffset = 0;
        *endOffset = characterCount();
        (void)offset;
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override
    {
        View()->ReplaceRange(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override
    {
        // An empty range at the offset makes the replacement a pure insertion.
        View()->ReplaceRange(offset, offset, text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        View()->ReplaceRange(startOffset, endOffset, text);
    }

private:
    // The cast holds because the factory makes this object for a CHEXEdit only.
    CHEXEdit* View() const { return static_cast<CHEXEdit*>(widget()); }

    // A sentence and a paragraph are a line of the dump; no boundary is the whole text.
    static CHexEditor::TextUnit UnitOf(QAccessible::TextBoundaryType boundary)
    {
        switch (boundary) {
        case QAccessible::CharBoundary:
            return CHexEditor::TextUnit::Character;
        case QAccessible::WordBoundary:
            return CHexEditor::TextUnit::Word;
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary:
            return CHexEditor::TextUnit::Line;
        case QAccessible::NoBoundary:
            break;
        }
        return CHexEditor::TextUnit::Document;
    }
};

} // namespace

QAccessibleInterface* HexEditAccessibleFactory(const QString& className, QObject* object)
{
    // Qt tries the names of an object's base classes too, so a class derived from CHEXEdit also
    // matches. Any other name must give nullptr, so that Qt goes on looking. Qt's accessibility
    // cache takes ownership of the new object.
    if (object && object->isWidgetType() &&
        className == QLatin1String(CHEXEdit::staticMetaObject.className()))
        return new CHexEditAccessible(static_cast<CHEXEdit*>(object));
    return nullptr;
}

} // namespace views
