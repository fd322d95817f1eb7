// The Win32 data view's input: keys, typed characters, the mouse and the context menu,
// translated into the calls of its editor, which moves and edits.
#include "views/win32/HexViewWindow.h"

namespace views::win32 {

namespace {

using Key = CHexEditor::Key;

// GetKeyState sets the high bit of its 16-bit result while the key is down, which makes the value
// negative. The low bit, the toggle state, does not affect the sign. The state is that of the
// message being handled, not of the moment of the call.
bool Held(int key)
{
    return GetKeyState(key) < 0;
}

CHexEditor::Modifiers HeldModifiers()
{
    CHexEditor::Modifiers held = CHexEditor::kNone;
    if (Held(VK_SHIFT))
        held |= CHexEditor::kShift;
    if (Held(VK_CONTROL))
        held |= CHexEditor::kControl;
    if (Held(VK_MENU))
        held |= CHexEditor::kAlt;
    return held;
}

Key KeyOf(WPARAM key)
{
    // The letter keys have the uppercase ASCII codes as their virtual keys, whatever Shift or Caps
    // Lock say, so 'A' covers both cases.
    switch (key) {
    case VK_LEFT:
        return Key::Left;
    case VK_RIGHT:
        return Key::Right;
    case VK_UP:
        return Key::Up;
    case VK_DOWN:
        return Key::Down;
    case VK_HOME:
        return Key::Home;
    case VK_END:
        return Key::End;
    case VK_PRIOR:
        return Key::PageUp;
    case VK_NEXT:
        return Key::PageDown;
    case VK_BACK:
        return Key::Backspace;
    case VK_DELETE:
        return Key::Delete;
    case VK_INSERT:
        return Key::Insert;
    case 'A':
        return Key::A;
    case 'C':
        return Key::C;
    case 'V':
        return Key::V;
    case 'X':
        return Key::X;
    case 'Z':
        return Key::Z;
    default:
        // Enter, Escape and Tab are the dialog's; characters come as WM_CHAR.
        return Key::Other;
    }
}

} // namespace

// ---- Keys and characters ---------------------------------------------------------------------

bool CHexViewWindow::KeyDown(WPARAM key)
{
    // True means the key was used. Commands are looked up before Alt is ruled out, so a
    // combination with Alt that CommandOf knows still runs, and it counts as used whatever Do
    // achieved.
    const Key pressed = KeyOf(key);
    const CHexEditor::Modifiers modifiers = HeldModifiers();
    if (const auto command = CHexEditor::CommandOf(pressed, modifiers)) {
        m_editor.Do(*command);
        return true;
    }
    // Other keys with Alt are the window's menu and mnemonics.
    if (modifiers & CHexEditor::kAlt)
        return false;
    return m_editor.KeyPress(pressed, modifiers);
}

void CHexViewWindow::Character(wchar_t c)
{
    // Control characters (Backspace, Enter, Tab, Ctrl+letter) are keys, not text.
    const char16_t typed = static_cast<char16_t>(c);
    // The view of one UTF-16 unit points at a local, valid during this call. A character beyond 16
    // bits comes as two messages and so as two calls.
    m_editor.Type(std::u16string_view(&typed, 1), HeldModifiers());
}

// ---- The mouse -------------------------------------------------------------------------------

void CHexViewWindow::MouseDown(POINT point, bool shift)
{
    if (GetFocus() != m_window)
        SetFocus(m_window);
    // Capture keeps mouse moves coming after the pointer leaves the window, so that MouseMove can
    // go on extending what Press began here.
    m_editor.Press(PositionAtPoint(point), shift);
    SetCapture(m_window);
}

void CHexViewWindow::MouseMove(POINT point)
{
    if (m_editor.Dragging())
        m_editor.Drag(PositionAtPoint(point));
}

void CHexViewWindow::DoubleClick(POINT point)
{
    m_editor.DoubleClick(PositionAtPoint(point));
    // ReleaseCapture takes no window, so ask first whether the capture is this window's.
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
    using Command = CHexEditor::Command;
    add(kMenuUndo, L"&Undo", m_editor.Enabled(Command::Undo));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(kMenuCut, L"Cu&t", m_editor.Enabled(Command::Cut));
    add(kMenuCopy, L"&Copy", m_editor.Enabled(Command::Copy));
    add(kMenuPaste, L"&Paste", m_editor.Enabled(Command::Paste));
    add(kMenuDelete, L"&Delete", m_editor.Enabled(Command::Delete));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(kMenuSelectAll, L"Select &All", m_editor.Enabled(CHexEditor::Command::SelectAll));
    return menu;
}

void CHexViewWindow::ContextMenu(POINT screen)
{
    if (GetFocus() != m_window)
        SetFocus(m_window);
    if (screen.x == -1 && screen.y == -1) { // from the keyboard: at the caret
        // The cell's bottom left corner puts the menu under the caret and leaves its character
        // readable. CharacterRect works in client coordinates, hence the conversion.
        const RECT cell = CharacterRect(Model().Caret());
        screen = {cell.left, cell.bottom};
        ClientToScreen(m_window, &screen);
    }
    HMENU menu = CreateContextMenu();
    if (!menu)
        return;
    // TPM_RETURNCMD makes the call return the chosen entry's identifier, or 0 when the menu is
    // dismissed, and TPM_NONOTIFY keeps the menu from notifying the window as well.
    const UINT command =
        static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         screen.x, screen.y, 0, m_window, nullptr));
    DestroyMenu(menu);
    // Select All can't be sent like the others: EM_SETSEL with both parameters 0 means the empty
    // selection from 0 to 0. The other entries' messages take no parameters.
    if (command == kMenuSelectAll)
        m_editor.SelectAll();
    else if (command)
        SendMessageW(m_window, command, 0, 0);
}

} // namespace views::win32
