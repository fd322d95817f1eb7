// The Win32 data view as its editor's host: what the editor learns of the window's geometry,
// what the window does after the editor's moves and edits, the clipboard, and the text messages
// of an edit box that the dialogs around it send.
#include <algorithm>
#include <new>
#include <string_view>

#include "views/win32/HexViewWindow.h"

namespace views::win32 {

// ---- The editor's host -----------------------------------------------------------------------

double CHexViewWindow::XOf(int64_t line, int64_t column) const
{
    return ColumnX(Model().LineText(line), column);
}

int64_t CHexViewWindow::ColumnNearX(int64_t line, double x) const
{
    // x is always one that XOf gave: whole pixels.
    return ColumnAtX(Model().LineText(line), static_cast<int>(x));
}

void CHexViewWindow::CaretMoved(bool intoView)
{
    if (intoView) {
        EnsureCaretVisible();
    } else {
        InvalidateRect(m_window, nullptr, FALSE);
        PlaceCaret();
    }
    NotifyCaret();
}

void CHexViewWindow::Edited(int64_t, int64_t, std::u16string_view, bool)
{
    EditsChanged();
}

void CHexViewWindow::EditsChanged()
{
    EnsureCaretVisible();
    NotifyText();
    NotifyCaret();
    // The parent learns of the operator's edits as from an edit box.
    if (HWND parent = GetParent(m_window))
        SendMessageW(parent, WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(m_window), static_cast<WORD>(EN_CHANGE)),
                     reinterpret_cast<LPARAM>(m_window));
}

// ---- The clipboard ---------------------------------------------------------------------------

bool CHexViewWindow::CopyToClipboard(int64_t start, int64_t end)
{
    std::u16string text;
    try {
        text.resize(static_cast<std::size_t>(end - start));
    } catch (const std::bad_alloc&) {
        return false;
    }
    Model().CopyRange(start, end, text.data());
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

bool CHexViewWindow::CanPaste() const
{
    return IsClipboardFormatAvailable(CF_UNICODETEXT);
}

std::u16string CHexViewWindow::ClipboardText()
{
    if (!OpenClipboard(m_window))
        return {};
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
    return text;
}

// ---- The text messages -----------------------------------------------------------------------

LRESULT CHexViewWindow::GetText(WPARAM size, wchar_t* buffer) const
{
    if (!buffer || size == 0)
        return 0;
    // Bounded by the caller's buffer: a big dump is never made whole for it.
    const int64_t count =
        std::min<int64_t>(Model().CharacterCount(), static_cast<int64_t>(size) - 1);
    Model().CopyRange(0, count, reinterpret_cast<char16_t*>(buffer));
    buffer[count] = L'\0';
    return static_cast<LRESULT>(count);
}

LRESULT CHexViewWindow::GetSelection(DWORD* start, DWORD* end) const
{
    const int64_t anchor = Model().OffsetOf(Model().Anchor());
    const int64_t caret = Model().OffsetOf(Model().Caret());
    const auto first = static_cast<DWORD>(std::min(anchor, caret));
    const auto last = static_cast<DWORD>(std::max(anchor, caret));
    if (start)
        *start = first;
    if (end)
        *end = last;
    return first > 0xFFFF || last > 0xFFFF ? -1 : static_cast<LRESULT>(MAKELONG(first, last));
}

void CHexViewWindow::SetSelectionOffsets(int64_t start, int64_t end)
{
    const int64_t count = Model().CharacterCount();
    if (start < 0) { // as an edit box: no selection, the caret stays
        m_editor.SetSelection(Model().Caret(), Model().Caret());
        return;
    }
    if (end < 0)
        end = count;
    m_editor.SetSelection(Model().PositionAt(std::min(start, count)),
                          Model().PositionAt(std::min(end, count)));
}

} // namespace views::win32
