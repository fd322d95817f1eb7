#pragma once

// The Win32 side of the dialog layer, for the code that may know Win32: the application shell,
// the toolkit's own tests. Pages never include it.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
// Our own functions carry these names; the platform's ANSI/Unicode macros would rename them.
#undef MessageBox
#undef GetOpenFileName
#undef GetSaveFileName
#undef LoadString
#undef GetDlgItemText
#undef SetDlgItemText

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ControlFactory.h"
#include "ui/Dialog.h"
#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace ui::win32 {

// Text between our UTF-16 strings and the platform's: wchar_t is 16 bits wide here, so every
// code unit, a surrogate half included, goes across unchanged.
std::wstring Wide(std::u16string_view text);
std::u16string FromWide(std::wstring_view text);

// The window of a dialog of the panel (null before it is built or after it is gone), and the
// window of one of its controls by ID.
HWND Handle(const CDialogBase& dialog);
HWND Item(const CDialogBase& dialog, int id);
// The dialog of the panel whose window this is; nullptr for any other window.
CDialogBase* DialogOf(HWND window);

// A window message of a dialog that the layer does not handle itself (the system menu, the tab
// control's notifications, painting) goes first to the dialog's hook. A hook that handles it
// returns true and sets result: what the message answers.
using MessageHook =
    std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)>;
void SetMessageHook(CDialogBase& dialog, MessageHook hook);

// A key pressed anywhere in a dialog's window goes first to the key hook of its top-level
// dialog (the main window's keys that change pages); a hook that handles it returns true.
using KeyHook = std::function<bool(const MSG& msg)>;
void SetKeyHook(CDialogBase& dialog, KeyHook hook);

// A control of a class the layer does not know, as the application registers it: the window
// class it is created with (registered on first use) and, for a data view, the view of one of
// its windows.
struct ControlCreator {
    std::function<const wchar_t*()> windowClass;
    std::function<IDataView*(HWND window)> dataView;
};
using ControlFactory = CControlFactory<ControlCreator>;

// One message of a modal run: offered to the dialog manager of each dialog of ours from the one
// that holds the keyboard focus outward, so that Enter and Escape reach the innermost dialog
// (a page) rather than the main window; else translated and dispatched.
void DispatchDialogMessage(MSG& msg);
// Dispatches, as above, every message already queued for this thread; returns how many.
int PumpPendingMessages();

// A picture of the window's client area as it is on the screen, in a 24-bit BMP file: for the
// panel's pictures of its pages and for a person checking what a view paints.
bool SaveWindowBitmap(HWND window, const std::wstring& path);

// "Binary files (*.bin)|*.bin|All Files (*.*)|*.*||" -> the same with each '|' a NUL, ending in
// two NULs (the terminator of the string included), as the common file dialogs take it.
std::wstring ToWin32Filter(std::u16string_view filter);

// The message box style of a box of ours: one OK button and the icon asked for.
UINT MessageBoxStyle(Icon icon);

// What the common open or save dialog is asked, made from a chooser's options: the filter, the
// default extension, the checks on the name chosen and a buffer for the longest path.
class CFileDialogRequest {
public:
    // Room for a path of the longest length the system allows, not MAX_PATH.
    static constexpr DWORD kPathBuffer = 32768;

    CFileDialogRequest(HWND owner, const FileDialogOptions& options, bool save);
    CFileDialogRequest(const CFileDialogRequest&) = delete;
    CFileDialogRequest& operator=(const CFileDialogRequest&) = delete;

    // Points into this object: valid for as long as it lives.
    OPENFILENAMEW& Data() { return m_data; }
    // The name in the buffer, once the dialog has returned true.
    std::u16string Chosen() const { return FromWide(m_path.data()); }

private:
    std::wstring m_filter, m_extension;
    std::vector<wchar_t> m_path;
    OPENFILENAMEW m_data{};
};

// What a common file dialog's end means for its chooser: the name chosen; nothing for a cancel;
// nothing, and an error box over owner, for a dialog that failed (error: CommDlgExtendedError).
std::optional<std::u16string> FileDialogResult(Owner owner, bool chosen, DWORD error,
                                               const CFileDialogRequest& request);

} // namespace ui::win32
