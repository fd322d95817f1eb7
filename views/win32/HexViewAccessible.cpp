// The Win32 data view for screen readers. WM_GETOBJECT hands out a UI Automation element with
// the text pattern (ranges of the model's text, made for the range asked, never the whole dump
// unless a reader asks for all of it) and, for readers without UI Automation, an MSAA object
// whose value is the text up to a bound.
#include <windows.h>

#include <oleacc.h>
#include <uiautomationcore.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "views/win32/AutomationText.h"
#include "views/win32/HexViewWindow.h"

namespace views::win32 {

using namespace automation;

namespace {

// The automation core's functions, looked up when a reader first asks: a system without them
// (or an older one) still gets the MSAA object.
struct AutomationCore {
    using ReturnProvider = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
    using HostProvider = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
    using NotSupported = HRESULT(WINAPI*)(IUnknown**);
    using RaiseEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int);
    using Listening = BOOL(WINAPI*)();

    ReturnProvider returnProvider = nullptr;
    HostProvider hostProvider = nullptr;
    NotSupported notSupported = nullptr;
    RaiseEvent raiseEvent = nullptr;
    Listening listening = nullptr;
};

template <typename Function> Function Lookup(HMODULE module, const char* name)
{
    return module
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
               : nullptr;
}

const AutomationCore& Core()
{
    static const AutomationCore core = [] {
        AutomationCore found;
        HMODULE module = LoadLibraryW(L"uiautomationcore.dll");
        found.returnProvider =
            Lookup<AutomationCore::ReturnProvider>(module, "UiaReturnRawElementProvider");
        found.hostProvider =
            Lookup<AutomationCore::HostProvider>(module, "UiaHostProviderFromHwnd");
        found.notSupported =
            Lookup<AutomationCore::NotSupported>(module, "UiaGetReservedNotSupportedValue");
        found.raiseEvent = Lookup<AutomationCore::RaiseEvent>(module, "UiaRaiseAutomationEvent");
        found.listening = Lookup<AutomationCore::Listening>(module, "UiaClientsAreListening");
        return found;
    }();
    return core;
}

// A COM object's counted references; the object goes with its last one.
class CRefCounted {
public:
    ULONG Add() { return ++m_count; }
    template <class Object> ULONG Drop(Object* owner)
    {
        const ULONG left = --m_count;
        if (left == 0)
            delete owner;
        return left;
    }

private:
    std::atomic<ULONG> m_count{1};
};

BSTR MakeBstr(const std::u16string& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                             static_cast<UINT>(text.size()));
}

// The characters from start up to end, written straight into the string handed out.
BSTR RangeBstr(const CHexModel& model, int64_t start, int64_t end)
{
    const int64_t count = std::max<int64_t>(0, end - start);
    if (count > INT_MAX / 2)
        return nullptr;
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(count));
    if (text) {
        model.CopyRange(start, end, reinterpret_cast<char16_t*>(text));
        text[count] = L'\0';
    }
    return text;
}

// Readers call from threads of their own (the automation core's, or COM's when the view's
// thread has no apartment), but only the view's thread may touch the view: such a call is
// handed to it and waited for. A call of the view's own thread runs at once.
struct ReaderCall {
    HWND window;
    const std::function<HRESULT()>* work;
    HRESULT result;
};
std::mutex g_readerCallsLock;
std::vector<ReaderCall*> g_readerCalls;

// What a reader asked for, with nothing thrown back through the system's code.
HRESULT Guarded(const std::function<HRESULT()>& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT OnViewThread(HWND window, const std::function<HRESULT()>& work,
                     HRESULT gone = kElementNotAvailable)
{
    if (!IsWindow(window))
        return gone;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        return Guarded(work);
    ReaderCall call{window, &work, gone};
    {
        const std::lock_guard<std::mutex> hold(g_readerCallsLock);
        g_readerCalls.push_back(&call);
    }
    // Not answered when the window is gone: the call is taken back, not available.
    SendMessageW(window, ReaderCallMessage(), 0, 0);
    const std::lock_guard<std::mutex> hold(g_readerCallsLock);
    std::erase(g_readerCalls, &call);
    return call.result;
}

class CTextRange;

} // namespace

