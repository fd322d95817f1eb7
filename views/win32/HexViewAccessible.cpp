// The Win32 data view for screen readers: what they learn of changes, and the objects they ask
// for with WM_GETOBJECT.
#include "views/win32/HexViewWindow.h"

namespace views::win32 {

struct CHexViewWindow::Accessible {};

LRESULT CHexViewWindow::AccessibleObject(WPARAM flags, LPARAM id)
{
    return DefWindowProcW(m_window, WM_GETOBJECT, flags, id);
}

void CHexViewWindow::ReleaseAccessible()
{
    delete m_accessible;
    m_accessible = nullptr;
}

void CHexViewWindow::NotifyCaret() const
{
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, m_window, OBJID_CARET, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_SELECTION, m_window, OBJID_CLIENT, CHILDID_SELF);
}

void CHexViewWindow::NotifyText() const
{
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, m_window, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace views::win32
