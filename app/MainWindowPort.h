#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "pages/PageForm.h"
#include "ui/Window.h"

namespace app {

class CMERAKOAppDlg;

// What the main window asks of the toolkit it runs on: the tab strip the pages lie under and the
// hook into the window menu; nothing else. Each toolkit gives one class for it,
// CMainWindowPort (app/qt/, app/win32/); the main window makes it with MakeMainWindowPort.
class IMainWindowPort {
public:
    virtual ~IMainWindowPort() = default;

    // Once the window is built: its fixed frame, icon and title, and the About item at the end of
    // its window menu (none for an empty text), whose command goes to the main window's
    // OnSysCommand.
    virtual void InitWindow(std::u16string_view title, std::u16string_view aboutItem) = 0;

    virtual void InsertItem(int index, std::u16string_view caption) = 0;
    // The window the pages are made children of.
    virtual ui::WindowHandle PageParent() const = 0;
    // Once the pages are made: each fills the display area under the tabs, and only current is
    // shown and selected.
    virtual void PlacePages(std::span<const std::unique_ptr<pages::CPageForm>> pages,
                            int current) = 0;
    virtual void ShowPage(pages::CPageForm& page, bool shown) = 0;
    // Selects a tab in the strip; the strip then reports it as a click would (OnSelChange).
    virtual void SetCurSel(int index) = 0;

    // For the pictures of the pages: a click on a button of a page, and the window as it is
    // saved under folder as stem with the toolkit's picture extension. SavePicture prints the
    // path it wrote, or names it on standard error when it could not.
    virtual void Click(ui::CDialogBase& page, int id) = 0;
    virtual bool SavePicture(const std::filesystem::path& folder, const std::string& stem) = 0;
};

std::unique_ptr<IMainWindowPort> MakeMainWindowPort(CMERAKOAppDlg& window);

} // namespace app
