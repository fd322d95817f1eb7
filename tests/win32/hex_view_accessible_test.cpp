// The Win32 data view as a screen reader sees it: the UI Automation element and its text
// pattern, called in-process as the automation core calls them, and the MSAA object that
// WM_GETOBJECT hands out.
#include <gtest/gtest.h>
#include <windows.h>

#include <oleacc.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Dumps.h"
#include "views/win32/AutomationText.h"
#include "views/win32/HexView.h"
#include "views/win32/HexViewWindow.h"

namespace {

using namespace views::win32::automation;
using views::win32::CHexViewWindow;

using testing_support::DumpOf;
using testing_support::Letters;

// Takes over the BSTR, so a caller must not free or read it afterwards. The length comes from
// SysStringLen and not from a terminator, so embedded nulls survive, and a null BSTR counts as
// length 0.
std::u16string Take(BSTR text)
{
    std::u16string result(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
    SysFreeString(text);
    return result;
}

// Holds a COM reference and gives it back.
template <typename T> class Held {
public:
    // An empty holder, to be filled through put() by a call that returns its object in an
    // out-parameter.
    Held() = default;
    // Adopts the reference the caller already owns, without AddRef. Passing a borrowed pointer
    // here would release one reference too many when the holder goes.
    explicit Held(T* object) : m_object(object) {}
    // Two holders of one adopted reference would release it twice, so copying is ruled out.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (m_object)
            m_object->Release();
    }
    T* operator->() const { return m_object; }
    // Lends the pointer without adding a reference; it must not outlive the holder.
    T* get() const { return m_object; }
    // Gives the address for an out-parameter. What the holder already has is not released first,
    // so use it on an empty holder.
    T** put() { return &m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Reads a range's text; the default of -1 asks for all of it. The check is an EXPECT because a
// function that returns a value cannot use ASSERT. If the call fails and leaves text null, the
// result is an empty string.
std::u16string TextOf(ITextRangeProvider* range, int maxLength = -1)
{
    BSTR text = nullptr;
    EXPECT_EQ(range->GetText(maxLength, &text), S_OK);
    return Take(text);
}

// The ranges in a SAFEARRAY that GetSelection or GetVisibleRanges handed out.
std::vector<ITextRangeProvider*> RangesOf(SAFEARRAY* array)
{
    // Each pointer returned carries a reference of its own, which the caller must release. The
    // array itself is destroyed here, so the caller must not touch it again.
    std::vector<ITextRangeProvider*> ranges;
    // With these starting bounds an array whose bounds cannot be read gives no loop passes instead
    // of reading at a random index.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    for (LONG i = low; i <= high; ++i) {
        IUnknown* item = nullptr;
        // SafeArrayGetElement adds a reference to an interface it copies out. That one is given
        // back below, once QueryInterface has supplied the reference that is kept.
        SafeArrayGetElement(array, &i, &item);
        ITextRangeProvider* range = nullptr;
        item->QueryInterface(kIID_ITextRangeProvider, reinterpret_cast<void**>(&range));
        item->Release();
        ranges.push_back(range);
    }
    // Destroying the array releases its own references to the elements; the ranges collected above
    // live on through theirs.
    SafeArrayDestroy(array);
    return ranges;
}

// Runs work on a thread of its own, as a screen reader's calls come, while this thread goes on
// dispatching the view's messages until the work is done.
void RunAsReader(const std::function<void()>& work)
{
    // An event, not a bare join, marks the end of the work: a thread blocked in join would
    // dispatch nothing, and a reader's call waiting for the view's thread would wait forever.
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread reader([&] {
        // COM is initialised per thread, so the reader enters the multithreaded apartment by
        // itself and leaves it before it signals that it has finished.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        work();
        CoUninitialize();
        SetEvent(finished);
    });
    // With one handle, WAIT_OBJECT_0 means the event was set, and WAIT_OBJECT_0 + 1 means that
    // messages have arrived.
    while (MsgWaitForMultipleObjects(1, &finished, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG message;
        // The queue is emptied before the next wait, because MsgWaitForMultipleObjects does not
        // wake for messages that an earlier look at the queue has already seen. PeekMessageW also
        // delivers messages sent from other threads, which is how the reader's requests get in.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The thread uses locals of this function by reference, so it has to end before the handle is
    // closed and the function returns.
    reader.join();
    CloseHandle(finished);
}

// A view with its label before it, as a page lays them out.
class HexViewAccessible : public ::testing::Test {
protected:
    // The apartment and the frame serve the whole suite; the label and the view inside the frame
    // are made anew for each test by SetUp.
    static void SetUpTestSuite()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // The frame is visible because a child window is on screen only while its parents are.
        s_frame = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                                  380, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    static void TearDownTestSuite()
    {
        DestroyWindow(s_frame);
        CoUninitialize();
    }

    void SetUp() override
    {
        ASSERT_NE(s_frame, nullptr);
        // The label is made before the view: a new child goes to the bottom of its siblings' Z
        // order, so the label comes directly before the view. The tests that expect the name
        // "Data" rest on this order.
        m_label = CreateWindowExW(0, L"STATIC", L"&Data:", WS_CHILD | WS_VISIBLE, 0, 0, 100, 16,
                                  s_frame, nullptr, GetModuleHandleW(nullptr), nullptr);
        window = CreateWindowExW(WS_EX_CLIENTEDGE, views::win32::RegisterHexView(), L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0, 20, 560, 280,
                                 s_frame, reinterpret_cast<HMENU>(1005), GetModuleHandleW(nullptr),
                                 nullptr);
        // A failed assertion here skips the test body but not TearDown, which is why TearDown
        // checks the window for null.
        ASSERT_NE(window, nullptr);
        view = views::win32::HexViewWindowOf(window);
        // Several tests expect the view to report the keyboard focus, so it gets the focus before
        // each of them.
        SetFocus(window);
    }
    void TearDown() override
    {
        // Null when creation failed, or when a test destroyed the window itself and cleared the
        // member.
        if (window)
            DestroyWindow(window);
        DestroyWindow(m_label);
    }

    void Show(const std::vector<uint8_t>& bytes)
    {
        // HexViewOf gives the interface a page would use, so the bytes take the same way into the
        // view as in the program.
        views::win32::HexViewOf(window)->ShowHexDump(bytes.data(),
                                                     static_cast<uint32_t>(bytes.size()));
        UpdateWindow(window);
    }

    // The element's text pattern, as the automation core asks for it.
    ITextProvider* TextPattern()
    {
        // Hands the caller a reference to release, or null after a recorded failure. The element
        // is let go at the end of this method while the pattern is returned, so the pattern must
        // not depend on this holder.
        Held<IRawElementProviderSimple> element(view->AutomationProvider());
        IUnknown* pattern = nullptr;
        EXPECT_EQ(element->GetPatternProvider(kTextPatternId, &pattern), S_OK);
        if (!pattern)
            return nullptr;
        ITextProvider* text = nullptr;
        pattern->QueryInterface(kIID_ITextProvider, reinterpret_cast<void**>(&text));
        // The reference from GetPatternProvider is dropped once QueryInterface has supplied the
        // one that is returned.
        pattern->Release();
        return text;
    }
    ITextRangeProvider* Document(ITextProvider* text)
    {
        // The range comes with a reference, which the tests hand to a Held.
        ITextRangeProvider* range = nullptr;
        EXPECT_EQ(text->get_DocumentRange(&range), S_OK);
        return range;
    }
    // An empty range at a place of the text, found as a reader finds it: by a point on screen.
    ITextRangeProvider* RangeAt(ITextProvider* text, CHexViewWindow::Position at)
    {
        // CharacterRect speaks in client coordinates and RangeFromPoint in screen coordinates, so
        // the point is converted in between. The middle of the cell is taken because a point on an
        // edge could belong to the neighbouring character.
        const RECT cell = view->CharacterRect(at);
        POINT point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ClientToScreen(window, &point);
        ITextRangeProvider* range = nullptr;
        EXPECT_EQ(text->RangeFromPoint({static_cast<double>(point.x), static_cast<double>(point.y)},
                                       &range),
                  S_OK);
        return range;
    }

    // A test that destroys the window must set this to null, or TearDown would destroy the same
    // handle again.
    HWND window = nullptr;
    CHexViewWindow* view = nullptr;

private:
    static inline HWND s_frame = nullptr;
    HWND m_label = nullptr;
};

} // namespace

TEST_F(HexViewAccessible, WmGetObjectAnswersTheAutomationCoreAndMsaaReaders)
{
    Show(Letters(16));
    // The automation core's own function is looked up at run time; where the system has it,
    // the root object request gets an answer, and MSAA readers get theirs in any case.
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    // Both the library and its export must be there; on a system without either, the request below
    // is expected to be answered with 0.
    const bool hasCore = core && GetProcAddress(core, "UiaReturnRawElementProvider");
    const LRESULT automation = SendMessageW(window, WM_GETOBJECT, 0, kUiaRootObjectId);
    if (hasCore)
        EXPECT_NE(automation, 0);
    else
        EXPECT_EQ(automation, 0);
    std::printf("UiaReturnRawElementProvider: %s\n", hasCore ? "present" : "missing");

    Held<IAccessible> msaa;
    // OBJID_CLIENT makes the system send WM_GETOBJECT to the view and turn the result into an
    // interface, so this goes the way an MSAA reader goes.
    ASSERT_EQ(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible),
                                         reinterpret_cast<void**>(msaa.put())),
              S_OK);
    ASSERT_TRUE(msaa);
    VARIANT self;
    VariantInit(&self);
    // A VT_I4 variant holding CHILDID_SELF addresses the object itself and not one of its
    // children.
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    ASSERT_EQ(msaa->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
    BSTR value = nullptr;
    ASSERT_EQ(msaa->get_accValue(self, &value), S_OK);
    EXPECT_EQ(Take(value), DumpOf(Letters(16)));
    BSTR name = nullptr;
    ASSERT_EQ(msaa->get_accName(self, &name), S_OK);
    EXPECT_EQ(Take(name), u"Data") << "the label, without its mnemonic mark and colon";
    VARIANT state;
    ASSERT_EQ(msaa->get_accState(self, &state), S_OK);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSABLE);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSED);
    EXPECT_FALSE(state.lVal & STATE_SYSTEM_READONLY) << "the operator may type into it";
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(msaa->accLocation(&left, &top, &width, &height, self), S_OK);
    // The window rectangle takes in the border and the scroll bar, so the reported client object
    // has to lie within its left and right sides without having to match them.
    RECT onScreen{};
    GetWindowRect(window, &onScreen);
    EXPECT_GT(width, 0);
    EXPECT_GE(left, onScreen.left);
    EXPECT_LE(left + width, onScreen.right);
}

