#pragma once

#include "app/MainWindow.h"
#include "ui/win32/Win32Dialog.h"

namespace app {

// The main window on Win32: the tab control of its template (a SysTabControl32 whose display
// area holds the pages as child dialogs), the About item of the native window menu, the icons
// and the first paint.
class CMainWindowPort final : public IMainWindowPort {
public:
    explicit CMainWindowPort(CMERAKOAppDlg& window);
    ~CMainWindowPort() override;
    CMainWindowPort(const CMainWindowPort&) = delete;
    CMainWindowPort& operator=(const CMainWindowPort&) = delete;

    void InitWindow(std::u16string_view title, std::u16string_view aboutItem) override;
    void InsertItem(int index, std::u16string_view caption) override;
    ui::WindowHandle PageParent() const override { return ui::WindowHandle{m_tabs}; }
    void PlacePages(std::span<const std::unique_ptr<pages::CPageForm>> pages, int current) override;
    void ShowPage(pages::CPageForm& page, bool shown) override;
    void SetCurSel(int index) override;
    void Click(ui::CDialogBase& page, int id) override;
    bool SavePicture(const std::filesystem::path& folder, const std::string& stem) override;

    // The tab strip, and where the pages lie: the display area under the tabs, in its client
    // pixels.
    HWND TabStrip() const { return m_tabs; }
    RECT DisplayArea() const;
    HICON Icon() const { return m_icon; }
    // Ctrl+Tab and its kin in a key message (CMERAKOAppDlg::PageStep); true when it was one.
    bool OnKey(const MSG& msg);

private:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    void PaintMinimised();
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);

    CMERAKOAppDlg& m_window;
    HICON m_icon = nullptr;
    HICON m_smallIcon = nullptr;
    HWND m_tabs = nullptr;
    bool m_painted = false;
};

} // namespace app