UINT ReaderCallMessage()
{
    static const UINT message = RegisterWindowMessageW(L"MerakoHexViewReaderCall");
    return message;
}

// ---- The UI Automation element -----------------------------------------------------------------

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

namespace {

// A range of the view's text, by character offsets. Line ends (CR LF) are one character to
// move over, so that no range starts or ends between the two.
class CTextRange final : public ITextRangeProvider {
public:
    CTextRange(CAutomationElement* element, int64_t start, int64_t end)
        : m_element(element), m_start(start), m_end(end)
    {
        m_element->AddRef();
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIID_ITextRangeProvider)) {
            *object = static_cast<ITextRangeProvider*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_references.Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_references.Drop(this); }

    // ITextRangeProvider: what reads or changes the view runs on the view's thread.
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) override
    {
        return OnViewThread(Window(), [&] { return ExpandToEnclosingUnitHere(unit); });
    }
    HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                       ITextRangeProvider** result) override
    {
        return OnViewThread(Window(),
                            [&] { return FindTextHere(text, backward, ignoreCase, result); });
    }
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result) override
    {
        return OnViewThread(Window(), [&] { return GetAttributeValueHere(attribute, result); });
    }
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) override
    {
        return OnViewThread(Window(), [&] { return GetBoundingRectanglesHere(result); });
    }
    HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* result) override
    {
        return OnViewThread(Window(), [&] { return GetTextHere(maxLength, result); });
    }
    HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* result) override
    {
        return OnViewThread(Window(), [&] { return MoveHere(unit, count, result); });
    }
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit,
                                                 int count, int* result) override
    {
        return OnViewThread(Window(),
                            [&] { return MoveEndpointByUnitHere(endpoint, unit, count, result); });
    }
    HRESULT STDMETHODCALLTYPE Select() override
    {
        return OnViewThread(Window(), [&] { return SelectHere(); });
    }
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override
    {
        return OnViewThread(Window(), [&] { return ScrollIntoViewHere(alignToTop); });
    }
    HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** result) override
    {
        if (!result)
            return E_POINTER;
        *result = new (std::nothrow) CTextRange(m_element, m_start, m_end);
        return *result ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* result) override
    {
        if (!result)
            return E_POINTER;
        const CTextRange* other = Ours(range);
        *result = other && other->m_element == m_element && other->m_start == m_start &&
                  other->m_end == m_end;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                               ITextRangeProvider* target,
                                               TextPatternRangeEndpoint targetEndpoint,
                                               int* result) override
    {
        if (!result)
            return E_POINTER;
        const CTextRange* other = Ours(target);
        if (!other || other->m_element != m_element)
            return E_INVALIDARG;
        const int64_t difference = Endpoint(endpoint) - other->Endpoint(targetEndpoint);
        *result = static_cast<int>(std::clamp<int64_t>(difference, INT_MIN, INT_MAX));
        return S_OK;
    }
    HRESULT ExpandToEnclosingUnitHere(TextUnit unit)
    {
        if (!Check())
            return kElementNotAvailable;
        unit = Normal(unit);
        const int64_t count = Model().CharacterCount();
        if (unit == TextUnit_Document) {
            m_start = 0;
            m_end = count;
            return S_OK;
        }
        m_start = UnitStart(m_start, unit);
        m_end = NextBoundary(m_start, unit);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL,
                                            ITextRangeProvider** result) override
    {
        // One font and colour throughout: no run differs from the rest.
        if (!result)
            return E_POINTER;
        *result = nullptr;
        return S_OK;
    }
    HRESULT FindTextHere(BSTR text, BOOL backward, BOOL ignoreCase, ITextRangeProvider** result);
    HRESULT GetAttributeValueHere(TEXTATTRIBUTEID attribute, VARIANT* result);
    HRESULT GetBoundingRectanglesHere(SAFEARRAY** result);
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) override
    {
        if (!result)
            return E_POINTER;
        *result = m_element;
        m_element->AddRef();
        return S_OK;
    }
    HRESULT GetTextHere(int maxLength, BSTR* result)
    {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        if (!Check())
            return kElementNotAvailable;
        if (maxLength < -1)
            return E_INVALIDARG;
        const int64_t end = maxLength < 0 ? m_end : std::min<int64_t>(m_end, m_start + maxLength);
        *result = RangeBstr(Model(), m_start, end);
        return *result ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT MoveHere(TextUnit unit, int count, int* result);
    HRESULT MoveEndpointByUnitHere(TextPatternRangeEndpoint endpoint, TextUnit unit, int count,
                                   int* result);
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                                  ITextRangeProvider* target,
                                                  TextPatternRangeEndpoint targetEndpoint) override
    {
        const CTextRange* other = Ours(target);
        if (!other || other->m_element != m_element)
            return E_INVALIDARG;
        SetEndpoint(endpoint, other->Endpoint(targetEndpoint));
        return S_OK;
    }
    HRESULT SelectHere()
    {
        if (!Check())
            return kElementNotAvailable;
        View()->SetSelection(Model().PositionAt(m_start), Model().PositionAt(m_end));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return kInvalidOperation; }
    HRESULT ScrollIntoViewHere(BOOL alignToTop)
    {
        if (!Check())
            return kElementNotAvailable;
        const CHexModel::Position start = Model().PositionAt(m_start);
        const CHexModel::Position end = Model().PositionAt(m_end);
        View()->ScrollToLine(alignToTop ? start.line : end.line - View()->VisibleLines() + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) override
    {
        if (!result)
            return E_POINTER;
        *result = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
        return *result ? S_OK : E_OUTOFMEMORY;
    }

private:
    friend CRefCounted; // deletes it with its last reference
    ~CTextRange() { m_element->Release(); }

    // Another range of ours, or nullptr for one of someone else's (a client may hand in any
    // range it holds): ours all share one table of functions.
    const CTextRange* Ours(ITextRangeProvider* range) const
    {
        if (!range)
            return nullptr;
        const auto* table = *reinterpret_cast<void* const*>(range);
        const auto* ours =
            *reinterpret_cast<void* const*>(static_cast<const ITextRangeProvider*>(this));
        return table == ours ? static_cast<const CTextRange*>(range) : nullptr;
    }

    HWND Window() const { return m_element->Window(); }
    CHexViewWindow* View() const { return m_element->View(); }
    const CHexModel& Model() const { return m_element->View()->Model(); }
    // Whether the view still exists; then brings the range inside its text, which edits may
    // have shortened.
    bool Check()
    {
        if (!View())
            return false;
        const int64_t count = Model().CharacterCount();
        m_start = std::clamp<int64_t>(m_start, 0, count);
        m_end = std::clamp<int64_t>(m_end, m_start, count);
        return true;
    }
    int64_t Endpoint(TextPatternRangeEndpoint endpoint) const
    {
        return endpoint == TextPatternRangeEndpoint_Start ? m_start : m_end;
    }
    void SetEndpoint(TextPatternRangeEndpoint endpoint, int64_t offset)
    {
        if (endpoint == TextPatternRangeEndpoint_Start) {
            m_start = offset;
            m_end = std::max(m_end, offset);
        } else {
            m_end = offset;
            m_start = std::min(m_start, offset);
        }
    }

    // Format and page are the whole text (one format, no pages); a paragraph is a line.
    static TextUnit Normal(TextUnit unit)
    {
        switch (unit) {
        case TextUnit_Character:
        case TextUnit_Word:
        case TextUnit_Line:
            return unit;
        case TextUnit_Paragraph:
            return TextUnit_Line;
        default:
            return TextUnit_Document;
        }
    }

    // The boundaries of each unit: the first one after an offset, the last one before it, and
    // the one that starts the unit holding it.
    int64_t NextBoundary(int64_t offset, TextUnit unit) const
    {
        const CHexModel& model = Model();
        const int64_t count = model.CharacterCount();
        if (offset >= count)
            return count;
        const CHexModel::Position at = model.PositionAt(offset);
        switch (unit) {
        case TextUnit_Character:
            return model.OffsetOf(model.NextCharacter(at));
        case TextUnit_Word: {
            const int64_t next = model.OffsetOf(model.NextWord(at));
            return next > offset ? next : count;
        }
        case TextUnit_Line:
            return at.line + 1 < model.LineCount() ? model.OffsetOf({at.line + 1, 0}) : count;
        default:
            return count;
        }
    }
    int64_t UnitStart(int64_t offset, TextUnit unit) const
    {
        const CHexModel& model = Model();
        const int64_t count = model.CharacterCount();
        if (count == 0)
            return 0;
        if (offset >= count) // the end belongs to the last unit
            return PreviousBoundary(count, unit);
        const CHexModel::Position at = model.PositionAt(offset);
        switch (unit) {
        case TextUnit_Character:
            return model.OffsetOf(at);
        case TextUnit_Word: {
            // The words of a line follow each other from its start; the line end is one more.
            CHexModel::Position start{at.line, 0};
            for (;;) {
                const CHexModel::Position next = model.NextWord(start);
                if (next.line != at.line || next <= start || next > at)
                    break;
                start = next;
            }
            return model.OffsetOf(start);
        }
        case TextUnit_Line:
            return model.OffsetOf({at.line, 0});
        default:
            return 0;
        }
    }
    int64_t PreviousBoundary(int64_t offset, TextUnit unit) const
    {
        if (offset <= 0)
            return 0;
        if (unit == TextUnit_Document)
            return 0;
        const CHexModel& model = Model();
        if (unit == TextUnit_Character)
            return model.OffsetOf(model.PreviousCharacter(model.PositionAt(offset)));
        const int64_t start = UnitStart(offset, unit);
        return start < offset ? start : UnitStart(offset - 1, unit);
    }
    // Moves an offset over count boundaries of a unit; returns how many it moved over.
    int MoveOver(int64_t& offset, TextUnit unit, int count) const
    {
        int moved = 0;
        while (moved < count) {
            const int64_t next = NextBoundary(offset, unit);
            if (next == offset)
                break;
            offset = next;
            ++moved;
        }
        while (moved > count) {
            const int64_t previous = PreviousBoundary(offset, unit);
            if (previous == offset)
                break;
            offset = previous;
            --moved;
        }
        return moved;
    }

    CRefCounted m_references;
    CAutomationElement* m_element;
    int64_t m_start;
    int64_t m_end;
};

} // namespace