// Through the system's automation core, as a reader in another thread reaches the view: the
// core sends WM_GETOBJECT and asks the element it gets back. (Wine's core answers properties
// but not yet the text pattern's functions, which the tests below call on the element itself.)
TEST_F(HexViewAccessible, TheAutomationCoreReachesTheElementThroughWmGetObject)
{
    Show(Letters(16));
    using NodeFromHandle = HRESULT(WINAPI*)(HWND, void**);
    using GetPropertyValue = HRESULT(WINAPI*)(void*, int, VARIANT*);
    using NodeRelease = BOOL(WINAPI*)(void*);
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    const auto nodeFromHandle = reinterpret_cast<NodeFromHandle>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeFromHandle")));
    const auto getProperty = reinterpret_cast<GetPropertyValue>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaGetPropertyValue")));
    const auto release = reinterpret_cast<NodeRelease>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeRelease")));
    if (!nodeFromHandle || !getProperty || !release)
        GTEST_SKIP() << "this system's automation core has no node functions";

    // Filled on the reader's thread and checked on this one after the join, since a failed ASSERT
    // inside the lambda would leave just the lambda. The node result starts as a failure, so a
    // lambda that never ran cannot pass.
    struct Answers {
        HRESULT node = E_FAIL;
        VARIANT controlType, name, className, focus;
    } answers;
    // A property that is not answered stays VT_EMPTY, so the type checks below fail cleanly
    // instead of reading an uninitialised variant.
    for (VARIANT* v : {&answers.controlType, &answers.name, &answers.className, &answers.focus})
        VariantInit(v);
    RunAsReader([&] {
        void* node = nullptr;
        answers.node = nodeFromHandle(window, &node);
        // Without a node there is nothing to ask and nothing to release; the variants stay empty
        // and the check of the node result reports it.
        if (SUCCEEDED(answers.node) && node) {
            getProperty(node, kControlTypePropertyId, &answers.controlType);
            getProperty(node, kNamePropertyId, &answers.name);
            getProperty(node, kClassNamePropertyId, &answers.className);
            getProperty(node, kHasKeyboardFocusPropertyId, &answers.focus);
            release(node);
        }
    });

    ASSERT_EQ(answers.node, S_OK);
    EXPECT_EQ(answers.controlType.vt, VT_I4);
    EXPECT_EQ(answers.controlType.lVal, kEditControlTypeId);
    // The type must be certain before Take, which would otherwise free something that is no BSTR.
    ASSERT_EQ(answers.name.vt, VT_BSTR);
    EXPECT_EQ(Take(answers.name.bstrVal), u"Data");
    ASSERT_EQ(answers.className.vt, VT_BSTR);
    EXPECT_EQ(Take(answers.className.bstrVal), u"MerakoHexView");
    EXPECT_EQ(answers.focus.vt, VT_BOOL);
    // VARIANT_TRUE is -1, not 1, so the value is compared with that constant and not with TRUE.
    EXPECT_EQ(answers.focus.boolVal, VARIANT_TRUE);
}

