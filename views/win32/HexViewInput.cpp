// The Win32 data view's input: keys, typed characters, the mouse, the clipboard and the context
// menu, each turned into a move or an edit of the view's model.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "views/win32/HexViewWindow.h"

namespace views::win32 {

namespace {

bool Held(int key)
{
    return GetKeyState(key) < 0;
}

} // namespace

// ---- Moves and edits -------------------------------------------------------------------------

void CHexViewWindow::MoveCaret(Position caret, bool extend, bool keepX)
{
    if (!keepX)
        m_desiredX = -1;
    m_model.MoveCaret(caret, extend);
    EnsureCaretVisible();
    NotifyCaret();
}

void CHexViewWindow::SetSelection(Position anchor, Position caret)
{
    m_model.SetSelection(anchor, caret);
    m_desiredX = -1;
    EnsureCaretVisible();
    NotifyCaret();
}

void CHexViewWindow::SelectAll()
{
    // The view stays where it is, as a text box's does.
    m_model.SelectAll();
    InvalidateRect(m_window, nullptr, FALSE);
    PlaceCaret();
    NotifyCaret();
}

void CHexViewWindow::Replace(Position from, Position to, std::u16string_view text, bool typing)
{
    m_model.Replace(from, to, text, typing);
    EditsChanged();
}

void CHexViewWindow::DeleteSelection()
{
    if (m_model.HasSelection())
        Replace(m_model.Anchor(), m_model.Caret(), {}, false);
}

void CHexViewWindow::Undo()
{
    if (m_model.Undo())
        EditsChanged();
}

// ---- The clipboard ---------------------------------------------------------------------------

bool CHexViewWindow::Copy()
{
    if (!m_model.HasSelection())
        return false;
    const int64_t anchor = m_model.OffsetOf(m_model.Anchor());
    const int64_t caret = m_model.OffsetOf(m_model.Caret());
    const int64_t start = std::min(anchor, caret);
    const int64_t count = std::max(anchor, caret) - start;
    std::u16string text;
    try {
        text.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_model.CopyRange(start, start + count, text.data());
    if (!OpenClipboard(m_window))
        return false;
    // Emptying tells the clipboard's owner, this window too, to let go of what it held.
    EmptyClipboard();
    m_copied = std::move(text);
    // Promised, not given: the clipboard asks for it when it is pasted.
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    // A promise gives no handle back to test: what counts is that the clipboard now offers
    // text from this window. Cut deletes only then.
    if (GetClipboardOwner() == m_window && IsClipboardFormatAvailable(CF_UNICODETEXT))
        return true;
    m_copied = std::u16string();
    return false;
}

void CHexViewWindow::RenderCopied() const
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (m_copied.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return;
    auto* text = static_cast<char16_t*>(GlobalLock(memory));
    if (!text) {
        GlobalFree(memory);
        return;
    }
    std::copy(m_copied.begin(), m_copied.end(), text);
    text[m_copied.size()] = u'\0';
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory))
        GlobalFree(memory);
}

void CHexViewWindow::Cut()
{
    if (Copy())
        DeleteSelection();
}

bool CHexViewWindow::CanPaste() const
{
    return IsClipboardFormatAvailable(CF_UNICODETEXT);
}

void CHexViewWindow::Paste()
{
    if (!OpenClipboard(m_window))
        return;
    std::u16string text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* data = static_cast<const char16_t*>(GlobalLock(memory))) {
            // Up to the terminating zero, but never past the block.
            const std::size_t room = GlobalSize(memory) / sizeof(char16_t);
            std::size_t length = 0;
            while (length < room && data[length])
                ++length;
            text.assign(data, length);
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    if (!text.empty())
        Replace(m_model.Anchor(), m_model.Caret(), text, false);
}

// ---- Keys ------------------------------------------------------------------------------------

