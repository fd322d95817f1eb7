#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Dialog.h"
#include "ui/TabStrip.h"
#include "ui/WindowPicture.h"

namespace app {

class CMERAKOAppDlg;

// What the main window asks of the toolkit it runs on: the tab strip the pages lie under and the
// hook into the window menu; nothing else. Each toolkit gives one class for it,
// CMainWindowPort (app/qt/, app/win32/), which wires the dialog layer's tab strip, window frame
// and pictures to the main window; the main window makes it with MakeMainWindowPort.
class IMainWindowPort {
public:
    virtual ~IMainWindowPort() = default;

    // Once the window is built: its fixed frame, icon and title, and the About item at the end of
    // its window menu (none for an empty text), whose command goes to the main window's
    // OnSysCommand.
    virtual void InitWindow(std::u16string_view title, std::u16string_view aboutItem) = 0;

    // The tab strip the pages lie under, made with the window.
    virtual ui::ITabStrip& Strip() = 0;

    // For the pictures of the pages: a click on a button of a page, and the window as it is
    // saved under folder as stem with the toolkit's picture extension. SavePicture prints the
    // path it wrote, or names it on standard error when it could not.
    virtual void Click(ui::CDialogBase& page, int id) = 0;
    virtual bool SavePicture(const std::filesystem::path& folder, const std::string& stem) = 0;
};

std::unique_ptr<IMainWindowPort> MakeMainWindowPort(CMERAKOAppDlg& window);

} // namespace app
