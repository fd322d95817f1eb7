/*
 * Turns keys, typed text, mouse actions and commands into caret moves and edits of m_model, and
 * tells m_host, which supplies what depends on the screen and the clipboard. An edit is framed by
 * two host calls, AboutToEdit before the model changes and Edited after it, both with offsets into
 * the old text. m_desiredX, negative when unset, carries the horizontal place from one vertical
 * move to the next. The last part leaves caret and text alone: it works on character offsets,
 * finding the bounds of characters, words, lines and the whole text and moving spans over them.
 */
#include "views/HexEditor.h"

#include <algorithm>
#include <cstdlib>

namespace views {

// The host is held by reference, so it has to outlive the editor.
CHexEditor::CHexEditor(IHexEditorHost& host, CHexModel::WordCharacter isWordCharacter)
    : m_host(host), m_model(isWordCharacter)
{
}

// When the model refuses the dump, the remembered horizontal place is kept along with the false
// result. The host is not called here, so showing the new text is up to the caller.
bool CHexEditor::ShowHexDump(const uint8_t* data, uint32_t count)
{
    if (!m_model.ShowHexDump(data, count))
        return false;
    m_desiredX = -1;
    return true;
}

// ---- Keys ------------------------------------------------------------------------------------

std::optional<CHexEditor::Command> CHexEditor::CommandOf(Key key, Modifiers modifiers)
{
    // The whole set of modifiers is compared, not single bits. Ctrl+Shift+C therefore matches no
    // case and gives no command.
    switch (modifiers) {
    case kAlt:
        if (key == Key::Backspace)
            return Command::Undo;
        break;
    case kControl:
        switch (key) {
        case Key::A:
            return Command::SelectAll;
        case Key::C:
        case Key::Insert:
            return Command::Copy;
        case Key::X:
            return Command::Cut;
        case Key::V:
            return Command::Paste;
        case Key::Z:
            return Command::Undo;
        default:
            break;
        }
        break;
    case kShift:
        if (key == Key::Delete)
            return Command::Cut;
        if (key == Key::Insert)
            return Command::Paste;
        break;
    default:
        break;
    }
    return std::nullopt;
}

bool CHexEditor::MovesOrDeletes(Key key)
{
    switch (key) {
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
    case Key::Backspace:
    case Key::Delete:
        return true;
    default:
        return false;
    }
}

// Alt+Backspace and Shift+Delete would be carried out here as plain deletions, so a caller has to
// try CommandOf first. The result tells whether the key belongs to this group, not whether
// anything changed: Backspace at the start of the text still returns true.
bool CHexEditor::KeyPress(Key key, Modifiers modifiers)
{
    if (!MovesOrDeletes(key))
        return false;
    const bool shift = modifiers & kShift;
    const bool control = modifiers & kControl;
    // Caret and selection are read once, before any case changes them.
    const Position caret = m_model.Caret();
    const bool selection = m_model.HasSelection();
    switch (key) {
    case Key::Left:
        if (selection && !shift && !control) // the selection collapses to its start
            MoveCaret(std::min(m_model.Anchor(), caret), false);
        else
            MoveCaret(control ? m_model.PreviousWord(caret) : m_model.PreviousCharacter(caret),
                      shift);
        break;
    case Key::Right:
        // The mirror of Left: a plain Right puts the caret at the later end of the selection,
        // whichever end it was on.
        if (selection && !shift && !control)
            MoveCaret(std::max(m_model.Anchor(), caret), false);
        else
            MoveCaret(control ? m_model.NextWord(caret) : m_model.NextCharacter(caret), shift);
        break;
    case Key::Up:
        MoveLines(-1, shift);
        break;
    case Key::Down:
        MoveLines(1, shift);
        break;
    case Key::PageUp:
        MoveLines(-m_host.PageLines(), shift);
        break;
    case Key::PageDown:
        MoveLines(m_host.PageLines(), shift);
        break;
    case Key::Home:
        MoveCaret(control ? Position{} : Position{caret.line, 0}, shift);
        break;
    case Key::End:
        // The column after the last character is a valid caret place, so End uses the line's
        // length, not the length less one.
        MoveCaret(control ? m_model.EndPosition()
                          : Position{caret.line, m_model.LineLength(caret.line)},
                  shift);
        break;
    case Key::Backspace:
        if (selection)
            DeleteSelection();
        else if (caret != Position{})
            Replace(control ? m_model.PreviousWord(caret) : m_model.PreviousCharacter(caret), caret,
                    {}, false);
        break;
    case Key::Delete:
        if (selection)
            DeleteSelection();
        else if (caret != m_model.EndPosition())
            Replace(caret, control ? m_model.NextWord(caret) : m_model.NextCharacter(caret), {},
                    false);
        break;
    default:
        break;
    }
    return true;
}

// Moves the caret by step lines, negative for up, and stops at the first or last line. It calls
// the model's MoveCaret directly because the editor's own would reset m_desiredX.
void CHexEditor::MoveLines(int64_t step, bool extend)
{
    const Position caret = m_model.Caret();
    const int64_t line = std::clamp<int64_t>(caret.line + step, 0, m_model.LineCount() - 1);
    // Up and down keep to the place across where the moves began, not to the column.
    if (m_desiredX < 0)
        m_desiredX = m_host.XOf(caret.line, caret.column);
    if (std::abs(step) > 1) // a page moves the view with the caret
        m_host.ScrollTopTo(m_host.TopLine() + (line - caret.line));
    m_model.MoveCaret({line, m_host.ColumnNearX(line, m_desiredX)}, extend);
    m_host.CaretMoved(true);
}

bool CHexEditor::IsTyped(std::u16string_view text, Modifiers modifiers)
{
    // Ctrl with Alt is let through because AltGr is reported that way on some keyboards; Ctrl
    // alone belongs to commands.
    if ((modifiers & kControl) && !(modifiers & kAlt))
        return false;
    if (text.empty())
        return false;
    // A single control character refuses the whole text, so Enter's 0x0D or the 0x7F of Delete is
    // never inserted by typing.
    return std::none_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

bool CHexEditor::Type(std::u16string_view text, Modifiers modifiers)
{
    if (!IsTyped(text, modifiers))
        return false;
    // The flag marks the edit as typing for the model; pasting and deleting pass false.
    ReplaceSelection(text, true);
    return true;
}

// ---- Commands --------------------------------------------------------------------------------

void CHexEditor::Do(Command command)
{
    switch (command) {
    case Command::Undo:
        Undo();
        break;
    case Command::Cut:
        Cut();
        break;
    case Command::Copy:
        Copy();
        break;
    case Command::Paste:
        Paste();
        break;
    case Command::Delete:
        DeleteSelection();
        break;
    case Command::SelectAll:
        SelectAll();
        break;
    }
}

// Paste depends on the host's clipboard, the other commands on the model. Select All is off for an
// empty text and when the selection already runs from start to end, but on when the same range was
// selected backwards.
bool CHexEditor::Enabled(Command command) const
{
    switch (command) {
    case Command::Undo:
        return m_model.CanUndo();
    case Command::Cut:
    case Command::Copy:
    case Command::Delete:
        return m_model.HasSelection();
    case Command::Paste:
        return m_host.CanPaste();
    case Command::SelectAll:
        return m_model.CharacterCount() > 0 &&
               !(m_model.Anchor() == Position{} && m_model.Caret() == m_model.EndPosition());
    }
    return false;
}

// ---- The mouse -------------------------------------------------------------------------------

void CHexEditor::Press(Position cell, bool extend)
{
    MoveCaret(cell, extend);
    m_dragging = true;
}

// Without a Press before it, or after a double click, a mouse move changes nothing.
void CHexEditor::Drag(Position cell)
{
    if (m_dragging)
        MoveCaret(cell, true);
}

void CHexEditor::DoubleClick(Position cell)
{
    // The first step goes to the model alone, so the host hears of one finished selection and not
    // of the caret's stop at the word's start.
    m_model.MoveCaret(m_model.WordStart(cell), false);
    MoveCaret(m_model.WordEnd(cell), true);
    m_dragging = false;
}

// ---- Moves and edits -------------------------------------------------------------------------

void CHexEditor::MoveCaret(Position caret, bool extend)
{
    // A sideways move or a click gives up the remembered place; the next Up or Down measures a new
    // one.
    m_desiredX = -1;
    m_model.MoveCaret(caret, extend);
    m_host.CaretMoved(true);
}

void CHexEditor::SetSelection(Position anchor, Position caret)
{
    m_model.SetSelection(anchor, caret);
    m_desiredX = -1;
    m_host.CaretMoved(true);
}

void CHexEditor::SelectAll()
{
    // The view stays where it is, as a text box's does.
    m_model.SelectAll();
    m_host.CaretMoved(false);
}

void CHexEditor::Replace(Position from, Position to, std::u16string_view text, bool typing)
{
    // Offsets are taken before the edit, since the positions may mean something else afterwards.
    // from and to may come in either order; the host gets them sorted.
    const int64_t start = m_model.OffsetOf(std::min(from, to));
    const int64_t end = m_model.OffsetOf(std::max(from, to));
    m_host.AboutToEdit(start, end, false);
    m_model.Replace(from, to, text, typing);
    m_desiredX = -1;
    // The host learns the old range by start and length: replacing offsets 10 to 14 with one
    // character reports start 10, length 4 and that character.
    m_host.Edited(start, end - start, text, false);
}

void CHexEditor::DeleteSelection()
{
    if (m_model.HasSelection())
        ReplaceSelection({}, false);
}

bool CHexEditor::Undo()
{
    if (!m_model.CanUndo())
        return false;
    // The length has to be read before the undo changes it. Undo reports the whole old text as
    // affected, not the exact range, and passes no new text, so the host has to read the result
    // from the model.
    const int64_t before = m_model.CharacterCount();
    m_host.AboutToEdit(0, before, true);
    m_model.Undo();
    m_desiredX = -1;
    m_host.Edited(0, before, {}, true);
    return true;
}

bool CHexEditor::Copy()
{
    if (!m_model.HasSelection())
        return false;
    const int64_t anchor = m_model.OffsetOf(m_model.Anchor());
    const int64_t caret = m_model.OffsetOf(m_model.Caret());
    // The host gets a range of offsets, not the text. Its answer is passed on because Cut deletes
    // nothing when copying failed.
    return m_host.CopyToClipboard(std::min(anchor, caret), std::max(anchor, caret));
}

void CHexEditor::Cut()
{
    // Only what the clipboard took is deleted.
    if (Copy())
        DeleteSelection();
}

void CHexEditor::Paste()
{
    const std::u16string text = m_host.ClipboardText();
    // An empty clipboard text must not reach ReplaceSelection, where it would delete the
    // selection.
    if (!text.empty())
        ReplaceSelection(text, false);
}

// ---- Moves by unit ---------------------------------------------------------------------------

int64_t CHexEditor::NextBoundary(int64_t offset, TextUnit unit) const
{
    const int64_t count = m_model.CharacterCount();
    // At the end of the text the offset is returned unchanged or clamped to the count. MoveOver
    // relies on this to stop.
    if (offset >= count)
        return count;
    const Position at = m_model.PositionAt(offset);
    switch (unit) {
    case TextUnit::Character:
        return m_model.OffsetOf(m_model.NextCharacter(at));
    case TextUnit::Word: {
        const int64_t next = m_model.OffsetOf(m_model.NextWord(at));
        // If the model finds no later word, the rest of the text counts as part of this one.
        return next > offset ? next : count;
    }
    case TextUnit::Line:
        return at.line + 1 < m_model.LineCount() ? m_model.OffsetOf({at.line + 1, 0}) : count;
    case TextUnit::Document:
        break;
    }
    return count;
}

int64_t CHexEditor::UnitStart(int64_t offset, TextUnit unit) const
{
    const int64_t count = m_model.CharacterCount();
    if (count == 0)
        return 0;
    // The recursion goes one step deep: in a text that is not empty, the character before the end
    // starts below count.
    if (offset >= count) // the end belongs to the unit of the last character
        return UnitStart(m_model.OffsetOf(m_model.PreviousCharacter(m_model.EndPosition())), unit);
    const Position at = m_model.PositionAt(offset);
    switch (unit) {
    case TextUnit::Character:
        return m_model.OffsetOf(at);
    case TextUnit::Word: {
        // The words of a line follow each other from its start; the line end is one more.
        Position start{at.line, 0};
        for (;;) {
            // The walk stops at the last word start not after the given place. With words starting
            // at columns 0, 11 and 14, column 12 gives 11. The test for next <= start ends the
            // loop if the model makes no progress.
            const Position next = m_model.NextWord(start);
            if (next.line != at.line || next <= start || next > at)
                break;
            start = next;
        }
        return m_model.OffsetOf(start);
    }
    case TextUnit::Line:
        return m_model.OffsetOf({at.line, 0});
    case TextUnit::Document:
        break;
    }
    return 0;
}

int64_t CHexEditor::PreviousBoundary(int64_t offset, TextUnit unit) const
{
    if (offset <= 0 || unit == TextUnit::Document)
        return 0;
    if (unit == TextUnit::Character)
        return m_model.OffsetOf(m_model.PreviousCharacter(m_model.PositionAt(offset)));
    const int64_t start = UnitStart(offset, unit);
    // Inside a unit the boundary before is its own start; exactly on a start, it is the start of
    // the unit before. With lines starting at 0 and 45, offset 50 gives 45 and offset 45 gives 0.
    return start < offset ? start : UnitStart(offset - 1, unit);
}

// Moves offset by count units, backwards for a negative count, and returns the units really moved
// with the same sign. At most one of the two loops runs: three steps asked with two left return 2,
// and the second loop's condition is then false.
int CHexEditor::MoveOver(int64_t& offset, TextUnit unit, int count) const
{
    int moved = 0;
    while (moved < count) {
        const int64_t next = NextBoundary(offset, unit);
        if (next == offset)
            break;
        offset = next;
        ++moved;
    }
    while (moved > count) {
        const int64_t previous = PreviousBoundary(offset, unit);
        if (previous == offset)
            break;
        offset = previous;
        --moved;
    }
    return moved;
}

CHexEditor::Span CHexEditor::Enclosing(Span span, TextUnit unit) const
{
    if (unit == TextUnit::Document)
        return {0, m_model.CharacterCount()};
    // Just the start of the span decides: a span over two words shrinks or grows to the unit that
    // holds its start.
    const int64_t start = UnitStart(span.start, unit);
    return {start, NextBoundary(start, unit)};
}

int CHexEditor::MoveSpan(Span& span, TextUnit unit, int count) const
{
    if (count == 0)
        return 0;
    if (span.start == span.end) { // an insertion point moves as one
        const int moved = MoveOver(span.start, unit, count);
        span.end = span.start;
        return moved;
    }
    const int64_t total = m_model.CharacterCount();
    int64_t start = UnitStart(span.start, unit);
    int moved = 0;
    while (moved < count) {
        const int64_t next = NextBoundary(start, unit);
        // A span with content stops on the last unit and does not pass to the empty place behind
        // it. With three filled lines and the span on the second, a count of 5 moves by 1.
        if (next == start || next >= total)
            break;
        start = next;
        ++moved;
    }
    // Going back counts from the start of the unit, so -1 from the middle of a line gives the line
    // before it.
    if (count < 0)
        moved = MoveOver(start, unit, count);
    // The moved span covers one whole unit, whatever its length was before.
    span = {start, NextBoundary(start, unit)};
    return moved;
}

std::optional<CHexEditor::Span> CHexEditor::PieceAt(int64_t offset, TextUnit unit) const
{
    const int64_t count = m_model.CharacterCount();
    // The offset just behind the last character is accepted, so a caret at the end of the text
    // gets an answer too.
    if (offset < 0 || offset > count)
        return std::nullopt;
    const Position at = m_model.PositionAt(offset);
    const int64_t lineStart = m_model.OffsetOf({at.line, 0});
    const int64_t lineEnd = lineStart + m_model.LineLength(at.line); // where its line end begins
    // A line end takes two characters, CR and LF. A line of 43 characters starting at 45 ends at
    // 88, and the next one starts at 90; the last line has no line end and stops at count.
    const int64_t nextLine = at.line + 1 < m_model.LineCount() ? lineEnd + 2 : count;
    switch (unit) {
    case TextUnit::Character:
        // At the end of the text the minimum makes the span empty instead of running past it.
        return Span{offset, std::min<int64_t>(offset + 1, count)};
    case TextUnit::Word:
        if (offset >= lineEnd) // the line end counts as one word
            return Span{lineEnd, nextLine};
        return Span{m_model.OffsetOf(m_model.WordStart(at)), m_model.OffsetOf(m_model.WordEnd(at))};
    case TextUnit::Line:
        return Span{lineStart, nextLine};
    case TextUnit::Document:
        break;
    }
    return Span{0, count};
}

} // namespace views