// A reader's thread calls the element and its ranges directly (as COM does when the view's
// thread has no apartment): each call is answered by the view's own thread.
TEST_F(HexViewAccessible, CallsFromAReadersThreadAreAnsweredOnTheViewsThread)
{
    // Forty bytes make five full lines of 45 characters and an empty sixth line.
    const std::vector<uint8_t> bytes = Letters(40);
    Show(bytes);
    // Both objects are fetched on the view's thread and then used through the same plain pointers
    // on the other thread, with no marshalling by COM in between.
    Held<IRawElementProviderSimple> element(view->AutomationProvider());
    Held<ITextProvider> text(TextPattern());
    VARIANT focus;
    VariantInit(&focus);
    std::u16string all, line;
    HRESULT moved = E_FAIL;
    RunAsReader([&] {
        // The focus is known to the view's thread only: asked from another, it would be false.
        element->GetPropertyValue(kHasKeyboardFocusPropertyId, &focus);
        ITextRangeProvider* document = nullptr;
        // This leaves the lambda only; the event is still signalled, and the untouched results
        // fail the checks below.
        if (FAILED(text->get_DocumentRange(&document)))
            return;
        BSTR got = nullptr;
        if (SUCCEEDED(document->GetText(-1, &got)))
            all = Take(got);
        int count = 0;
        moved = document->Move(TextUnit_Line, 2, &count);
        document->ExpandToEnclosingUnit(TextUnit_Line);
        if (SUCCEEDED(document->GetText(-1, &got)))
            line = Take(got);
        document->Select();
        document->Release();
    });
    EXPECT_EQ(focus.vt, VT_BOOL);
    EXPECT_EQ(focus.boolVal, VARIANT_TRUE);
    EXPECT_EQ(all, DumpOf(bytes));
    EXPECT_EQ(moved, S_OK);
    EXPECT_EQ(line, DumpOf(bytes).substr(90, 45));
    EXPECT_EQ(view->Model().Caret(), (CHexViewWindow::Position{3, 0})) << "selected by the reader";
    EXPECT_EQ(view->Model().Anchor(), (CHexViewWindow::Position{2, 0}));
}

