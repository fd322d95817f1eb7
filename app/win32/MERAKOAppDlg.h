#pragma once

#include <functional>

#include "app/AboutDlg.h"
#include "app/LinkInfo.h"
#include "app/win32/MERAKOTabCtrl.h"
#include "core/DeviceLink.h"
#include "res/ResourceIds.h"
#include "ui/Dialog.h"
#include "ui/win32/Win32Dialog.h"

namespace app {

// The main window: a fixed-size, topmost modal dialog that carries the page tab control and
// nothing else; its system menu has the About item.
class CMERAKOAppDlg final : public ui::CDialogBase {
public:
    static constexpr unsigned kIdmAboutBox = app::kIdmAboutBox;
    using enum res::main_dialog::Id;

    CMERAKOAppDlg(core::IDeviceLink& link, LinkInfo linkInfo);
    ~CMERAKOAppDlg() override;

    bool OnInitDialog() override;
    // Enter on the main window does nothing; Cancel (Escape, close box) ends the program.
    void OnOK() override {}

    // A command of the window menu: the About item, or the platform's own commands.
    void OnSysCommand(unsigned id);

    CMERAKOTabCtrl& TabCtrl() { return m_tabCtrl; }
    HICON Icon() const { return m_icon; }

    // Runs once, after the window has been shown and painted for the first time.
    std::function<void()> onShown;

private:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    void PaintMinimised();

    HICON m_icon = nullptr;
    HICON m_smallIcon = nullptr;
    LinkInfo m_linkInfo;
    CMERAKOTabCtrl m_tabCtrl;
    bool m_painted = false;
};

} // namespace app