HRESULT CAutomationElement::MakeRange(int64_t start, int64_t end, ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!m_view)
        return kElementNotAvailable;
    *result = new (std::nothrow) CTextRange(this, start, end);
    return *result ? S_OK : E_OUTOFMEMORY;
}

HRESULT CAutomationElement::DocumentRangeHere(ITextRangeProvider** result)
{
    return MakeRange(0, m_view ? m_view->Model().CharacterCount() : 0, result);
}

namespace {

// A SAFEARRAY of one range, as GetSelection and GetVisibleRanges hand them out.
HRESULT OneRange(ITextRangeProvider* range, SAFEARRAY** result)
{
    *result = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    if (!*result) {
        range->Release();
        return E_OUTOFMEMORY;
    }
    LONG index = 0;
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
    POINT client{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
    ScreenToClient(m_view->Window(), &client);
    const int64_t offset = m_view->Model().OffsetOf(m_view->PositionAtPoint(client));
    return MakeRange(offset, offset, result);
}

HRESULT CAutomationElement::GetPropertyValueHere(PROPERTYID property, VARIANT* result)
{
    if (!result)
        return E_POINTER;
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
        if (!name.empty()) {
            result->vt = VT_BSTR;
            result->bstrVal = MakeBstr(name);
        }
        break;
    }
    case kAutomationIdPropertyId: {
        const std::wstring id = std::to_wstring(GetDlgCtrlID(window));
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(id.c_str());
        break;
    }
    case kClassNamePropertyId: {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(name);
        break;
    }
    case kHasKeyboardFocusPropertyId:
        boolean(GetFocus() == window);
        break;
    case kIsKeyboardFocusablePropertyId:
    case kIsEnabledPropertyId:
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
        return get_Value(&result->bstrVal);
    default:
        break; // VT_EMPTY: the host element answers
    }
    return S_OK;
}

