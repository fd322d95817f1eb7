#include "app/win32/MERAKOTabCtrl.h"

#include <uxtheme.h>

namespace app {

CMERAKOTabCtrl::CMERAKOTabCtrl(core::IDeviceLink& link)
{
    for (const CPageEntry& entry : PageTable())
        m_pages[m_pageCount++] = entry.make(link);
}

CMERAKOTabCtrl::~CMERAKOTabCtrl()
{
    if (m_hwnd)
        RemoveWindowSubclass(m_hwnd, SubclassProc, 0);
}

void CMERAKOTabCtrl::Attach(HWND window)
{
    m_hwnd = window;
    // A keyboard user reaches the strip with Tab and picks a page with the arrows.
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_TABSTOP);
    SetWindowSubclass(window, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK CMERAKOTabCtrl::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    // A selection set by message sends no TCN_SELCHANGE; a screen reader choosing a tab sets it
    // so. The page shown must follow the selected tab however it was chosen.
    if (message == TCM_SETCURSEL) {
        auto* tabs = reinterpret_cast<CMERAKOTabCtrl*>(self);
        const int index = static_cast<int>(DefSubclassProc(window, TCM_GETCURSEL, 0, 0));
        if (index != tabs->m_currentPage && index >= 0 && index < tabs->m_pageCount) {
            NMHDR header{};
            header.hwndFrom = window;
            header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
            header.code = TCN_SELCHANGE;
            SendMessageW(GetParent(window), WM_NOTIFY, header.idFrom,
                         reinterpret_cast<LPARAM>(&header));
        }
    }
    return result;
}

void CMERAKOTabCtrl::InsertItem(int index, std::u16string_view caption)
{
    std::wstring text = ui::win32::Wide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text.data();
    item.iImage = 0; // no image list: nothing is drawn
    SendMessageW(m_hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

pages::CPageForm* CMERAKOTabCtrl::Page(int index) const
{
    return index >= 0 && index < m_pageCount ? m_pages[index].get() : nullptr;
}

RECT CMERAKOTabCtrl::DisplayArea() const
{
    RECT area{};
    GetClientRect(m_hwnd, &area);
    SendMessageW(m_hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

void CMERAKOTabCtrl::CreatePages()
{
    m_currentPage = 0;
    for (int i = 0; i < m_pageCount; ++i)
        m_pages[i]->Create(ui::WindowHandle{m_hwnd});
    // The layout is made once: the main window has a fixed size. Every page fills the display
    // area, whatever its template's size.
    const RECT area = DisplayArea();
    for (int i = 0; i < m_pageCount; ++i) {
        HWND page = ui::win32::Handle(*m_pages[i]);
        if (!page)
            continue;
        // Under visual styles a page shows the tab's body behind it, not the dialog grey.
        EnableThemeDialogTexture(page, ETDT_ENABLETAB);
        SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left,
                     area.bottom - area.top,
                     SWP_NOACTIVATE | (i == m_currentPage ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    SendMessageW(m_hwnd, TCM_SETCURSEL, static_cast<WPARAM>(m_currentPage), 0);
    m_pages[m_currentPage]->FocusFirstControl();
}

void CMERAKOTabCtrl::OnSelChange()
{
    const int index = static_cast<int>(SendMessageW(m_hwnd, TCM_GETCURSEL, 0, 0));
    if (index == m_currentPage || index < 0 || index >= m_pageCount)
        return;
    ShowWindow(ui::win32::Handle(*m_pages[m_currentPage]), SW_HIDE);
    m_currentPage = index;
    ShowWindow(ui::win32::Handle(*m_pages[m_currentPage]), SW_SHOW);
    m_pages[m_currentPage]->FocusFirstControl();
}

void CMERAKOTabCtrl::Select(int index)
{
    // The selection's watch above sends the notification a click sends.
    SendMessageW(m_hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CMERAKOTabCtrl::Step(int step)
{
    if (m_pageCount > 0)
        Select((m_currentPage + step + m_pageCount) % m_pageCount);
}

bool CMERAKOTabCtrl::OnKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000) ||
        (GetKeyState(VK_MENU) & 0x8000))
        return false;
    const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    switch (msg.wParam) {
    case VK_TAB:
        Step(shift ? -1 : 1);
        return true;
    case VK_NEXT:
        if (shift)
            return false;
        Step(1);
        return true;
    case VK_PRIOR:
        if (shift)
            return false;
        Step(-1);
        return true;
    default:
        return false;
    }
}

} // namespace app
