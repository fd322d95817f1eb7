#include "app/win32/MERAKOAppDlg.h"

#include <string>
#include <utility>

#include "core/TypedText.h"
#include "res/Templates.h"

namespace app {

namespace {

// The application icon's resource number.
constexpr int kIdrMainFrame = 128;
// Posted at the first paint, so that it arrives once the window is on the screen.
constexpr UINT kShownMessage = WM_APP + 1;

HICON LoadAppIcon(int widthMetric, int heightMetric)
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIdrMainFrame),
                                         IMAGE_ICON, GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
}

} // namespace

CMERAKOAppDlg::CMERAKOAppDlg(core::IDeviceLink& link, LinkInfo linkInfo)
    : ui::CDialogBase(res::Template(res::kIdMainDialog)), m_icon(LoadAppIcon(SM_CXICON, SM_CYICON)),
      m_smallIcon(LoadAppIcon(SM_CXSMICON, SM_CYSMICON)), m_linkInfo(std::move(linkInfo)),
      m_tabCtrl(link)
{
    ui::win32::SetMessageHook(*this,
                              [this](UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
                                  return OnMessage(message, wParam, lParam, result);
                              });
    // Pages change from the keyboard wherever the focus is in the window.
    ui::win32::SetKeyHook(*this, [this](const MSG& msg) { return m_tabCtrl.OnKey(msg); });
}

CMERAKOAppDlg::~CMERAKOAppDlg()
{
    // The window goes with the base, after the icons: it must not paint with them any more.
    ui::win32::SetMessageHook(*this, nullptr);
    ui::win32::SetKeyHook(*this, nullptr);
    if (HWND window = ui::win32::Handle(*this)) {
        SendMessageW(window, WM_SETICON, ICON_BIG, 0);
        SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
    }
    if (m_icon)
        DestroyIcon(m_icon);
    if (m_smallIcon)
        DestroyIcon(m_smallIcon);
}

bool CMERAKOAppDlg::OnInitDialog()
{
    ui::CDialogBase::OnInitDialog();
    HWND window = ui::win32::Handle(*this);
    m_tabCtrl.Attach(GetDlgItem(window, kIdTabControl));
    SetWindowTextW(window, ui::win32::Wide(MainWindowTitle(m_linkInfo)).c_str());
    // A button on the task bar although it is a dialog, and kept above other windows.
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The About item, after a separator at the end of the window menu.
    if (HMENU menu = GetSystemMenu(window, FALSE)) {
        const std::wstring aboutText = ui::win32::Wide(res::LoadString(res::kIdsAboutBox));
        if (!aboutText.empty()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, kIdmAboutBox, aboutText.c_str());
        }
    }

    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));

    int index = 0;
    for (const CPageEntry& page : PageTable())
        m_tabCtrl.InsertItem(index++, core::FromUtf8(page.caption));
    m_tabCtrl.CreatePages();
    // The focus is in the first page already.
    return false;
}

void CMERAKOAppDlg::OnSysCommand(unsigned id)
{
    app::OnSysCommand(*this, m_linkInfo, id);
}

bool CMERAKOAppDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    HWND window = ui::win32::Handle(*this);
    switch (message) {
    case WM_SYSCOMMAND:
        // Ours only: move, close and the rest stay the platform's.
        if ((wParam & 0xFFF0) != kIdmAboutBox)
            return false;
        RunHandler([this, id = static_cast<unsigned>(wParam)] { OnSysCommand(id); });
        result = 0;
        return true;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->hwndFrom != m_tabCtrl.Handle() || header->code != TCN_SELCHANGE)
            return false;
        RunHandler([this] { m_tabCtrl.OnSelChange(); });
        result = 0;
        return true;
    }
    case WM_PAINT:
        if (IsIconic(window)) {
            PaintMinimised();
            result = 0;
            return true;
        }
        if (!m_painted) {
            m_painted = true;
            PostMessageW(window, kShownMessage, 0, 0);
        }
        return false; // the dialog's own painting
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<INT_PTR>(m_icon);
        return true;
    case kShownMessage:
        if (onShown)
            RunHandler(onShown);
        result = 0;
        return true;
    default:
        return false;
    }
}

void CMERAKOAppDlg::PaintMinimised()
{
    // Minimised by other means than a box of its own: the client area shows the icon.
    HWND window = ui::win32::Handle(*this);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(window, &client);
    const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_icon);
    EndPaint(window, &paint);
}

} // namespace app