// ---- Ranges: finding, attributes, rectangles and moves -----------------------------------------

namespace {

char16_t Folded(char16_t c, bool ignoreCase)
{
    if (!ignoreCase)
        return c;
    wchar_t w = static_cast<wchar_t>(c);
    CharUpperBuffW(&w, 1);
    return static_cast<char16_t>(w);
}

} // namespace

HRESULT CTextRange::FindTextHere(BSTR text, BOOL backward, BOOL ignoreCase,
                                 ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!text)
        return E_INVALIDARG;
    if (!Check())
        return kElementNotAvailable;
    std::u16string needle(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
    if (needle.empty())
        return E_INVALIDARG;
    for (char16_t& c : needle)
        c = Folded(c, ignoreCase);
    // Through the range a block at a time, each block overlapping the last by the needle's
    // length, so that a match across two blocks is found and a big dump is never made whole.
    constexpr int64_t kBlock = int64_t{1} << 16;
    const auto length = static_cast<int64_t>(needle.size());
    int64_t found = -1;
    std::u16string block;
    for (int64_t from = m_start; from + length <= m_end; from += kBlock) {
        const int64_t to = std::min(m_end, from + kBlock + length - 1);
        block = Model().TextRange(from, to);
        for (char16_t& c : block)
            c = Folded(c, ignoreCase);
        const std::size_t at = backward ? block.rfind(needle) : block.find(needle);
        if (at != std::u16string::npos) {
            found = from + static_cast<int64_t>(at);
            if (!backward)
                break;
        }
    }
    if (found < 0)
        return S_OK;
    return m_element->MakeRange(found, found + length, result);
}

