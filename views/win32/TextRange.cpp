// The text pattern's ranges of the Win32 data view: a range is two character offsets in the
// view's text, read, searched, measured and moved by character, word and line as the view's
// editor moves a screen reader's place. Line ends (CR LF) are one character to move over, so
// that no range starts or ends between the two.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "views/win32/AutomationElement.h"

namespace views::win32::automation {

namespace {

// A range of the view's text, by character offsets.
class CTextRange final : public ITextRangeProvider {
public:
    // Keeps a reference to the element until the destructor, so m_element can be used without a
    // null test. The view behind the element may go earlier; that is what Check is for.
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
        // The work is done by the method of the same name ending in Here. OnViewThread waits for
        // it, so arguments are captured by reference, and its default answer for a vanished window
        // is kElementNotAvailable, the same as after a failed Check.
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
        // The offsets are copied as they are, even if edits have shortened the text since; the
        // copy brings itself inside the text at its own next Check.
        if (!result)
            return E_POINTER;
        *result = new (std::nothrow) CTextRange(m_element, m_start, m_end);
        return *result ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* result) override
    {
        if (!result)
            return E_POINTER;
        // A null range or someone else's is simply unequal here, whereas CompareEndpoints and
        // MoveEndpointByRange refuse it with E_INVALIDARG.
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
        // Negative when this endpoint comes first: 100 against 130 gives -30. Offsets are 64 bits
        // wide and the result 32, so a distance of 3,000,000,000 is reported as INT_MAX, where a
        // bare cast would turn it negative.
        const int64_t difference = Endpoint(endpoint) - other->Endpoint(targetEndpoint);
        *result = static_cast<int>(std::clamp<int64_t>(difference, INT_MIN, INT_MAX));
        return S_OK;
    }
    HRESULT ExpandToEnclosingUnitHere(TextUnit unit)
    {
        if (!Check())
            return kElementNotAvailable;
        // Check comes first because it proves that the view exists and hands Enclosing offsets
        // that lie inside the present text.
        const CHexEditor::Span unitSpan = Editor().Enclosing({m_start, m_end}, Normal(unit));
        m_start = unitSpan.start;
        m_end = unitSpan.end;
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
        // The caller gets a reference of its own, apart from the one this range holds.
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
        // -1 asks for the whole range, and lower values were refused above. For the range 10 to 50
        // a limit of 16 ends the text at 26, and a limit of 0 gives an empty string, not a
        // failure.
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
        // SetEndpoint moves the other end along if the two would cross, so the range stays in
        // order.
        SetEndpoint(endpoint, other->Endpoint(targetEndpoint));
        return S_OK;
    }
    HRESULT SelectHere()
    {
        if (!Check())
            return kElementNotAvailable;
        // Goes through the editor and not straight to the model, because the editor's moves are
        // followed by what the screen and screen readers must learn.
        View()->Editor().SetSelection(Model().PositionAt(m_start), Model().PositionAt(m_end));
        return S_OK;
    }
    // Select replaces the selection; adding a further one or taking one away is refused.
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
        // The text has no embedded elements. That is answered with an empty array; a null one
        // means that memory ran out.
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
        // The pointer to the table of virtual functions is the first thing in a COM object, so it
        // can be read from a foreign range without calling it. The cast to CTextRange is made just
        // when the tables match; a proxy for a range has another table and gives nullptr.
        const auto* table = *reinterpret_cast<void* const*>(range);
        const auto* ours =
            *reinterpret_cast<void* const*>(static_cast<const ITextRangeProvider*>(this));
        return table == ours ? static_cast<const CTextRange*>(range) : nullptr;
    }

    HWND Window() const { return m_element->Window(); }
    // Null once the view is gone. Model and Editor follow this pointer without a test, so call
    // Check before using them.
    CHexViewWindow* View() const { return m_element->View(); }
    const CHexModel& Model() const { return m_element->View()->Model(); }
    const CHexEditor& Editor() const { return m_element->View()->Editor(); }
    // Whether the view still exists; then brings the range inside its text, which edits may
    // have shortened.
    bool Check()
    {
        if (!View())
            return false;
        const int64_t count = Model().CharacterCount();
        // The start is settled first, as the end is then held at or after it. With 100 characters
        // left, 90 to 120 becomes 90 to 100, and 150 to 160 becomes the empty range at 100.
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
        // Keeps the start at or before the end, with the endpoint being set winning. Setting the
        // start of 10 to 20 to 30 gives the empty range at 30; setting its end to 5 gives the
        // empty range at 5.
        if (endpoint == TextPatternRangeEndpoint_Start) {
            m_start = offset;
            m_end = std::max(m_end, offset);
        } else {
            m_end = offset;
            m_start = std::min(m_start, offset);
        }
    }

