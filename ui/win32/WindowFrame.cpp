#include "ui/win32/WindowFrame.h"

#include <utility>

namespace ui::win32 {

namespace {

// Posted at the first paint, so that it arrives once the window is on the screen.
constexpr UINT kShownMessage = WM_APP + 1;

HICON LoadIconResource(int resource, int widthMetric, int heightMetric)
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                         IMAGE_ICON, GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
}

} // namespace

CWindowFrame::CWindowFrame(CDialogBase& dialog, int iconResource, std::function<void()> shown)
    : m_dialog(dialog), m_shown(std::move(shown)),
      m_icon(LoadIconResource(iconResource, SM_CXICON, SM_CYICON)),
      m_smallIcon(LoadIconResource(iconResource, SM_CXSMICON, SM_CYSMICON))
{
}

CWindowFrame::~CWindowFrame()
{
    // The window goes with the dialog base, after the icons: it must not paint with them.
    if (HWND window = win32::Handle(m_dialog)) {
        SendMessageW(window, WM_SETICON, ICON_BIG, 0);
        SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
    }
    if (m_icon)
        DestroyIcon(m_icon);
    if (m_smallIcon)
        DestroyIcon(m_smallIcon);
}

void CWindowFrame::Init()
{
    HWND window = win32::Handle(m_dialog);
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
}

bool CWindowFrame::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR& result)
{
    HWND window = win32::Handle(m_dialog);
    switch (message) {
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
        if (m_shown)
            m_shown();
        result = 0;
        return true;
    default:
        return false;
    }
}

void CWindowFrame::PaintMinimised()
{
    // Minimised by other means than a box of its own: the client area shows the icon.
    HWND window = win32::Handle(m_dialog);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(window, &client);
    DrawIcon(dc, (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2,
             (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2, m_icon);
    EndPaint(window, &paint);
}

} // namespace ui::win32