HRESULT CTextRange::GetAttributeValueHere(TEXTATTRIBUTEID attribute, VARIANT* result)
{
    if (!result)
        return E_POINTER;
    VariantInit(result);
    if (!Check())
        return kElementNotAvailable;
    HWND window = View()->Window();
    switch (attribute) {
    case kIsReadOnlyAttributeId:
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_FALSE;
        return S_OK;
    case kFontNameAttributeId:
    case kFontSizeAttributeId: {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
        LOGFONTW face{};
        if (!font || !GetObjectW(font, sizeof face, &face))
            break;
        if (attribute == kFontNameAttributeId) {
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(face.lfFaceName);
        } else {
            HDC dc = GetDC(window);
            const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
            ReleaseDC(window, dc);
            result->vt = VT_R8;
            result->dblVal = 72.0 * std::abs(face.lfHeight) / (dpi > 0 ? dpi : 96);
        }
        return S_OK;
    }
    default:
        break;
    }
    if (Core().notSupported) {
        IUnknown* notSupported = nullptr;
        if (SUCCEEDED(Core().notSupported(&notSupported)) && notSupported) {
            result->vt = VT_UNKNOWN;
            result->punkVal = notSupported;
        }
    }
    return S_OK;
}

HRESULT CTextRange::GetBoundingRectanglesHere(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!Check())
        return kElementNotAvailable;
    // One rectangle for each line of the range in sight, in screen coordinates.
    const CHexModel& model = Model();
    const CHexModel::Position from = model.PositionAt(m_start);
    const CHexModel::Position to = model.PositionAt(m_end);
    const int64_t first = std::max(from.line, View()->FirstVisibleLine());
    // A range that ends behind a line end covers nothing of the next line.
    const int64_t lastLine = to.column == 0 && to.line > from.line ? to.line - 1 : to.line;
    const int64_t last =
        std::min(lastLine, View()->FirstVisibleLine() + View()->VisibleLines() - 1);
    std::vector<double> values;
    for (int64_t line = first; line <= last; ++line) {
        const int64_t startColumn = line == from.line ? from.column : 0;
        const int64_t endColumn = line == to.line ? to.column : model.LineLength(line);
        RECT left = View()->CharacterRect({line, startColumn});
        const RECT right = View()->CharacterRect({line, endColumn});
        POINT corner{left.left, left.top};
        ClientToScreen(View()->Window(), &corner);
        values.insert(values.end(), {static_cast<double>(corner.x), static_cast<double>(corner.y),
                                     static_cast<double>(std::max<LONG>(1, right.left - left.left)),
                                     static_cast<double>(left.bottom - left.top)});
    }
    *result = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
    if (!*result)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i)
        SafeArrayPutElement(*result, &i, &values[static_cast<std::size_t>(i)]);
    return S_OK;
}

