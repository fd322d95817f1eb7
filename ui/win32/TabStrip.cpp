#include "ui/win32/TabStrip.h"

#include <string>
#include <utility>
#include <uxtheme.h>

namespace ui::win32 {

CTabStrip::CTabStrip(CDialogBase& dialog, int id, TabStripEvents events)
    : m_dialog(dialog), m_id(id), m_events(std::move(events))
{
    // Tabs change from the keyboard wherever the focus is in the window.
    SetKeyHook(dialog, [this](const MSG& msg) { return OnKey(msg); });
}

CTabStrip::~CTabStrip()
{
    SetKeyHook(m_dialog, nullptr);
    if (m_tabs)
        RemoveWindowSubclass(m_tabs, SubclassProc, 0);
}

void CTabStrip::Init()
{
    m_tabs = Item(m_dialog, m_id);
    // A keyboard user reaches the strip with Tab and picks a tab with the arrows; the child
    // follows a selection made without a notification (by accessibility tools).
    SetWindowLongPtrW(m_tabs, GWL_STYLE, GetWindowLongPtrW(m_tabs, GWL_STYLE) | WS_TABSTOP);
    SetWindowSubclass(m_tabs, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void CTabStrip::Report(int index)
{
    m_dialog.RunHandler([this, index] {
        if (m_events.selChange)
            m_events.selChange(index);
    });
}

LRESULT CALLBACK CTabStrip::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self)
{
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    // A selection set by message sends no TCN_SELCHANGE; a screen reader choosing a tab sets it
    // so. The child shown must follow the selected tab however it was chosen.
    if (message == TCM_SETCURSEL)
        reinterpret_cast<CTabStrip*>(self)->Report(
            static_cast<int>(DefSubclassProc(window, TCM_GETCURSEL, 0, 0)));
    return result;
}

bool CTabStrip::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (message != WM_NOTIFY || !header || header->hwndFrom != m_tabs ||
        header->code != TCN_SELCHANGE)
        return false;
    Report(static_cast<int>(SendMessageW(m_tabs, TCM_GETCURSEL, 0, 0)));
    result = 0;
    return true;
}

void CTabStrip::InsertItem(int index, std::u16string_view caption)
{
    std::wstring text = Wide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text.data();
    item.iImage = 0; // no image list: nothing is drawn
    SendMessageW(m_tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

RECT CTabStrip::DisplayArea() const
{
    RECT area{};
    GetClientRect(m_tabs, &area);
    SendMessageW(m_tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

void CTabStrip::PlaceChildren(std::span<CDialogBase* const> children, int current)
{
    // The layout is made once: the dialog has a fixed size. Every child fills the display area,
    // whatever its template's size.
    const RECT area = DisplayArea();
    for (std::size_t i = 0; i < children.size(); ++i) {
        HWND child = win32::Handle(*children[i]);
        if (!child)
            continue;
        // Under visual styles a child shows the tab's body behind it, not the dialog grey.
        EnableThemeDialogTexture(child, ETDT_ENABLETAB);
        SetWindowPos(
            child, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
            SWP_NOACTIVATE | (static_cast<int>(i) == current ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    SendMessageW(m_tabs, TCM_SETCURSEL, static_cast<WPARAM>(current), 0);
}

void CTabStrip::ShowChild(CDialogBase& child, bool shown)
{
    ShowWindow(win32::Handle(child), shown ? SW_SHOW : SW_HIDE);
}

void CTabStrip::SetCurSel(int index)
{
    // The selection's watch above reports it, as a click's notification does.
    SendMessageW(m_tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool CTabStrip::OnKey(const MSG& msg)
{
    const TabKey key = msg.wParam == VK_TAB     ? TabKey::Tab
                       : msg.wParam == VK_NEXT  ? TabKey::PageDown
                       : msg.wParam == VK_PRIOR ? TabKey::PageUp
                                                : TabKey::Other;
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    const int step = msg.message == WM_KEYDOWN && m_events.keyStep
                         ? m_events.keyStep(key, down(VK_CONTROL), down(VK_SHIFT), down(VK_MENU))
                         : 0;
    if (step == 0)
        return false;
    if (m_events.step)
        m_events.step(step);
    return true;
}

} // namespace ui::win32
