/*
 * Supplies the numbers, enums and three COM interfaces that the view's element and the automation
 * core must agree on. Nothing here runs by itself: CAutomationElement implements ITextProvider and
 * IValueProvider, hands out ITextRangeProvider objects for stretches of the text, and compares the
 * ids it is asked for with these constants. Both sides are compiled apart, so a changed value or
 * signature would still build and fail only when called.
 */
#pragma once

// The UI Automation text and value patterns, as the system's automation core calls them. The
// cross compiler's headers declare the element provider but not these patterns, so they are
// declared here from their documented interfaces: the method order is the vtable the automation
// core calls through, and must not change.
#include <windows.h>

#include <oaidl.h>
#include <uiautomationcore.h>

namespace views::win32::automation {

// Arrives from the core as a plain number, hence the explicit values, which run from the smallest
// unit to the largest. This type is separate from CHexEditor::TextUnit, which has its own
// enumerators, so one has to be mapped to the other and not cast.
enum TextUnit {
    TextUnit_Character = 0,
    TextUnit_Format = 1,
    TextUnit_Word = 2,
    TextUnit_Line = 3,
    TextUnit_Paragraph = 4,
    TextUnit_Page = 5,
    TextUnit_Document = 6,
};

// Names one end of a range. Calls that involve two ranges take one of these for each, so the start
// of one can be compared with, or moved to, the end of the other.
enum TextPatternRangeEndpoint {
    TextPatternRangeEndpoint_Start = 0,
    TextPatternRangeEndpoint_End = 1,
};

// CAutomationElement answers Single, in keeping with a model that has one anchor and one caret.
enum SupportedTextSelection {
    SupportedTextSelection_None = 0,
    SupportedTextSelection_Single = 1,
    SupportedTextSelection_Multiple = 2,
};

// A point on the screen, in physical pixels. RangeFromPoint takes it by value, so its layout of
// two doubles is part of the call itself.
struct UiaPoint {
    double x;
    double y;
};

using TEXTATTRIBUTEID = int;

// What WM_GETOBJECT asks for when the automation core wants the window's element, and the
// core's errors for a range or element whose window is gone and for what a range cannot do.
constexpr LONG kUiaRootObjectId = -25;
// The cast is needed because the literal does not fit a signed 32-bit HRESULT as a positive
// number. The top bit is set, so FAILED() is true for it.
constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);

// Identifiers the automation core gives to patterns, properties, attributes, control types and
// events.
constexpr PATTERNID kValuePatternId = 10002;
// GetPatternProvider hands out an interface for the text and value patterns alone; another id gets
// S_OK with a null pointer, which tells the core that the pattern is not supported.
constexpr PATTERNID kTextPatternId = 10014;
// The property ids from here to kValueIsReadOnlyPropertyId each have a case in
// GetPropertyValueHere. An id added here has no effect until it gets one too, as the default
// leaves the answer to the host element.
constexpr PROPERTYID kControlTypePropertyId = 30003;
constexpr PROPERTYID kNamePropertyId = 30005;
constexpr PROPERTYID kHasKeyboardFocusPropertyId = 30008;
constexpr PROPERTYID kIsKeyboardFocusablePropertyId = 30009;
constexpr PROPERTYID kIsEnabledPropertyId = 30010;
constexpr PROPERTYID kAutomationIdPropertyId = 30011;
constexpr PROPERTYID kClassNamePropertyId = 30012;
constexpr PROPERTYID kIsPasswordPropertyId = 30019;
constexpr PROPERTYID kIsTextPatternAvailablePropertyId = 30040;
constexpr PROPERTYID kIsValuePatternAvailablePropertyId = 30043;
constexpr PROPERTYID kValueValuePropertyId = 30045;
constexpr PROPERTYID kValueIsReadOnlyPropertyId = 30046;
// Attribute ids are what GetAttributeValue and FindAttribute of a range take; they are separate
// from the property ids, which ask about the element as a whole.
constexpr TEXTATTRIBUTEID kFontNameAttributeId = 40005;
constexpr TEXTATTRIBUTEID kFontSizeAttributeId = 40006;
constexpr TEXTATTRIBUTEID kIsReadOnlyAttributeId = 40015;
// The control type that the element reports for kControlTypePropertyId.
constexpr int kEditControlTypeId = 50004;
constexpr int kDocumentControlTypeId = 50030;
constexpr int kTextSelectionChangedEventId = 20014;
constexpr int kTextChangedEventId = 20015;

// Declared ahead because ITextProvider refers to ranges by pointer before their interface is
// defined.
struct ITextRangeProvider;

// {3589C92C-63F3-4367-99BB-ADA653B77CF2}
constexpr IID kIID_ITextProvider = {
    0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};
// {5347AD7B-C355-46F8-AFF5-909033582F63}
constexpr IID kIID_ITextRangeProvider = {
    0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};
// {C7935180-6FB3-4201-B174-7DF73ADBF64A}
constexpr IID kIID_IValueProvider = {
    0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};

// By COM's rules a range returned here carries a reference that the caller releases, and a
// returned array is the caller's to destroy.
struct ITextProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** result) = 0;
    // CAutomationElement refuses this with E_INVALIDARG, having no child elements in its text.
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                                     ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point,
                                                     ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    get_SupportedTextSelection(SupportedTextSelection* result) = 0;
};

// A stretch of text between two endpoints that the reader moves about. Such an object can outlive
// the view, since readers hold their own references.
struct ITextRangeProvider : public IUnknown {
    // The copy has endpoints of its own, so a reader can move it and keep the original in place.
    virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* result) = 0;
    // The sign of the result carries the answer: negative when this range's endpoint comes first,
    // zero when both are at the same place, positive when it comes later.
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                                       ITextRangeProvider* target,
                                                       TextPatternRangeEndpoint targetEndpoint,
                                                       int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value,
                                                    BOOL backward, ITextRangeProvider** result) = 0;
    // Finding nothing is not an error: the call succeeds with a null range.
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                               ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute,
                                                        VARIANT* result) = 0;
    // The array is flat, with four doubles for each rectangle: left, top, width and height. A
    // range shown on two lines as two rectangles gives eight numbers.
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) = 0;
    // A maxLength of -1 asks for the text without a limit.
    virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* result) = 0;
    // A negative count moves backwards. The result is the number of units really moved, which is
    // smaller than asked when the text ends first.
    virtual HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint,
                                                         TextUnit unit, int count, int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    MoveEndpointByRange(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                        TextPatternRangeEndpoint targetEndpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) = 0;
};

struct IValueProvider : public IUnknown {
    // CAutomationElement passes the text on with WM_SETTEXT and turns a null value into an empty
    // string.
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* result) = 0;
    // Has to agree with kValueIsReadOnlyPropertyId, which GetPropertyValueHere answers separately;
    // both say that the value can be changed.
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* result) = 0;
};

} // namespace views::win32::automation