HRESULT CTextRange::MoveHere(TextUnit unit, int count, int* result)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    if (!Check())
        return kElementNotAvailable;
    if (count == 0)
        return S_OK;
    unit = Normal(unit);
    const int64_t total = Model().CharacterCount();
    if (m_start == m_end) { // an insertion point moves as one
        *result = MoveOver(m_start, unit, count);
        m_end = m_start;
        return S_OK;
    }
    // A range moves as whole units: from its first unit's start, over count units, and then
    // spans the unit it lands on. It never starts at the very end.
    int64_t start = UnitStart(m_start, unit);
    int moved = 0;
    while (moved < count) {
        const int64_t next = NextBoundary(start, unit);
        if (next == start || next >= total)
            break;
        start = next;
        ++moved;
    }
    if (count < 0)
        moved = MoveOver(start, unit, count);
    *result = moved;
    m_start = start;
    m_end = NextBoundary(start, unit);
    return S_OK;
}

HRESULT CTextRange::MoveEndpointByUnitHere(TextPatternRangeEndpoint endpoint, TextUnit unit,
                                           int count, int* result)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    if (!Check())
        return kElementNotAvailable;
    int64_t offset = Endpoint(endpoint);
    *result = MoveOver(offset, Normal(unit), count);
    SetEndpoint(endpoint, offset);
    return S_OK;
}

// ---- The MSAA object ---------------------------------------------------------------------------

namespace {

// The system's object for the window answers place, parent, navigation and focus; this one
// gives the role, the value and the state of a text box.
class CMsaaObject final : public IAccessible {
public:
    CMsaaObject(CHexViewWindow* view, IAccessible* standard)
        : m_view(view), m_window(view->Window()), m_standard(standard)
    {
    }

    // What reads or changes the view runs on the view's thread.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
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

    void Disconnect() { m_view = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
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
        if (!Self(child))
            return E_INVALIDARG;
        const std::u16string text = m_view->AccessibleName();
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
        long bits = 0;
        if (!IsWindowEnabled(window))
            bits |= STATE_SYSTEM_UNAVAILABLE;
        else
            bits |= STATE_SYSTEM_FOCUSABLE;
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
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        if (!Self(child))
            return E_INVALIDARG;
        SendMessageW(m_window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value ? value : L""));
        return S_OK;
    }

private:
    friend CRefCounted; // deletes it with its last reference
    ~CMsaaObject() { m_standard->Release(); }

    bool Self(const VARIANT& child) const
    {
        return m_view && child.vt == VT_I4 && child.lVal == CHILDID_SELF;
    }

    CRefCounted m_references;
    CHexViewWindow* m_view; // touched on the view's thread only
    HWND m_window;
    IAccessible* m_standard;
};

} // namespace

// ---- The view's side ---------------------------------------------------------------------------

struct CHexViewWindow::Accessible {
    CAutomationElement* element = nullptr;
    CMsaaObject* msaa = nullptr;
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
        m_accessible->msaa = new CMsaaObject(this, standard);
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
    std::vector<ReaderCall*> mine;
    {
        const std::lock_guard<std::mutex> hold(g_readerCallsLock);
        for (ReaderCall* call : g_readerCalls)
            if (call->window == m_window)
                mine.push_back(call);
        std::erase_if(g_readerCalls,
                      [this](const ReaderCall* call) { return call->window == m_window; });
    }
    for (ReaderCall* call : mine)
        call->result = Guarded(*call->work);
}

LRESULT CHexViewWindow::AccessibleObject(WPARAM flags, LPARAM id)
{
    const auto object = static_cast<LONG>(static_cast<DWORD>(id));
    if (object == kUiaRootObjectId && Core().returnProvider) {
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
        m_accessible->msaa->Disconnect();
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
        Core().raiseEvent(m_accessible->element, kTextSelectionChangedEventId);
}

void CHexViewWindow::NotifyText() const
{
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, m_window, OBJID_CLIENT, CHILDID_SELF);
    if (m_accessible && m_accessible->element && Core().raiseEvent &&
        (!Core().listening || Core().listening()))
        Core().raiseEvent(m_accessible->element, kTextChangedEventId);
}

} // namespace views::win32
