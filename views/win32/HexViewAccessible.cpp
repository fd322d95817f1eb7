// The Win32 data view for screen readers. WM_GETOBJECT hands out a UI Automation element with
// the text pattern (AutomationElement.h: ranges of the model's text, made for the range asked,
// never the whole dump unless a reader asks for all of it) and, for readers without UI
// Automation, an MSAA object (MsaaObject.h) whose value is the text up to a bound. Both are
// made on first demand and told when the view goes.
#include <windows.h>

#include <oleacc.h>

#include <string>

#include "views/win32/AutomationElement.h"
#include "views/win32/HexViewWindow.h"
#include "views/win32/MsaaObject.h"
#include "views/win32/ReaderSupport.h"

namespace views::win32 {

using automation::CAutomationElement;

struct CHexViewWindow::Accessible {
    CAutomationElement* element = nullptr;
    IAccessible* msaa = nullptr;
};

IRawElementProviderSimple* CHexViewWindow::AutomationProvider()
{
    if (!m_accessible)
        m_accessible = new Accessible;
    if (!m_accessible->element)
        m_accessible->element = new CAutomationElement(this);
    m_accessible->element->AddRef();
    return m_accessible->element;
}

IAccessible* CHexViewWindow::MsaaObject()
{
    if (!m_accessible)
        m_accessible = new Accessible;
    if (!m_accessible->msaa) {
        IAccessible* standard = nullptr;
        if (FAILED(CreateStdAccessibleObject(m_window, OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&standard))) ||
            !standard)
            return nullptr;
        m_accessible->msaa = NewMsaaObject(this, standard);
    }
    m_accessible->msaa->AddRef();
    return m_accessible->msaa;
}

std::u16string CHexViewWindow::AccessibleName() const
{
    // The label is the static control just before the view, as the dialog lays them out.
    HWND label = GetWindow(m_window, GW_HWNDPREV);
    wchar_t className[16] = {};
    if (!label || !GetClassNameW(label, className, 16) || lstrcmpiW(className, L"Static") != 0)
        return {};
    wchar_t text[256] = {};
    GetWindowTextW(label, text, 256);
    std::u16string name;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'&' && c[1] != L'&')
            continue; // the mnemonic's mark
        if (*c == L'&')
            ++c;
        name.push_back(static_cast<char16_t>(*c));
    }
    while (!name.empty() && name.back() == u':')
        name.pop_back();
    return name;
}

void CHexViewWindow::RunReaderCalls()
{
    win32::RunReaderCalls(m_window);
}

LRESULT CHexViewWindow::AccessibleObject(WPARAM flags, LPARAM id)
{
    const auto object = static_cast<LONG>(static_cast<DWORD>(id));
    if (object == automation::kUiaRootObjectId && Core().returnProvider) {
        IRawElementProviderSimple* element = AutomationProvider();
        const LRESULT answer = Core().returnProvider(m_window, flags, id, element);
        element->Release();
        return answer;
    }
    if (object == static_cast<LONG>(OBJID_CLIENT)) {
        if (IAccessible* msaa = MsaaObject()) {
            const LRESULT answer = LresultFromObject(__uuidof(IAccessible), flags, msaa);
            msaa->Release();
            return answer;
        }
    }
    return DefWindowProcW(m_window, WM_GETOBJECT, flags, id);
}

void CHexViewWindow::ReleaseAccessible()
{
    if (!m_accessible)
        return;
    if (m_accessible->element) {
        // Readers holding the element learn that the window is gone.
        if (Core().returnProvider)
            Core().returnProvider(m_window, 0, 0, nullptr);
        m_accessible->element->Disconnect();
        m_accessible->element->Release();
    }
    if (m_accessible->msaa) {
        DisconnectMsaaObject(m_accessible->msaa);
        m_accessible->msaa->Release();
    }
    delete m_accessible;
    m_accessible = nullptr;
}

void CHexViewWindow::NotifyCaret() const
{
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, m_window, OBJID_CARET, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_SELECTION, m_window, OBJID_CLIENT, CHILDID_SELF);
    if (m_accessible && m_accessible->element && Core().raiseEvent &&
        (!Core().listening || Core().listening()))
        Core().raiseEvent(m_accessible->element, automation::kTextSelectionChangedEventId);
}

void CHexViewWindow::NotifyText() const
{
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, m_window, OBJID_CLIENT, CHILDID_SELF);
    if (m_accessible && m_accessible->element && Core().raiseEvent &&
        (!Core().listening || Core().listening()))
        Core().raiseEvent(m_accessible->element, automation::kTextChangedEventId);
}

} // namespace views::win32