bool CHexViewWindow::KeyDown(WPARAM key)
{
    const bool shift = Held(VK_SHIFT);
    const bool control = Held(VK_CONTROL);
    const bool alt = Held(VK_MENU);

    // The commands of a text box's keys.
    if (alt) {
        if (key == VK_BACK && !control && !shift) {
            Undo();
            return true;
        }
        return false; // the window's menu and mnemonics
    }
    if (control && !shift) {
        switch (key) {
        case 'A':
            SelectAll();
            return true;
        case 'C':
        case VK_INSERT:
            Copy();
            return true;
        case 'X':
            Cut();
            return true;
        case 'V':
            Paste();
            return true;
        case 'Z':
            Undo();
            return true;
        default:
            break;
        }
    }
    if (shift && !control) {
        if (key == VK_DELETE) {
            Cut();
            return true;
        }
        if (key == VK_INSERT) {
            Paste();
            return true;
        }
    }

    const Position caret = m_model.Caret();
    const Position from = std::min(m_model.Anchor(), caret);
    const Position to = std::max(m_model.Anchor(), caret);
    switch (key) {
    case VK_LEFT:
        if (m_model.HasSelection() && !shift && !control)
            MoveCaret(from, false);
        else
            MoveCaret(control ? m_model.PreviousWord(caret) : m_model.PreviousCharacter(caret),
                      shift);
        return true;
    case VK_RIGHT:
        if (m_model.HasSelection() && !shift && !control)
            MoveCaret(to, false);
        else
            MoveCaret(control ? m_model.NextWord(caret) : m_model.NextCharacter(caret), shift);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        int64_t step = key == VK_PRIOR || key == VK_NEXT ? VisibleLines() : 1;
        if (key == VK_UP || key == VK_PRIOR)
            step = -step;
        const int64_t line = std::clamp<int64_t>(caret.line + step, 0, m_model.LineCount() - 1);
        if (m_desiredX < 0)
            m_desiredX = ColumnX(m_model.LineText(caret.line), caret.column);
        if (std::abs(step) > 1) // a page moves the view with the caret
            ScrollToLine(m_topLine + (line - caret.line));
        MoveCaret({line, ColumnAtX(m_model.LineText(line), m_desiredX)}, shift, true);
        return true;
    }
    case VK_HOME:
        MoveCaret(control ? Position{} : Position{caret.line, 0}, shift);
        return true;
    case VK_END:
        MoveCaret(control ? m_model.EndPosition()
                          : Position{caret.line, m_model.LineLength(caret.line)},
                  shift);
        return true;
    case VK_BACK:
        if (m_model.HasSelection())
            DeleteSelection();
        else if (caret != Position{})
            Replace(control ? m_model.PreviousWord(caret) : m_model.PreviousCharacter(caret), caret,
                    {}, false);
        return true;
    case VK_DELETE:
        if (m_model.HasSelection())
            DeleteSelection();
        else if (caret != m_model.EndPosition())
            Replace(caret, control ? m_model.NextWord(caret) : m_model.NextCharacter(caret), {},
                    false);
        return true;
    default:
        // Enter, Escape and Tab are the dialog's; characters come as WM_CHAR.
        return false;
    }
}

void CHexViewWindow::Character(wchar_t c)
{
    // Control characters (Backspace, Enter, Tab, Ctrl+letter) are keys, not text; Ctrl with Alt
    // (AltGr) types a character.
    if (c < 0x20 || c == 0x7F)
        return;
    if (Held(VK_CONTROL) && !Held(VK_MENU))
        return;
    const char16_t typed = static_cast<char16_t>(c);
    Replace(m_model.Anchor(), m_model.Caret(), std::u16string_view(&typed, 1), true);
}

// ---- The mouse -------------------------------------------------------------------------------

void CHexViewWindow::MouseDown(POINT point, bool shift)
{
    if (GetFocus() != m_window)
        SetFocus(m_window);
    MoveCaret(PositionAtPoint(point), shift);
    m_dragging = true;
    SetCapture(m_window);
}

void CHexViewWindow::MouseMove(POINT point)
{
    if (m_dragging)
        MoveCaret(PositionAtPoint(point), true);
}

void CHexViewWindow::DoubleClick(POINT point)
{
    const Position position = PositionAtPoint(point);
    m_model.MoveCaret(m_model.WordStart(position), false);
    MoveCaret(m_model.WordEnd(position), true);
    m_dragging = false;
    if (GetCapture() == m_window)
        ReleaseCapture();
}

// ---- The context menu ------------------------------------------------------------------------

HMENU CHexViewWindow::CreateContextMenu() const
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    const auto add = [menu](UINT command, const wchar_t* text, bool enabled) {
        AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command, text);
    };
    const bool selection = m_model.HasSelection();
    add(kMenuUndo, L"&Undo", m_model.CanUndo());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(kMenuCut, L"Cu&t", selection);
    add(kMenuCopy, L"&Copy", selection);
    add(kMenuPaste, L"&Paste", CanPaste());
    add(kMenuDelete, L"&Delete", selection);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const bool allSelected =
        m_model.Anchor() == Position{} && m_model.Caret() == m_model.EndPosition();
    add(kMenuSelectAll, L"Select &All", m_model.CharacterCount() > 0 && !allSelected);
    return menu;
}

void CHexViewWindow::ContextMenu(POINT screen)
{
    if (GetFocus() != m_window)
        SetFocus(m_window);
    if (screen.x == -1 && screen.y == -1) { // from the keyboard: at the caret
        const RECT cell = CharacterRect(m_model.Caret());
        screen = {cell.left, cell.bottom};
        ClientToScreen(m_window, &screen);
    }
    HMENU menu = CreateContextMenu();
    if (!menu)
        return;
    const UINT command =
        static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         screen.x, screen.y, 0, m_window, nullptr));
    DestroyMenu(menu);
    if (command == kMenuSelectAll)
        SelectAll();
    else if (command)
        SendMessageW(m_window, command, 0, 0);
}

} // namespace views::win32
