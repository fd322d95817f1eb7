// The platform's own message box and common file dialogs, and the application's name.
#include <vector>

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
        UINT type = MB_OK;
        switch (icon) {
        case Icon::None:
            break;
        case Icon::Warning:
            type |= MB_ICONWARNING;
            break;
        case Icon::Information:
            type |= MB_ICONINFORMATION;
            break;
        }
        MessageBoxW(OwnerWindow(owner), win32::Wide(text).c_str(), win32::Wide(title).c_str(),
                    type);
    }
};

// Room for a path of the longest length the system allows, not MAX_PATH.
constexpr DWORD kPathBuffer = 32768;

class CWin32FileChooser final : public IFileChooser {
public:
    std::optional<std::u16string> ChooseSave(Owner owner, const FileDialogOptions& options) override
    {
        return Run(owner, options, true);
    }
    std::optional<std::u16string> ChooseOpen(Owner owner, const FileDialogOptions& options) override
    {
        return Run(owner, options, false);
    }

private:
    static std::optional<std::u16string> Run(Owner owner, const FileDialogOptions& options,
                                             bool save)
    {
        const std::wstring filter = win32::ToWin32Filter(options.filter);
        const bool hasExtension =
            !options.defaultExtension.empty() && options.defaultExtension != u"*";
        const std::wstring extension = win32::Wide(options.defaultExtension);
        std::vector<wchar_t> path(kPathBuffer, L'\0');

        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = OwnerWindow(owner);
        dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = path.data();
        dialog.nMaxFile = kPathBuffer;
        dialog.lpstrDefExt = hasExtension ? extension.c_str() : nullptr;
        dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
        if (save) {
            if (options.promptOverwrite)
                dialog.Flags |= OFN_OVERWRITEPROMPT;
        } else {
            dialog.Flags |= OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        }
        const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
        if (!chosen || path[0] == L'\0')
            return std::nullopt;
        return win32::FromWide(path.data());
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
