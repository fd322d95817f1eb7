#include "app/win32/MainWindowPort.h"

namespace app {

namespace {

// The application icon's resource number.
constexpr int kIdrMainFrame = 128;

} // namespace

// The About box needs nothing beyond its template: the dialog frame is fixed and shows no icon
// of its own; the icon control draws resource 128; a static label wraps a long port name.
void PrepareAboutBox(CAboutDlg&)
{
}
void InitAboutBox(CAboutDlg&)
{
}

std::unique_ptr<IMainWindowPort> MakeMainWindowPort(CMERAKOAppDlg& window)
{
    return std::make_unique<CMainWindowPort>(window);
}

CMainWindowPort& CMERAKOAppDlg::Port() const
{
    return static_cast<CMainWindowPort&>(*m_port);
}

CMainWindowPort::CMainWindowPort(CMERAKOAppDlg& window)
    : m_window(window), m_frame(window, kIdrMainFrame, [&window] { window.OnShown(); }),
      m_strip(window, CMERAKOAppDlg::kIdTabControl, window.StripEvents())
{
    ui::win32::SetMessageHook(window,
                              [this](UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
                                  return OnMessage(message, wParam, lParam, result);
                              });
}

CMainWindowPort::~CMainWindowPort()
{
    ui::win32::SetMessageHook(m_window, nullptr);
}

void CMainWindowPort::InitWindow(std::u16string_view title, std::u16string_view aboutItem)
{
    HWND window = ui::win32::Handle(m_window);
    m_strip.Init();
    SetWindowTextW(window, ui::win32::Wide(title).c_str());
    m_frame.Init();
    // The About item, after a separator at the end of the window menu.
    if (HMENU menu = GetSystemMenu(window, FALSE); menu && !aboutItem.empty()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, CMERAKOAppDlg::kIdmAboutBox,
                    ui::win32::Wide(aboutItem).c_str());
    }
}

bool CMainWindowPort::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    // The window menu's commands: ours only; move, close and the rest stay the platform's.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == CMERAKOAppDlg::kIdmAboutBox) {
        m_window.RunHandler(
            [this, id = static_cast<unsigned>(wParam)] { m_window.OnSysCommand(id); });
        result = 0;
        return true;
    }
    return m_strip.OnMessage(message, wParam, lParam, result) ||
           m_frame.OnMessage(message, wParam, lParam, result);
}

} // namespace app
