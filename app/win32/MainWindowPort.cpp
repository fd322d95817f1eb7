#include "app/win32/MainWindowPort.h"

#include <cstdio>
#include <uxtheme.h>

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
    : m_window(window), m_icon(LoadAppIcon(SM_CXICON, SM_CYICON)),
      m_smallIcon(LoadAppIcon(SM_CXSMICON, SM_CYSMICON))
{
    ui::win32::SetMessageHook(window,
                              [this](UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
                                  return OnMessage(message, wParam, lParam, result);
                              });
    // Pages change from the keyboard wherever the focus is in the window.
    ui::win32::SetKeyHook(window, [this](const MSG& msg) { return OnKey(msg); });
}

CMainWindowPort::~CMainWindowPort()
{
    // The window goes with the dialog base, after the icons: it must not paint with them.
    ui::win32::SetMessageHook(m_window, nullptr);
    ui::win32::SetKeyHook(m_window, nullptr);
    if (m_tabs)
        RemoveWindowSubclass(m_tabs, SubclassProc, 0);
    if (HWND window = ui::win32::Handle(m_window)) {
        SendMessageW(window, WM_SETICON, ICON_BIG, 0);
        SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
    }
    if (m_icon)
        DestroyIcon(m_icon);
    if (m_smallIcon)
        DestroyIcon(m_smallIcon);
}

void CMainWindowPort::InitWindow(std::u16string_view title, std::u16string_view aboutItem)
{
    HWND window = ui::win32::Handle(m_window);
    m_tabs = GetDlgItem(window, CMERAKOAppDlg::kIdTabControl);
    // A keyboard user reaches the strip with Tab and picks a page with the arrows; the page
    // follows a selection made without a notification (by accessibility tools).
    SetWindowLongPtrW(m_tabs, GWL_STYLE, GetWindowLongPtrW(m_tabs, GWL_STYLE) | WS_TABSTOP);
    SetWindowSubclass(m_tabs, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));

    SetWindowTextW(window, ui::win32::Wide(title).c_str());
    // A button on the task bar although it is a dialog, and kept above other windows.
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The About item, after a separator at the end of the window menu.
    if (HMENU menu = GetSystemMenu(window, FALSE); menu && !aboutItem.empty()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, CMERAKOAppDlg::kIdmAboutBox,
                    ui::win32::Wide(aboutItem).c_str());
    }
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
}

LRESULT CALLBACK CMainWindowPort::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    // A selection set by message sends no TCN_SELCHANGE; a screen reader choosing a tab sets it
    // so. The page shown must follow the selected tab however it was chosen.
    if (message == TCM_SETCURSEL) {
        auto* port = reinterpret_cast<CMainWindowPort*>(self);
        const int index = static_cast<int>(DefSubclassProc(window, TCM_GETCURSEL, 0, 0));
        port->m_window.RunHandler([port, index] { port->m_window.OnSelChange(index); });
    }
    return result;
}

void CMainWindowPort::InsertItem(int index, std::u16string_view caption)
{
    std::wstring text = ui::win32::Wide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text.data();
    item.iImage = 0; // no image list: nothing is drawn
    SendMessageW(m_tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

RECT CMainWindowPort::DisplayArea() const
{
    RECT area{};
    GetClientRect(m_tabs, &area);
    SendMessageW(m_tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

void CMainWindowPort::PlacePages(std::span<const std::unique_ptr<pages::CPageForm>> pages,
                                 int current)
{
    // The layout is made once: the main window has a fixed size. Every page fills the display
    // area, whatever its template's size.
    const RECT area = DisplayArea();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        HWND page = ui::win32::Handle(*pages[i]);
        if (!page)
            continue;
        // Under visual styles a page shows the tab's body behind it, not the dialog grey.
        EnableThemeDialogTexture(page, ETDT_ENABLETAB);
        SetWindowPos(
            page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
            SWP_NOACTIVATE | (static_cast<int>(i) == current ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    SendMessageW(m_tabs, TCM_SETCURSEL, static_cast<WPARAM>(current), 0);
}

void CMainWindowPort::ShowPage(pages::CPageForm& page, bool shown)
{
    ShowWindow(ui::win32::Handle(page), shown ? SW_SHOW : SW_HIDE);
}

void CMainWindowPort::SetCurSel(int index)
{
    // The selection's watch above tells the main window, as a click's notification does.
    SendMessageW(m_tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool CMainWindowPort::OnKey(const MSG& msg)
{
    using Key = CMERAKOAppDlg::PageKey;
    const Key key = msg.wParam == VK_TAB     ? Key::Tab
                    : msg.wParam == VK_NEXT  ? Key::PageDown
                    : msg.wParam == VK_PRIOR ? Key::PageUp
                                             : Key::Other;
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    const int step =
        msg.message == WM_KEYDOWN
            ? CMERAKOAppDlg::PageStep(key, down(VK_CONTROL), down(VK_SHIFT), down(VK_MENU))
            : 0;
    if (step == 0)
        return false;
    m_window.Step(step);
    return true;
}

bool CMainWindowPort::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    HWND window = ui::win32::Handle(m_window);
    switch (message) {
    case WM_SYSCOMMAND:
        // Ours only: move, close and the rest stay the platform's.
        if ((wParam & 0xFFF0) != CMERAKOAppDlg::kIdmAboutBox)
            return false;
        m_window.RunHandler(
            [this, id = static_cast<unsigned>(wParam)] { m_window.OnSysCommand(id); });
        result = 0;
        return true;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->hwndFrom != m_tabs || header->code != TCN_SELCHANGE)
            return false;
        const int index = static_cast<int>(SendMessageW(m_tabs, TCM_GETCURSEL, 0, 0));
        m_window.RunHandler([this, index] { m_window.OnSelChange(index); });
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
        m_window.OnShown();
        result = 0;
        return true;
    default:
        return false;
    }
}

void CMainWindowPort::PaintMinimised()
{
    // Minimised by other means than a box of its own: the client area shows the icon.
    HWND window = ui::win32::Handle(m_window);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(window, &client);
    DrawIcon(dc, (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2,
             (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2, m_icon);
    EndPaint(window, &paint);
}

void CMainWindowPort::Click(ui::CDialogBase& page, int id)
{
    if (HWND button = ui::win32::Item(page, id))
        SendMessageW(button, BM_CLICK, 0, 0);
}

bool CMainWindowPort::SavePicture(const std::filesystem::path& folder, const std::string& stem)
{
    HWND window = ui::win32::Handle(m_window);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ui::win32::PumpPendingMessages();
    const std::wstring path = (folder / (stem + ".bmp")).wstring();
    if (!ui::win32::SaveWindowBitmap(window, path)) {
        std::fwprintf(stderr, L"merako-app: cannot write %ls\n", path.c_str());
        return false;
    }
    std::wprintf(L"%ls\n", path.c_str());
    return true;
}

} // namespace app
