// The platform's own message box and common file dialogs, and the application's name.
#include <cwchar>

#include "ui/FileChooser.h"
#include "ui/MessageBox.h"
#include "ui/win32/Win32Dialog.h"

namespace ui {

namespace {

// A box belongs to the top-level window of its owner dialog (a page lives inside the main
// window); a box of no dialog to whatever window is active, none at start-up.
HWND OwnerWindow(Owner owner)
{
    if (owner.Dialog())
        if (HWND window = win32::Handle(*owner.Dialog()))
            return GetAncestor(window, GA_ROOT);
    return GetActiveWindow();
}

class CWin32MessagePresenter final : public IMessagePresenter {
public:
    void Show(Owner owner, std::u16string_view text, std::u16string_view title, Icon icon) override
    {
        MessageBoxW(OwnerWindow(owner), win32::Wide(text).c_str(), win32::Wide(title).c_str(),
                    win32::MessageBoxStyle(icon));
    }
};

class CWin32FileChooser final : public IFileChooser {
public:
    std::optional<std::u16string> ChooseSave(Owner owner, const FileDialogOptions& options) override
    {
        win32::CFileDialogRequest request(OwnerWindow(owner), options, true);
        const BOOL chosen = GetSaveFileNameW(&request.Data());
        return win32::FileDialogResult(owner, chosen, chosen ? 0 : CommDlgExtendedError(), request);
    }
    std::optional<std::u16string> ChooseOpen(Owner owner, const FileDialogOptions& options) override
    {
        win32::CFileDialogRequest request(OwnerWindow(owner), options, false);
        const BOOL chosen = GetOpenFileNameW(&request.Data());
        return win32::FileDialogResult(owner, chosen, chosen ? 0 : CommDlgExtendedError(), request);
    }
};

} // namespace

IMessagePresenter& ToolkitMessagePresenter()
{
    static CWin32MessagePresenter presenter;
    return presenter;
}

IFileChooser& ToolkitFileChooser()
{
    static CWin32FileChooser chooser;
    return chooser;
}

std::u16string ApplicationName()
{
    // The program's name as its About item says it, the title of the generic error report.
    return u"MERAKO_App";
}

namespace win32 {

UINT MessageBoxStyle(Icon icon)
{
    switch (icon) {
    case Icon::Warning:
        return MB_OK | MB_ICONWARNING;
    case Icon::Information:
        return MB_OK | MB_ICONINFORMATION;
    case Icon::None:
        break;
    }
    return MB_OK;
}

CFileDialogRequest::CFileDialogRequest(HWND owner, const FileDialogOptions& options, bool save)
    : m_filter(ToWin32Filter(options.filter)), m_extension(Wide(options.defaultExtension)),
      m_path(kPathBuffer, L'\0')
{
    m_data.lStructSize = sizeof m_data;
    m_data.hwndOwner = owner;
    m_data.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_data.nFilterIndex = 1;
    m_data.lpstrFile = m_path.data();
    m_data.nMaxFile = kPathBuffer;
    // "*" is how the pages say "no extension of its own".
    m_data.lpstrDefExt = m_extension.empty() || m_extension == L"*" ? nullptr : m_extension.c_str();
    m_data.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    if (save) {
        if (options.promptOverwrite)
            m_data.Flags |= OFN_OVERWRITEPROMPT;
    } else {
        m_data.Flags |= OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    }
}

std::wstring ToWin32Filter(std::u16string_view filter)
{
    // The trailing "||" ends the list; the NULs for it are added once below.
    while (!filter.empty() && filter.back() == u'|')
        filter.remove_suffix(1);
    if (filter.empty())
        return {};
    std::wstring result = Wide(filter);
    for (wchar_t& c : result)
        if (c == L'|')
            c = L'\0';
    // The last pattern's NUL; the string's own terminator is the list's second one.
    result.push_back(L'\0');
    return result;
}

} // namespace win32

} // namespace ui

namespace ui::win32 {

std::optional<std::u16string> FileDialogResult(Owner owner, bool chosen, DWORD error,
                                               const CFileDialogRequest& request)
{
    if (!chosen) {
        // A dialog that could not open is not the operator's cancel: say so, or the click that
        // asked for it seems to do nothing.
        if (error != 0) {
            wchar_t code[16];
            swprintf(code, 16, L"0x%04lX", static_cast<unsigned long>(error));
            ErrorBox(owner,
                     u"The file dialog could not be opened (error " + FromWide(code) + u").");
        }
        return std::nullopt;
    }
    std::u16string path = request.Chosen();
    if (path.empty())
        return std::nullopt;
    return path;
}

} // namespace ui::win32
