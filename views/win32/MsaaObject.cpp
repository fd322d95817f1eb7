// The Win32 data view's MSAA object, for screen readers without UI Automation: the role, the
// value (the text up to a bound) and the state of a text box, the rest answered by the system's
// object for the window.
#include "views/win32/MsaaObject.h"

#include <oleacc.h>

#include <algorithm>
#include <string>

#include "views/win32/HexViewWindow.h"
#include "views/win32/ReaderSupport.h"

namespace views::win32 {

namespace {

// The system's object for the window answers place, parent, navigation and focus; this one
// gives the role, the value and the state of a text box.
class CMsaaObject final : public IAccessible {
public:
    // Takes over the caller's reference to the standard object without adding one; the destructor
    // gives it back. The window handle is copied so that OnViewThread can be called without going
    // through m_view, which Disconnect clears.
    CMsaaObject(CHexViewWindow* view, IAccessible* standard)
        : m_view(view), m_window(view->Window()), m_standard(standard)
    {
    }

    // What reads or changes the view runs on the view's thread.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // The caller waits until the work is done, so the lambda may capture the arguments by
        // reference. CO_E_OBJNOTCONNECTED is the answer when the window no longer exists.
        return OnViewThread(
            m_window, [&] { return NameHere(child, name); }, CO_E_OBJNOTCONNECTED);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return OnViewThread(
            m_window, [&] { return AccValueHere(child, value); }, CO_E_OBJNOTCONNECTED);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return OnViewThread(
            m_window, [&] { return StateHere(child, state); }, CO_E_OBJNOTCONNECTED);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        return OnViewThread(
            m_window, [&] { return FocusHere(focus); }, CO_E_OBJNOTCONNECTED);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return OnViewThread(
            m_window, [&] { return SelectHere(flags, child); }, CO_E_OBJNOTCONNECTED);
    }