    // Format and page are the whole text (one format, no pages); a paragraph is a line.
    static CHexEditor::TextUnit Normal(TextUnit unit)
    {
        switch (unit) {
        case TextUnit_Character:
            return CHexEditor::TextUnit::Character;
        case TextUnit_Word:
            return CHexEditor::TextUnit::Word;
        case TextUnit_Line:
        case TextUnit_Paragraph:
            return CHexEditor::TextUnit::Line;
        // Takes the document unit too, and any value not listed above.
        default:
            return CHexEditor::TextUnit::Document;
        }
    }

    CRefCounted m_references;
    CAutomationElement* m_element;
    int64_t m_start;
    int64_t m_end;
};

} // namespace

ITextRangeProvider* NewTextRange(CAutomationElement* element, int64_t start, int64_t end)
{
    // Gives nullptr when memory runs out. The new range carries one reference, which is the
    // caller's.
    return new (std::nothrow) CTextRange(element, start, end);
}

namespace {

// Folds one UTF-16 unit to exactly one, so an offset in folded text is the same offset in the
// original. FindTextHere relies on this when it turns a hit into a range.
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
    // Built with the BSTR's own length, so a zero inside the searched text doesn't cut it short.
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
    // Stops as soon as the rest of the range is shorter than the needle; a range shorter than the
    // needle is not read at all.
    for (int64_t from = m_start; from + length <= m_end; from += kBlock) {
        // Each block reaches length - 1 characters into the next. With a needle of 3 and a range
        // from 0, the first block is 0 to 65538 and the second starts at 65536: a match at 65535
        // lies whole in the first, one at 65536 in the second alone. None is cut and none is found
        // twice.
        const int64_t to = std::min(m_end, from + kBlock + length - 1);
        block = Model().TextRange(from, to);
        for (char16_t& c : block)
            c = Folded(c, ignoreCase);
        // A backward search walks the blocks forward as well: it takes the last match in each
        // block and lets later blocks overwrite it, so the last match of the range remains. A
        // forward search can stop at its first.
        const std::size_t at = backward ? block.rfind(needle) : block.find(needle);
        if (at != std::u16string::npos) {
            found = from + static_cast<int64_t>(at);
            if (!backward)
                break;
        }
    }
    // No match is a success with a null range, not an error.
    if (found < 0)
        return S_OK;
    return m_element->MakeRange(found, found + length, result);
}

HRESULT CTextRange::GetAttributeValueHere(TEXTATTRIBUTEID attribute, VARIANT* result)
{
    if (!result)
        return E_POINTER;
    // VT_EMPTY from here on, so the early return and an attribute without a value leave a variant
    // that the caller can clear.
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
        // Asks the window for the font in use. If there is none, or it can't be described, the
        // attribute is answered as not supported, through the break.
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
            // From pixels to points, of which there are 72 to the inch: a height of -16 at 96 DPI
            // gives 72 * 16 / 96 = 12. A negative lfHeight is the usual way to state a character
            // height, hence the absolute value, and 96 stands in if the device gives no
            // resolution.
            result->dblVal = 72.0 * std::abs(face.lfHeight) / (dpi > 0 ? dpi : 96);
        }
        return S_OK;
    }
    default:
        break;
    }
    // The core's reserved object tells the client that the attribute is not supported. Its
    // reference passes to the caller within the variant. Where the function wasn't found the
    // variant stays empty, still with S_OK.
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
    // Lines out of sight are left out at both ends, so the loop is bounded by the window's height
    // however long the range is. A range wholly out of sight leaves first greater than last and
    // gives an empty array.
    const int64_t first = std::max(from.line, View()->FirstVisibleLine());
    // A range that ends behind a line end covers nothing of the next line.
    const int64_t lastLine = to.column == 0 && to.line > from.line ? to.line - 1 : to.line;
    const int64_t last =
        std::min(lastLine, View()->FirstVisibleLine() + View()->VisibleLines() - 1);
    std::vector<double> values;
    for (int64_t line = first; line <= last; ++line) {
        const int64_t startColumn = line == from.line ? from.column : 0;
        const int64_t endColumn = line == to.line ? to.column : model.LineLength(line);
        // The rectangle's width runs between the left edges of two cells: that of the first
        // character and that of the place just after the last one.
        RECT left = View()->CharacterRect({line, startColumn});
        const RECT right = View()->CharacterRect({line, endColumn});
        POINT corner{left.left, left.top};
        ClientToScreen(View()->Window(), &corner);
        // Four numbers for each line, in the order the client expects: left, top, width, height.
        // The width is at least 1, so an empty range still shows where it stands.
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
    // The editor moves a copy of the offsets, which is then read back into the range. The result
    // reports what MoveSpan returned, which need not be the count asked for, as at the ends of the
    // text.
    CHexEditor::Span span{m_start, m_end};
    *result = Editor().MoveSpan(span, Normal(unit), count);
    m_start = span.start;
    m_end = span.end;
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
    *result = Editor().MoveOver(offset, Normal(unit), count);
    // An endpoint moved past the other one takes it along, leaving an empty range at the new
    // place.
    SetEndpoint(endpoint, offset);
    return S_OK;
}

} // namespace views::win32::automation
