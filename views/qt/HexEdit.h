#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "views/HexEditor.h"
#include "views/HexModel.h"

class QMenu;
class QPainter;

namespace views {

// The length in characters of the dump text of count bytes: 45 for each full line of eight
// bytes (CR LF included), 44 for a last, shorter line.
qsizetype HexDumpLength(uint32_t count);

// Writes the dump text of count bytes to out, which has room for HexDumpLength(count)
// characters: eight bytes a line, "OOOOOOOO : HH HH HH HH HH HH HH HH\tcccccccc" with CR LF after
// each full line; a last line of fewer bytes is padded with blanks and has no line end. Bytes
// that are not printable characters show as ".".
void FormatHexDumpTo(char16_t* out, const uint8_t* data, uint32_t count);

// The same text as a string; empty for a null buffer or a zero count. count must not exceed
// kMaxHexDumpBytes.
QString FormatHexDump(const uint8_t* data, uint32_t count);

// The data view of the Memory, I2C and SPI pages: a multi-line text box in a fixed-pitch font
// that shows a hex dump of the bytes a page gives it. The text, the edits, the caret and the
// selection are its model's (CHexModel), and its editor (CHexEditor) turns input into moves
// and edits of it; the widget paints the lines in sight, translates its events for the editor
// and, through its accessibility adapter (HexEditAccessible.cpp), answers assistive technology.
//
// As a multi-line edit box in a dialog it leaves Tab and Shift+Tab to the focus chain and
// Enter and Escape to the dialog around it.
class CHEXEdit : public QAbstractScrollArea, private IHexEditorHost {
    Q_OBJECT

public:
    // A place in the text: a line and a column within it (0 to the line's length, its line end
    // not counted).
    using Position = CHexModel::Position;

    explicit CHEXEdit(QWidget* parent = nullptr);
    ~CHEXEdit() override;

    // Replaces the whole text with the dump of count bytes from data, in the dump font, scrolled
    // to the top. A null buffer or a zero count changes nothing. Above kMaxHexDumpBytes it
    // throws std::invalid_argument before touching the view, so the view is unchanged; a copy
    // of the bytes that cannot be had throws std::bad_alloc, with the view unchanged too.
    void ShowHexDump(const uint8_t* data, uint32_t count);

    // "Courier New" 14 px, or the system's fixed font at that size where no fixed-pitch face
    // answers to that name.
    const QFont& DumpFont() const { return m_font; }

    // The text as the operator sees it and copies it, lines joined by CR LF. Text() makes the
    // whole of it: meant for small views and tests; the others make only what they cover.
    QString Text() const { return TextRange(0, Model().CharacterCount()); }
    qint64 LineCount() const { return Model().LineCount(); }
    QString LineText(qint64 line) const; // without its line end
    qsizetype LineLength(qint64 line) const { return Model().LineLength(line); }
    qint64 CharacterCount() const { return Model().CharacterCount(); }
    // The characters from offset start up to end (clamped to the text).
    QString TextRange(qint64 start, qint64 end) const;
    qint64 OffsetOf(Position position) const { return Model().OffsetOf(position); }
    Position PositionAt(qint64 offset) const { return Model().PositionAt(offset); }
    const CHexModel& Model() const { return m_editor.Model(); }
    const CHexEditor& Editor() const { return m_editor; }

    // The caret and the selection: the selection runs between the anchor and the caret.
    Position Caret() const { return Model().Caret(); }
    Position Anchor() const { return Model().Anchor(); }
    bool HasSelection() const { return Model().HasSelection(); }
    QString SelectedText() const;
    void SetSelection(Position anchor, Position caret);
    void SetCaret(Position caret) { SetSelection(caret, caret); }
    // The topmost line in sight, and scrolling a line to the top.
    qint64 FirstVisibleLine() const;
    void ScrollToLine(qint64 line);
    // The word (a run of letters and digits, of blanks, or of other characters) at a place.
    Position WordStart(Position position) const { return Model().WordStart(position); }
    Position WordEnd(Position position) const { return Model().WordEnd(position); }

    // What a text box's context menu and keys do.
    void SelectAll();
    void Copy();
    void Cut();
    void Paste();
    void DeleteSelection();
    void Undo();
    bool CanUndo() const { return Model().CanUndo(); }
    // Replaces the selection with text as if typed or pasted (line breaks of any kind start
    // new lines).
    void InsertText(const QString& text);
    // Replaces the characters from offset start up to end with text, the caret behind it.
    void ReplaceRange(qint64 start, qint64 end, const QString& text);

    // The context menu the view opens: Undo, Cut, Copy, Paste, Delete, Select All, the
    // entries that do not apply disabled. The caller owns it.
    QMenu* CreateContextMenu(QWidget* parent);

    // The caret's rectangle and a character's cell in viewport coordinates.
    QRect CaretRect() const;
    QRect CharacterRect(Position position) const;
    // The position under a point of the viewport.
    Position PositionAtPoint(const QPoint& point) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    // IHexEditorHost: the editor's view of the widget.
    int PageLines() const override { return VisibleLines(); }
    int64_t TopLine() const override { return FirstVisibleLine(); }
    void ScrollTopTo(int64_t line) override { ScrollToLine(line); }
    double XOf(int64_t line, int64_t column) const override;
    int64_t ColumnNearX(int64_t line, double x) const override;
    void CaretMoved(bool intoView) override;
    void AboutToEdit(int64_t start, int64_t end, bool whole) override;
    void Edited(int64_t offset, int64_t removed, std::u16string_view inserted, bool whole) override;
    bool CopyToClipboard(int64_t start, int64_t end) override;
    std::u16string ClipboardText() override;
    bool CanPaste() const override;

    void EditsChanged();
    QString TextForNotice() const;
    void DrawLine(QPainter& painter, const QString& text, qreal left, qreal baseline) const;

    qreal LineHeight() const;
    qreal ColumnX(const QString& line, qsizetype column) const;
    qsizetype ColumnAtX(const QString& line, qreal x) const;
    int VisibleLines() const;
    void UpdateScrollRange();
    void EnsureCaretVisible();
    void RestartBlink();
    void NotifyCaret();

    QFont m_font;
    CHexEditor m_editor;
    // What an edit takes away, kept from AboutToEdit for the notice of Edited.
    QString m_removedForNotice;
    bool m_noticeEdit = false;

    int m_xOffset = 0; // how far the text is scrolled sideways, in pixels
    bool m_caretShown = false;
    QBasicTimer m_blink;
};

} // namespace views