TEST_F(HexViewAccessible, TheElementIsAnEditBoxWithTheTextAndValuePatterns)
{
    Show(Letters(16));
    Held<IRawElementProviderSimple> element(view->AutomationProvider());
    VARIANT value;
    ASSERT_EQ(element->GetPropertyValue(kControlTypePropertyId, &value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, kEditControlTypeId);
    ASSERT_EQ(element->GetPropertyValue(kNamePropertyId, &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(Take(value.bstrVal), u"Data");
    ASSERT_EQ(element->GetPropertyValue(kHasKeyboardFocusPropertyId, &value), S_OK);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);

    IUnknown* pattern = nullptr;
    ASSERT_EQ(element->GetPatternProvider(kValuePatternId, &pattern), S_OK);
    ASSERT_NE(pattern, nullptr);
    Held<IValueProvider> valuePattern;
    ASSERT_EQ(
        pattern->QueryInterface(kIID_IValueProvider, reinterpret_cast<void**>(valuePattern.put())),
        S_OK);
    pattern->Release();
    BSTR text = nullptr;
    ASSERT_EQ(valuePattern->get_Value(&text), S_OK);
    EXPECT_EQ(Take(text), DumpOf(Letters(16)));
    // Starts as TRUE, the opposite of the expected answer, so an out-parameter left unwritten
    // shows up as a failure.
    BOOL readOnly = TRUE;
    ASSERT_EQ(valuePattern->get_IsReadOnly(&readOnly), S_OK);
    EXPECT_FALSE(readOnly);

    Held<ITextProvider> textPattern(TextPattern());
    ASSERT_TRUE(textPattern);
    // Starts at a value other than the expected one, for the same reason as readOnly.
    SupportedTextSelection selection = SupportedTextSelection_None;
    ASSERT_EQ(textPattern->get_SupportedTextSelection(&selection), S_OK);
    EXPECT_EQ(selection, SupportedTextSelection_Single);
}

TEST_F(HexViewAccessible, TheDocumentRangeReadsTheDumpAndABigOneOnlyAsFarAsAsked)
{
    // Twenty bytes give two full lines and a short one, so the comparison covers both shapes of
    // line.
    const std::vector<uint8_t> small = Letters(20);
    Show(small);
    Held<ITextProvider> text(TextPattern());
    {
        // The inner block releases this range before the next dump replaces the text; the text
        // pattern is kept and must serve the new dump as well.
        Held<ITextRangeProvider> document(Document(text.get()));
        EXPECT_EQ(TextOf(document.get()), DumpOf(small));
        EXPECT_EQ(TextOf(document.get(), 10), DumpOf(small).substr(0, 10));
        EXPECT_EQ(TextOf(document.get(), 0), u"");
    }

    // 2 MiB of bytes: about 12 million characters. A reader that asks for the start gets the
    // start; the value stops at the bound and the rest is read through ranges.
    const std::vector<uint8_t> big = Letters(2u << 20);
    Show(big);
    const std::u16string whole = DumpOf(big);
    Held<ITextRangeProvider> document(Document(text.get()));
    EXPECT_EQ(TextOf(document.get(), 100), whole.substr(0, 100));
    Held<IAccessible> msaa(view->MsaaObject());
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR value = nullptr;
    ASSERT_EQ(msaa->get_accValue(self, &value), S_OK);
    EXPECT_EQ(Take(value), whole.substr(0, views::win32::kWholeTextLimit));

    Held<ITextRangeProvider> last(Document(text.get()));
    int moved = 0;
    // Moves just the start, by 262,143 lines, onto the last full line. The end stays at the end of
    // the document, so what remains is that line's 45 characters with its line end.
    ASSERT_EQ(last->MoveEndpointByUnit(TextPatternRangeEndpoint_Start, TextUnit_Line,
                                       static_cast<int>(big.size() / 8) - 1, &moved),
              S_OK);
    EXPECT_EQ(moved, static_cast<int>(big.size() / 8) - 1);
    EXPECT_EQ(TextOf(last.get()), whole.substr(whole.size() - 45))
        << "the last full line and the empty line behind it";
}

TEST_F(HexViewAccessible, RangesExpandAndMoveByCharactersWordsAndLines)
{
    const std::vector<uint8_t> bytes = Letters(24);
    Show(bytes);
    const std::u16string whole = DumpOf(bytes);
    Held<ITextProvider> text(TextPattern());
    // Each case: an empty range at a place, expanded to a unit, then moved by a count of units.
    const struct {
        CHexViewWindow::Position at;
        TextUnit unit;
        const char16_t* expanded;
        int count;
        // Move reports how many units it really went, with a sign, and this can be fewer than were
        // asked for.
        int moved;
        const char16_t* after;
    } cases[] = {
        {{1, 3}, TextUnit_Character, u"0", 1, 1, u"0"},
        {{0, 42}, TextUnit_Character, u"H", 1, 1, u"\r\n"}, // the line end is one character
        {{1, 12}, TextUnit_Word, u"49 ", 1, 1, u"4A "},
        {{1, 0}, TextUnit_Word, u"00000008 ", -1, -1, u"\r\n"}, // back over the line end
        {{1, 36}, TextUnit_Word, u"IJKLMNOP", 1, 1, u"\r\n"},
        {{1, 20},
         TextUnit_Line,
         u"00000008 : 49 4A 4B 4C 4D 4E 4F 50\tIJKLMNOP\r\n",
         1,
         1,
         u"00000010 : 51 52 53 54 55 56 57 58\tQRSTUVWX\r\n"},
        // A range stops at the last line that has text: it never starts at the very end.
        {{0, 5},
         TextUnit_Paragraph,
         u"00000000 : 41 42 43 44 45 46 47 48\tABCDEFGH\r\n",
         5,
         2,
         u"00000010 : 51 52 53 54 55 56 57 58\tQRSTUVWX\r\n"},
        {{2, 2}, TextUnit_Document, whole.c_str(), 1, 0, whole.c_str()},
    };
    for (const auto& c : cases) {
        // Each case gets a range of its own, because expanding and moving change the range they
        // are called on.
        Held<ITextRangeProvider> range(RangeAt(text.get(), c.at));
        ASSERT_TRUE(range);
        ASSERT_EQ(range->ExpandToEnclosingUnit(c.unit), S_OK);
        EXPECT_EQ(TextOf(range.get()), c.expanded) << c.at.line << ":" << c.at.column;
        // No case expects 99, so a Move that does not write its count is caught.
        int moved = 99;
        ASSERT_EQ(range->Move(c.unit, c.count, &moved), S_OK);
        EXPECT_EQ(moved, c.moved) << c.at.line << ":" << c.at.column;
        EXPECT_EQ(TextOf(range.get()), c.after) << c.at.line << ":" << c.at.column;
    }
}

TEST_F(HexViewAccessible, EndpointsCompareCloneAndMove)
{
    Show(Letters(24));
    Held<ITextProvider> text(TextPattern());
    Held<ITextRangeProvider> line(RangeAt(text.get(), {1, 20}));
    ASSERT_EQ(line->ExpandToEnclosingUnit(TextUnit_Line), S_OK);
    Held<ITextRangeProvider> copy;
    ASSERT_EQ(line->Clone(copy.put()), S_OK);
    BOOL same = FALSE;
    ASSERT_EQ(line->Compare(copy.get(), &same), S_OK);
    EXPECT_TRUE(same);

    int moved = 0;
    // The end goes from 90 over the line end to 88 and then over P and O to 86. The comparison
    // below therefore gives 86 - 90 = -4, although only three units were moved.
    ASSERT_EQ(
        copy->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, -3, &moved),
        S_OK);
    EXPECT_EQ(moved, -3);
    EXPECT_EQ(TextOf(copy.get()), u"00000008 : 49 4A 4B 4C 4D 4E 4F 50\tIJKLMN")
        << "back over the line end as one, then two letters";
    ASSERT_EQ(line->Compare(copy.get(), &same), S_OK);
    EXPECT_FALSE(same);
    int order = 0;
    ASSERT_EQ(copy->CompareEndpoints(TextPatternRangeEndpoint_End, line.get(),
                                     TextPatternRangeEndpoint_End, &order),
              S_OK);
    EXPECT_EQ(order, -4) << "three moves, the line end counting two characters";
    ASSERT_EQ(copy->CompareEndpoints(TextPatternRangeEndpoint_Start, line.get(),
                                     TextPatternRangeEndpoint_Start, &order),
              S_OK);
    EXPECT_EQ(order, 0);

    // An endpoint moved past the other takes it along.
    ASSERT_EQ(copy->MoveEndpointByRange(TextPatternRangeEndpoint_Start, line.get(),
                                        TextPatternRangeEndpoint_End),
              S_OK);
    // The start was set to 90, beyond the copy's end at 86, so the end came along to 90 and the
    // range is empty there.
    EXPECT_EQ(TextOf(copy.get()), u"");
    ASSERT_EQ(copy->CompareEndpoints(TextPatternRangeEndpoint_End, line.get(),
                                     TextPatternRangeEndpoint_End, &order),
              S_OK);
    EXPECT_EQ(order, 0);

    Held<IRawElementProviderSimple> enclosing;
    ASSERT_EQ(line->GetEnclosingElement(enclosing.put()), S_OK);
    Held<IRawElementProviderSimple> element(view->AutomationProvider());
    // The pointers themselves are compared: the range has to name the very element the view hands
    // out, not a second one like it.
    EXPECT_EQ(enclosing.get(), element.get());

    SAFEARRAY* rectangles = nullptr;
    ASSERT_EQ(line->GetBoundingRectangles(&rectangles), S_OK);
    LONG high = -1;
    SafeArrayGetUBound(rectangles, 1, &high);
    // UI Automation returns four doubles for each rectangle, so an upper bound of 3 means a single
    // rectangle.
    EXPECT_EQ(high + 1, 4) << "one rectangle: the line in sight";
    SafeArrayDestroy(rectangles);
}

TEST_F(HexViewAccessible, TheSelectionIsTheViewsBothWays)
{
    const std::vector<uint8_t> bytes = Letters(20);
    Show(bytes);
    Held<ITextProvider> text(TextPattern());

    SAFEARRAY* array = nullptr;
    ASSERT_EQ(text->GetSelection(&array), S_OK);
    // RangesOf destroys the array, which leaves the variable free for the next GetSelection. The
    // ranges are plain pointers here, so each is released by hand.
    std::vector<ITextRangeProvider*> ranges = RangesOf(array);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(TextOf(ranges[0]), u"") << "no selection: the caret, as an empty range";
    ranges[0]->Release();

    BYTE keys[256] = {};
    // The high bit marks a key as held. A WM_KEYDOWN message does not say whether Ctrl is down, so
    // the thread's key table must be set before it is sent.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(window, WM_KEYDOWN, 'A', 1);
    // The key table stays as it is after the message, and this fixture does not reset it, so Ctrl
    // is let go here before it can reach later keys.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    ASSERT_EQ(text->GetSelection(&array), S_OK);
    ranges = RangesOf(array);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(TextOf(ranges[0]), DumpOf(bytes)) << "after Ctrl+A";
    ranges[0]->Release();

    // A reader selects a word; the view shows it selected.
    Held<ITextRangeProvider> word(RangeAt(text.get(), {1, 37}));
    // Column 37 lies inside the character column, which takes up columns 35 to 42. The word is
    // those eight letters, from offset 80 up to 88.
    ASSERT_EQ(word->ExpandToEnclosingUnit(TextUnit_Word), S_OK);
    ASSERT_EQ(word->Select(), S_OK);
    DWORD start = 0, end = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 45u + 35u);
    EXPECT_EQ(end, 45u + 43u);
    ASSERT_EQ(text->GetSelection(&array), S_OK);
    ranges = RangesOf(array);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(TextOf(ranges[0]), u"IJKLMNOP");
    ranges[0]->Release();
}

