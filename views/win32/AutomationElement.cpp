// The UI Automation element's answers: its properties, the selection, the ranges in sight and
// under a point, and the document range.
#include "views/win32/AutomationElement.h"

#include <algorithm>
#include <string>

namespace views::win32::automation {

// The range factories of this class all end here. The view pointer is null once Disconnect has
// run, and the result is cleared before that test, so a failed call leaves nullptr. On success the
// caller owns one reference.
HRESULT CAutomationElement::MakeRange(int64_t start, int64_t end, ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!m_view)
        return kElementNotAvailable;
    *result = NewTextRange(this, start, end);
    return *result ? S_OK : E_OUTOFMEMORY;
}

HRESULT CAutomationElement::DocumentRangeHere(ITextRangeProvider** result)
{
    // The 0 only avoids reading through a null view; MakeRange then reports the element as not
    // available.
    return MakeRange(0, m_view ? m_view->Model().CharacterCount() : 0, result);
}

namespace {

// A SAFEARRAY of one range, as GetSelection and GetVisibleRanges hand them out.
HRESULT OneRange(ITextRangeProvider* range, SAFEARRAY** result)
{
    *result = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    // This function takes over the caller's reference to the range, so it must be released on this
    // path as well.
    if (!*result) {
        range->Release();
        return E_OUTOFMEMORY;
    }
    LONG index = 0;
    // For VT_UNKNOWN the interface pointer itself is passed, not its address, and the array adds a
    // reference.
    const HRESULT put = SafeArrayPutElement(*result, &index, static_cast<IUnknown*>(range));
    range->Release(); // the array holds its own reference
    return put;
}

} // namespace

HRESULT CAutomationElement::GetSelectionHere(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!m_view)
        return kElementNotAvailable;
    // The selection, or the caret as an empty range.
    const CHexModel& model = m_view->Model();
    // The anchor lies after the caret in a backward selection, and a range needs its ends in
    // order: anchor 30 and caret 10 become 10 to 30. With nothing selected both are equal.
    const int64_t anchor = model.OffsetOf(model.Anchor());
    const int64_t caret = model.OffsetOf(model.Caret());
    ITextRangeProvider* range = nullptr;
    const HRESULT made = MakeRange(std::min(anchor, caret), std::max(anchor, caret), &range);
    return FAILED(made) ? made : OneRange(range, result);
}

HRESULT CAutomationElement::GetVisibleRangesHere(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!m_view)
        return kElementNotAvailable;
    const CHexModel& model = m_view->Model();
    const int64_t first = m_view->FirstVisibleLine();
    // The last line is inclusive and capped at the end of the text: with 100 lines, the first
    // visible 95 and room for 20, it is min(99, 114) = 99.
    const int64_t last = std::min(model.LineCount() - 1, first + m_view->VisibleLines() - 1);
    ITextRangeProvider* range = nullptr;
    const HRESULT made = MakeRange(model.OffsetOf({first, 0}),
                                   model.OffsetOf({last, model.LineLength(last)}), &range);
    return FAILED(made) ? made : OneRange(range, result);
}

HRESULT CAutomationElement::RangeFromPointHere(UiaPoint point, ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!m_view)
        return kElementNotAvailable;
    // UI Automation gives screen coordinates as doubles; the fraction is dropped before they are
    // made relative to the window. The answer is an empty range at the position found.
    POINT client{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
    ScreenToClient(m_view->Window(), &client);
    const int64_t offset = m_view->Model().OffsetOf(m_view->PositionAtPoint(client));
    return MakeRange(offset, offset, result);
}

HRESULT CAutomationElement::GetPropertyValueHere(PROPERTYID property, VARIANT* result)
{
    if (!result)
        return E_POINTER;
    // Sets VT_EMPTY before anything can fail, so the caller can clear the variant whatever is
    // returned.
    VariantInit(result);
    if (!m_view)
        return kElementNotAvailable;
    const HWND window = m_view->Window();
    const auto boolean = [result](bool value) {
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    };
    switch (property) {
    case kControlTypePropertyId:
        result->vt = VT_I4;
        result->lVal = kEditControlTypeId;
        break;
    case kNamePropertyId: {
        const std::u16string name = m_view->AccessibleName();
        // An empty name is not reported; VT_EMPTY leaves the name to the host element.
        if (!name.empty()) {
            result->vt = VT_BSTR;
            result->bstrVal = MakeBstr(name);
        }
        break;
    }
    case kAutomationIdPropertyId: {
        // The dialog control id in decimal, so control 1001 answers "1001".
        const std::wstring id = std::to_wstring(GetDlgCtrlID(window));
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(id.c_str());
        break;
    }
    case kClassNamePropertyId: {
        // A class name longer than 63 characters is cut to fit with its terminator.
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(name);
        break;
    }
    case kHasKeyboardFocusPropertyId:
        // GetFocus knows only the calling thread's focus, so this answer depends on running on the
        // view's thread.
        boolean(GetFocus() == window);
        break;
    case kIsKeyboardFocusablePropertyId:
    case kIsEnabledPropertyId:
        // A disabled window cannot take the focus, so one test answers both properties.
        boolean(IsWindowEnabled(window));
        break;
    case kIsPasswordPropertyId:
    case kValueIsReadOnlyPropertyId:
        boolean(false);
        break;
    case kIsTextPatternAvailablePropertyId:
    case kIsValuePatternAvailablePropertyId:
        boolean(true);
        break;
    case kValueValuePropertyId:
        result->vt = VT_BSTR;
        // The value stops at kWholeTextLimit characters, and a failure is passed on as this call's
        // own result.
        return get_Value(&result->bstrVal);
    default:
        break; // VT_EMPTY: the host element answers
    }
    return S_OK;
}

} // namespace views::win32::automation
