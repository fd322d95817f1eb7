#pragma once

// The Win32 data view's UI Automation element: its properties, and the text and value patterns
// through which a screen reader reads ranges of the text (CTextRange, TextRange.cpp) and sets
// it. Made by the view on a reader's first demand; it outlives the view while readers hold it,
// answering then that the element is no longer available.
#include <windows.h>

#include <uiautomationcore.h>

#include <algorithm>
#include <cstdint>

#include "views/win32/AutomationText.h"
#include "views/win32/HexViewWindow.h"
#include "views/win32/ReaderSupport.h"

namespace views::win32::automation {

// The view's element; the view's own data is touched on its thread only.
class CAutomationElement final : public IRawElementProviderSimple,
                                 public ITextProvider,
                                 public IValueProvider {
public:
    explicit CAutomationElement(CHexViewWindow* view) : m_view(view), m_window(view->Window()) {}

    CHexViewWindow* View() const { return m_view; }
    HWND Window() const { return m_window; }
    void Disconnect() { m_view = nullptr; }

    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* result) override
    {
        return OnViewThread(m_window, [&] { return GetPropertyValueHere(property, result); });
    }
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** result) override
    {
        return OnViewThread(m_window, [&] { return GetSelectionHere(result); });
    }
    HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** result) override
    {
        return OnViewThread(m_window, [&] { return GetVisibleRangesHere(result); });
    }
    HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProvider** result) override
    {
        return OnViewThread(m_window, [&] { return RangeFromPointHere(point, result); });
    }
    HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** result) override
    {
        return OnViewThread(m_window, [&] { return DocumentRangeHere(result); });
    }
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* result) override
    {
        return OnViewThread(m_window, [&] { return ValueHere(result); });
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRawElementProviderSimple))
            *object = static_cast<IRawElementProviderSimple*>(this);
        else if (IsEqualIID(iid, kIID_ITextProvider))
            *object = static_cast<ITextProvider*>(this);
        else if (IsEqualIID(iid, kIID_IValueProvider))
            *object = static_cast<IValueProvider*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_references.Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_references.Drop(this); }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override
    {
        if (!options)
            return E_POINTER;
        *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                                ProviderOptions_UseComThreading);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** result) override
    {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        if (!IsWindow(m_window))
            return kElementNotAvailable;
        if (pattern == kTextPatternId)
            *result = static_cast<ITextProvider*>(this);
        else if (pattern == kValuePatternId)
            *result = static_cast<IValueProvider*>(this);
        if (*result)
            (*result)->AddRef();
        return S_OK;
    }
    HRESULT GetPropertyValueHere(PROPERTYID property, VARIANT* result);
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override
    {
        if (!host)
            return E_POINTER;
        *host = nullptr;
        if (!IsWindow(m_window))
            return kElementNotAvailable;
        // The system's element for the window gives the place, the parent and the focus.
        if (Core().hostProvider)
            return Core().hostProvider(m_window, host);
        return S_OK;
    }

    // ITextProvider
    HRESULT GetSelectionHere(SAFEARRAY** result);
    HRESULT GetVisibleRangesHere(SAFEARRAY** result);
    HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple*,
                                             ITextRangeProvider** result) override
    {
        // The text holds no embedded objects.
        if (result)
            *result = nullptr;
        return E_INVALIDARG;
    }
    HRESULT RangeFromPointHere(UiaPoint point, ITextRangeProvider** result);
    HRESULT DocumentRangeHere(ITextRangeProvider** result);
    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* result) override
    {
        if (!result)
            return E_POINTER;
        *result = SupportedTextSelection_Single;
        return S_OK;
    }

    // IValueProvider
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override
    {
        // A message, so that the view's own thread makes the edit.
        if (!IsWindow(m_window))
            return kElementNotAvailable;
        SendMessageW(m_window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value ? value : L""));
        return S_OK;
    }
    HRESULT ValueHere(BSTR* result)
    {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        if (!m_view)
            return kElementNotAvailable;
        // A big dump is read through the text pattern, a range at a time.
        const CHexModel& model = m_view->Model();
        *result = RangeBstr(model, 0, std::min(model.CharacterCount(), kWholeTextLimit));
        return *result ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* result) override
    {
        if (!result)
            return E_POINTER;
        *result = FALSE;
        return S_OK;
    }

    HRESULT MakeRange(int64_t start, int64_t end, ITextRangeProvider** result);

private:
    friend CRefCounted; // deletes it with its last reference
    ~CAutomationElement() = default;

    CRefCounted m_references;
    CHexViewWindow* m_view; // touched on the view's thread only
    HWND m_window;
};

// A text range of the element's text from start up to end, with one reference for the caller;
// nullptr when there is no memory for it.
ITextRangeProvider* NewTextRange(CAutomationElement* element, int64_t start, int64_t end);

} // namespace views::win32::automation
