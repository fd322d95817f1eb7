#pragma once

#include "app/MainWindow.h"
#include "ui/win32/TabStrip.h"
#include "ui/win32/WindowFrame.h"

namespace app {

// The main window on Win32: the dialog layer's tab strip and window frame, and the About item of
// the native window menu.
class CMainWindowPort final : public IMainWindowPort {
public:
    explicit CMainWindowPort(CMERAKOAppDlg& window);
    ~CMainWindowPort() override;
    CMainWindowPort(const CMainWindowPort&) = delete;
    CMainWindowPort& operator=(const CMainWindowPort&) = delete;

    void InitWindow(std::u16string_view title, std::u16string_view aboutItem) override;
    ui::ITabStrip& Strip() override { return m_strip; }
    void Click(ui::CDialogBase& page, int id) override { ui::ClickButton(page, id); }
    bool SavePicture(const std::filesystem::path& folder, const std::string& stem) override
    {
        return ui::SaveWindowPicture(m_window, folder, stem, "merako-app");
    }

    HWND TabStrip() const { return m_strip.Handle(); }
    RECT DisplayArea() const { return m_strip.DisplayArea(); }
    HICON Icon() const { return m_frame.Icon(); }

private:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    CMERAKOAppDlg& m_window;
    ui::win32::CWindowFrame m_frame;
    ui::win32::CTabStrip m_strip;
};

} // namespace app
