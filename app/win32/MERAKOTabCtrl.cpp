#include "app/win32/MERAKOTabCtrl.h"

#include <uxtheme.h>

namespace app {

CMERAKOTabCtrl::CMERAKOTabCtrl(core::IDeviceLink& link)
{
    for (const CPageEntry& entry : PageTable())
        m_pages[m_pageCount++] = entry.make(link);
}

CMERAKOTabCtrl::~CMERAKOTabCtrl() = default;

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
    SendMessageW(m_hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    NMHDR header{};
    header.hwndFrom = m_hwnd;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd));
    header.code = TCN_SELCHANGE;
    SendMessageW(GetParent(m_hwnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

} // namespace app