TEST_F(HexViewAccessible, FindTextSearchesTheRangeEitherWay)
{
    Show(Letters(64));
    Held<ITextProvider> text(TextPattern());
    Held<ITextRangeProvider> document(Document(text.get()));
    const std::u16string whole = DumpOf(Letters(64));
    // The expected places come from searching the same dump as a plain string: the first match for
    // a forward search, the last one for a backward search.
    const struct {
        const wchar_t* needle;
        BOOL backward, ignoreCase;
        std::size_t at; // npos: not found
    } cases[] = {
        {L"4A 4B", FALSE, FALSE, whole.find(u"4A 4B")},
        {L"4A 4B", TRUE, FALSE, whole.rfind(u"4A 4B")},
        {L"abcdefgh", FALSE, TRUE, whole.find(u"ABCDEFGH")},
        {L"abcdefgh", FALSE, FALSE, std::u16string::npos},
        {L"H\r\n00000008", FALSE, FALSE, whole.find(u"H\r\n00000008")},
    };
    for (const auto& c : cases) {
        BSTR needle = SysAllocString(c.needle);
        Held<ITextRangeProvider> found;
        ASSERT_EQ(document->FindText(needle, c.backward, c.ignoreCase, found.put()), S_OK);
        // Finding nothing still counts as success: FindText returns S_OK, and the range it hands
        // out is null.
        if (c.at == std::u16string::npos) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            int order = 0;
            ASSERT_EQ(found->CompareEndpoints(TextPatternRangeEndpoint_Start, document.get(),
                                              TextPatternRangeEndpoint_Start, &order),
                      S_OK);
            // The document starts at offset 0, so the distance between the two starts is the
            // offset of the match itself.
            EXPECT_EQ(order, static_cast<int>(c.at));
            // The lengths are compared and not the texts, since a match found while ignoring case
            // differs from the needle in its letters.
            EXPECT_EQ(TextOf(found.get()).size(), SysStringLen(needle));
        }
        SysFreeString(needle);
    }
}

TEST_F(HexViewAccessible, AReaderHoldingARangeLearnsThatTheWindowIsGone)
{
    Show(Letters(16));
    // These three references are held past the end of the window and released when the test
    // returns, so the objects behind them have to outlive the window.
    Held<ITextProvider> text(TextPattern());
    Held<ITextRangeProvider> document(Document(text.get()));
    Held<IAccessible> msaa(view->MsaaObject());
    DestroyWindow(window);
    // Keeps TearDown from destroying the window a second time.
    window = nullptr;
    BSTR gone = nullptr;
    EXPECT_EQ(document->GetText(-1, &gone), kElementNotAvailable);
    // A failed call must leave the out-parameter null, or a reader might free a string it was
    // never given.
    EXPECT_EQ(gone, nullptr);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    EXPECT_EQ(msaa->get_accValue(self, &gone), CO_E_OBJNOTCONNECTED);
}