    // Clients may hold the object long after the view is gone, so it is cut off rather than
    // deleted. From then on Self refuses each child and the methods that forward to the standard
    // object answer CO_E_OBJNOTCONNECTED.
    void Disconnect() { m_view = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves for the
        // three.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_references.Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_references.Drop(this); }

    // IDispatch: readers call the methods themselves.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        // No type information is offered, in line with the E_NOTIMPL of the three methods that
        // follow.
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        return m_view ? m_standard->get_accParent(parent) : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        // The view is a single element: it reports no children, and get_accChild refuses whatever
        // child it is asked for.
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override
    {
        if (child)
            *child = nullptr;
        return E_INVALIDARG;
    }
    HRESULT NameHere(VARIANT child, BSTR* name)
    {
        if (!name)
            return E_POINTER;
        *name = nullptr;
        // The result is cleared before this check, so a refused call leaves a null string and not
        // an undefined pointer. Self also proves m_view non-null for the lines after it.
        if (!Self(child))
            return E_INVALIDARG;
        const std::u16string text = m_view->AccessibleName();
        // A missing name is no error: S_FALSE with a null string says that there is none.
        if (text.empty())
            return S_FALSE;
        *name = MakeBstr(text);
        return S_OK;
    }
    HRESULT AccValueHere(VARIANT child, BSTR* value)
    {
        if (!value)
            return E_POINTER;
        *value = nullptr;
        if (!Self(child))
            return E_INVALIDARG;
        // A text of 3,000,000 characters is cut to its first 1,048,576, the value of
        // kWholeTextLimit. An empty text still gives an allocated empty string, so null here means
        // that the allocation failed.
        const CHexModel& model = m_view->Model();
        *value = RangeBstr(model, 0, std::min(model.CharacterCount(), kWholeTextLimit));
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (!description)
            return E_POINTER;
        *description = nullptr;
        return Self(child) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!role)
            return E_POINTER;
        // Set to VT_EMPTY before the child is checked, so the caller can clear the variant after a
        // failure too.
        VariantInit(role);
        if (!Self(child))
            return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_TEXT;
        return S_OK;
    }
    HRESULT StateHere(VARIANT child, VARIANT* state)
    {
        if (!state)
            return E_POINTER;
        VariantInit(state);
        if (!Self(child))
            return E_INVALIDARG;
        const HWND window = m_view->Window();
        // An enabled, visible window with the focus gives FOCUSABLE and FOCUSED; a disabled one
        // gives UNAVAILABLE in place of FOCUSABLE.
        long bits = 0;
        if (!IsWindowEnabled(window))
            bits |= STATE_SYSTEM_UNAVAILABLE;
        else
            bits |= STATE_SYSTEM_FOCUSABLE;
        // GetFocus knows just the calling thread's focus, one reason why this must run on the
        // view's thread, through get_accState.
        if (GetFocus() == window)
            bits |= STATE_SYSTEM_FOCUSED;
        if (!IsWindowVisible(window))
            bits |= STATE_SYSTEM_INVISIBLE;
        state->vt = VT_I4;
        state->lVal = bits;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override
    {
        if (help)
            *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return m_view ? m_standard->get_accKeyboardShortcut(child, shortcut) : CO_E_OBJNOTCONNECTED;
    }
    HRESULT FocusHere(VARIANT* focus)
    {
        if (!focus)
            return E_POINTER;
        VariantInit(focus);
        // Without the focus, or after Disconnect, the variant stays VT_EMPTY with S_OK, which
        // means that nothing in this object has the focus. This method tests m_view itself because
        // it has no child to pass to Self.
        if (m_view && GetFocus() == m_view->Window()) {
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        // No children to select; the selected text is the caret object's and the text
        // pattern's.
        if (!selection)
            return E_POINTER;
        VariantInit(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override
    {
        if (action)
            *action = nullptr;
        return S_FALSE;
    }
    HRESULT SelectHere(long flags, VARIANT child)
    {
        if (!Self(child))
            return E_INVALIDARG;
        // Taking the focus is the one flag acted on; other flags are accepted and change nothing.
        // SetFocus works on windows of the calling thread, so this too belongs on the view's
        // thread.
        if (flags & SELFLAG_TAKEFOCUS)
            SetFocus(m_view->Window());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override
    {
        return m_view ? m_standard->accLocation(left, top, width, height, child)
                      : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return m_view ? m_standard->accNavigate(direction, start, end) : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override
    {
        return m_view ? m_standard->accHitTest(left, top, child) : CO_E_OBJNOTCONNECTED;
    }
    // Agrees with get_accDefaultAction, which names no action.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        if (!Self(child))
            return E_INVALIDARG;
        // The text goes through the window's own WM_SETTEXT, which the system delivers on the
        // window's thread. A null BSTR stands for an empty string and is sent as one. SendMessageW
        // returns after the message is handled, so the caller's string lives long enough.
        SendMessageW(m_window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value ? value : L""));
        return S_OK;
    }

private:
    friend CRefCounted; // deletes it with its last reference
    ~CMsaaObject() { m_standard->Release(); }

    // True for the object itself, the one child identifier it knows, and while the view is
    // connected. The methods ending in Here rely on the second half: they use m_view without
    // another test once Self has passed.
    bool Self(const VARIANT& child) const
    {
        return m_view && child.vt == VT_I4 && child.lVal == CHILDID_SELF;
    }

    // Starts at one, the reference that NewMsaaObject hands to its caller.
    CRefCounted m_references;
    CHexViewWindow* m_view; // touched on the view's thread only
    HWND m_window;
    // Owned: one reference, held until the destructor, so it stays usable after Disconnect.
    IAccessible* m_standard;
};

} // namespace

IAccessible* NewMsaaObject(CHexViewWindow* view, IAccessible* standard)
{
    return new CMsaaObject(view, standard);
}

void DisconnectMsaaObject(IAccessible* object)
{
    static_cast<CMsaaObject*>(object)->Disconnect();
}

} // namespace views::win32
