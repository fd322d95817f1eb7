// The Win32 data view in real windows: the dump text it shows and hands out, its limit, the keys
// and the mouse that move its caret and selection, the clipboard, typing and undo, the context
// menu, and its place in a dialog.
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/DataViewKeySteps.h"
#include "tests/support/Dumps.h"
#include "ui/DialogTemplate.h"
#include "ui/win32/TemplateBuilder.h"
#include "views/win32/HexView.h"
#include "views/win32/HexViewWindow.h"

namespace {

using views::win32::CHexViewWindow;
using Position = CHexViewWindow::Position;

using testing_support::DumpOf;
using testing_support::Letters;

// Gives a marker text when the clipboard cannot be opened, so that a failed open is not mistaken
// for an empty clipboard, which gives an empty string.
std::u16string Clipboard()
{
    std::u16string text;
    if (!OpenClipboard(nullptr))
        return u"<no clipboard>";
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        // The memory belongs to the clipboard: it is locked and copied but not freed, and the copy
        // has to be complete before CloseClipboard.
        text = static_cast<const char16_t*>(GlobalLock(memory));
        GlobalUnlock(memory);
    }
    CloseClipboard();
    return text;
}

void SetClipboard(const std::u16string& text)
{
    // ASSERT leaves only this helper on failure; the calling test runs on with the old clipboard
    // content.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // SetClipboardData needs movable global memory, and CF_UNICODETEXT needs a terminating null,
    // hence the extra character.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    auto* data = static_cast<char16_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), data);
    data[text.size()] = u'\0';
    GlobalUnlock(memory);
    // From here on the memory belongs to the system, so it is not freed in this function.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

void ClearClipboard()
{
    // If another program has the clipboard open, the old content stays and nothing is reported.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Bits to be combined for Key(). They belong to these tests and are separate from the editor's own
// modifier flags, so one set has to be translated into the other.
enum Modifiers : unsigned { kNone = 0, kShift = 1, kControl = 2, kAlt = 4 };

// A view as a page holds it: a child window with the styles of the page's edit field, in a
// window of its own, with the dialog font sent as the dialog manager sends it.
class HexView : public ::testing::Test {
protected:
    // One visible frame for all: hiding a top-level window waits for the display to confirm it.
    static void SetUpTestSuite()
    {
        // SetUp calls RegisterHexView again for each test to get the class name, so the function
        // has to cope with being called repeatedly.
        views::win32::RegisterHexView();
        s_frame = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                                  380, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    static void TearDownTestSuite() { DestroyWindow(s_frame); }

    void SetUp() override
    {
        ASSERT_NE(s_frame, nullptr);
        window = CreateWindowExW(WS_EX_CLIENTEDGE, views::win32::RegisterHexView(), L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, 0, 0,
                                 560, 280, s_frame, reinterpret_cast<HMENU>(1005),
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        // A negative height asks for a character height of 11 pixels, without the internal
        // leading. The handle is kept because the fixture must delete the font itself.
        m_pageFont =
            CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(m_pageFont), TRUE);
        view = views::win32::HexViewWindowOf(window);
        ASSERT_NE(view, nullptr);
        SetFocus(window);
        // Tests start with an empty clipboard; the context menu test relies on it when it expects
        // Paste to be disabled.
        ClearClipboard();
    }

    void TearDown() override
    {
        // The window goes before the font that was sent to it, since WM_SETFONT does not hand over
        // ownership. The handle is null when a test has already destroyed the view.
        if (window)
            DestroyWindow(window);
        DeleteObject(m_pageFont);
        BYTE keys[256] = {};
        // A test that stopped halfway may have left modifier keys down in this thread's key table;
        // all keys are released for the next one.
        SetKeyboardState(keys);
    }

    void Show(const std::vector<uint8_t>& bytes)
    {
        views::win32::HexViewOf(window)->ShowHexDump(bytes.data(),
                                                     static_cast<uint32_t>(bytes.size()));
        UpdateWindow(window);
    }

    // A key as the keyboard gives it: the modifiers held while it goes down.
    void Key(WPARAM key, unsigned modifiers = kNone)
    {
        // Sends a full key press. The table is set first because the key messages do not carry
        // Shift or Ctrl. Nothing runs through TranslateMessage here, so no WM_CHAR follows, and
        // text has to be entered with Type().
        BYTE keys[256] = {};
        if (modifiers & kShift)
            keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
        if (modifiers & kControl)
            keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        if (modifiers & kAlt)
            keys[VK_MENU] = keys[VK_LMENU] = 0x80;
        SetKeyboardState(keys);
        // With Alt held, Windows delivers a key as WM_SYSKEYDOWN instead of WM_KEYDOWN. The last
        // parameter is a repeat count of 1.
        SendMessageW(window, (modifiers & kAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1);
        // Bits 30 and 31 say that the key was down before and is now being released; the low word
        // is again the repeat count.
        SendMessageW(window, (modifiers & kAlt) ? WM_SYSKEYUP : WM_KEYUP, key, 0xC0000001);
        BYTE none[256] = {};
        SetKeyboardState(none);
    }
    void Type(const std::u16string& text)
    {
        // One WM_CHAR for each UTF-16 unit, sent straight to the window, so neither the keyboard
        // layout nor the key table takes part.
        for (char16_t c : text)
            SendMessageW(window, WM_CHAR, c, 1);
    }
    void Click(UINT message, Position at, WPARAM keys = 0)
    {
        // Aims at the middle of the character's cell, in the client coordinates that mouse
        // messages use. The tests show that this point counts as the position before the
        // character: a click on column 11 puts the caret at column 11.
        const RECT cell = view->CharacterRect(at);
        const LPARAM point = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        SendMessageW(window, message, keys, point);
    }
    std::pair<DWORD, DWORD> Selection() const
    {
        DWORD start = 0, end = 0;
        SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    std::u16string WindowText() const
    {
        const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
        // WM_GETTEXT writes a terminating null as well, so the buffer has one character more than
        // the reported length; the text is then cut to the count that was copied.
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        const auto got =
            SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(got));
        return text;
    }
    std::u16string Text() const { return views::win32::HexViewOf(window)->Text(); }
    // Anchor and Caret are positions in the model, line and column. Unlike the offsets from
    // Selection() they keep the direction in which the text was selected.
    Position Caret() const { return view->Model().Caret(); }
    Position Anchor() const { return view->Model().Anchor(); }

    HWND window = nullptr;
    CHexViewWindow* view = nullptr;

private:
    static inline HWND s_frame = nullptr;
    HFONT m_pageFont = nullptr;
};

} // namespace

// ---- The text --------------------------------------------------------------------------------

TEST_F(HexView, ShowsAndHandsOutTheFormattersTextForEveryShapeOfDump)
{
    // Short only, exactly one line, a line and a short one, whole lines, a page's default.
    for (const std::size_t count : {1u, 7u, 8u, 10u, 16u, 1024u, 4099u}) {
        const std::vector<uint8_t> bytes = Letters(count);
        Show(bytes);
        EXPECT_EQ(Text(), DumpOf(bytes)) << count;
        EXPECT_EQ(WindowText(), DumpOf(bytes)) << count;
        // The line count follows from whole lines plus one: 7 bytes give 1, 8 give 2 because an
        // empty line follows the full one, and 4099 give 513.
        EXPECT_EQ(SendMessageW(window, EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(count / 8 + 1))
            << count << ": the lines, and the short or empty line behind them";
    }
}

TEST_F(HexView, ASecondDumpReplacesTheFirstAndByteValuesShowAsTheFormatterShowsThem)
{
    // The large dump comes first so that anything left over from it would show up in the small
    // one.
    Show(Letters(4096));
    const std::vector<uint8_t> bytes = {0x00, 0x09, 0x0A, 0x0D, 0x13, 0x14, 0x20, 0x41, 0xFF};
    Show(bytes);
    EXPECT_EQ(Text(), DumpOf(bytes));
    EXPECT_EQ(view->Model().LineText(1).substr(0, 14), u"00000008 : FF ");
}

namespace {

// A global, as the window procedure that counts has no object to keep it in. The test sets it back
// to 0 before it counts.
int g_changes = 0;
LRESULT CALLBACK CountChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An edit control's notification arrives in the high word of wParam, with the control's id in
    // the low word.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        ++g_changes;
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// The text a template gives the control, and the text set as an edit box's: both editable,
// each edit told to the parent as an edit box tells it.
TEST(HexViewText, TemplateTextAndSetTextBecomeTheViewsTextAndEditsAreToldToTheParent)
{
    WNDCLASSW type{};
    type.lpfnWndProc = CountChanges;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"MerakoTestParent";
    RegisterClassW(&type);
    HWND parent = CreateWindowExW(0, L"MerakoTestParent", L"", WS_POPUP, 0, 0, 300, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    HWND window = CreateWindowExW(0, views::win32::RegisterHexView(), L"first\r\nsecond",
                                  WS_CHILD | WS_VISIBLE, 0, 0, 280, 180, parent,
                                  reinterpret_cast<HMENU>(7), GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ui::IDataView* view = views::win32::HexViewOf(window);
    // The window text given at creation has to be in the view without a WM_SETTEXT or a dump.
    EXPECT_EQ(view->Text(), u"first\r\nsecond");
    EXPECT_EQ(SendMessageW(window, EM_GETLINECOUNT, 0, 0), 2);

    // Counting starts here, so whatever creating the view may have sent does not matter.
    g_changes = 0;
    // The text has a bare LF and a bare CR; both must be made into the CR LF that the view hands
    // out.
    EXPECT_TRUE(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"one\ntwo\rthree")));
    EXPECT_EQ(view->Text(), u"one\r\ntwo\r\nthree") << "every kind of line break becomes CR LF";
    EXPECT_EQ(g_changes, 1);
    SendMessageW(window, WM_CHAR, L'x', 1);
    EXPECT_EQ(view->Text(), u"xone\r\ntwo\r\nthree") << "the caret at the start after setting";
    EXPECT_EQ(g_changes, 2);
    SendMessageW(window, WM_UNDO, 0, 0);
    EXPECT_EQ(view->Text(), u"one\r\ntwo\r\nthree");
    // Undoing is an edit like the others and is reported as well: setting the text, typing and
    // undoing make three.
    EXPECT_EQ(g_changes, 3);
    // The view is not destroyed separately, since DestroyWindow on a parent takes its children
    // along.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(window)) << "the view goes with its parent";
    // Asking with the handle of a window that no longer exists gives null.
    EXPECT_EQ(views::win32::HexViewOf(window), nullptr);
}

TEST_F(HexView, WindowTextIsBoundedByTheCallersBuffer)
{
    Show(Letters(64));
    const std::u16string whole = DumpOf(Letters(64));
    // A room of 1 has space for the terminator alone, and one of 46 holds exactly the first line
    // of 45 characters with its line end.
    for (const std::size_t room : {1u, 2u, 46u, 100u}) {
        // Four characters more than the view is told about, filled with a mark, so that a write
        // beyond the stated room is seen.
        std::u16string buffer(room + 4, u'#');
        const auto got =
            SendMessageW(window, WM_GETTEXT, room, reinterpret_cast<LPARAM>(buffer.data()));
        EXPECT_EQ(got, static_cast<LRESULT>(room - 1)) << room;
        EXPECT_EQ(buffer.substr(0, room - 1), whole.substr(0, room - 1)) << room;
        EXPECT_EQ(buffer[room - 1], u'\0') << room;
        EXPECT_EQ(buffer[room], u'#') << room << ": nothing written past the buffer";
    }
    // The length does not depend on a buffer: 64 bytes make 8 lines of 45 characters, 360 in all.
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(whole.size()));
}

TEST_F(HexView, NullOrEmptyDumpsAndDumpsOverTheLimitLeaveTheViewAsItWas)
{
    // Gives the view something to lose, namely an edited text, a caret away from the start and an
    // undo step, so that a refused dump which had already changed part of the state would be
    // noticed.
    Show(Letters(20));
    Key(VK_END);
    Type(u"zz");
    const std::u16string before = Text();
    const Position caret = Caret();
    // The first dump has set its own font by now; a refused one must not create or choose another.
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    ui::IDataView* data = views::win32::HexViewOf(window);
    const uint8_t byte = 0x41;
    // The two calls break one condition each: a null pointer with a size, then a valid pointer
    // with no bytes. Both are ignored without an exception.
    data->ShowHexDump(nullptr, 10);
    data->ShowHexDump(&byte, 0);
    // Refused before a byte is read, so one byte of buffer is enough to ask.
    EXPECT_THROW(data->ShowHexDump(&byte, views::kMaxHexDumpBytes + 1), std::invalid_argument);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Caret(), caret);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), font);
    EXPECT_TRUE(view->Model().CanUndo()) << "the typing can still be taken back";
}

TEST_F(HexView, TheDialogFontShowsUntilTheFirstDumpThenCourierNewAt14Pixels)
{
    LOGFONTW face{};
    auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    // GetObjectW describes the font through its handle, so what is checked is the font the view
    // reports and not one made here.
    ASSERT_NE(GetObjectW(font, sizeof face, &face), 0);
    EXPECT_STREQ(face.lfFaceName, L"Tahoma");

    Show(Letters(3));
    font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    ASSERT_NE(GetObjectW(font, sizeof face, &face), 0);
    EXPECT_STREQ(face.lfFaceName, L"Courier New");
    HDC dc = GetDC(window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    // Fourteen pixels are meant at 96 dpi and grow with the display: at 144 dpi the height is -21.
    // The minus sign makes it the character height, not the cell height.
    EXPECT_EQ(face.lfHeight, -MulDiv(14, dpi, 96));
    EXPECT_EQ(face.lfWeight, FW_NORMAL);
    // Text metrics describe the font selected into the device context. The previous one goes back
    // in before the context is released.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the bit set means variable";

    // A dialog font sent later does not replace the dump's.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    // The handles are compared, so even a font with the same face, made again, would not pass.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), font);
}

// ---- Keys and the mouse ----------------------------------------------------------------------

TEST_F(HexView, KeysMoveTheCaretAndShiftSelects)
{
    // The steps the Qt view takes too (tests/support/DataViewKeySteps.h), as Win32 keys.
    using EditorKey = views::CHexEditor::Key;
    // The switch has no default, which lets a compiler point out a key that is added to the editor
    // and not handled here. Other ends up as VK_F24, a key that none of the cases returns.
    const auto virtualKey = [](EditorKey key) -> WPARAM {
        switch (key) {
        case EditorKey::Left:
            return VK_LEFT;
        case EditorKey::Right:
            return VK_RIGHT;
        case EditorKey::Up:
            return VK_UP;
        case EditorKey::Down:
            return VK_DOWN;
        case EditorKey::Home:
            return VK_HOME;
        case EditorKey::End:
            return VK_END;
        case EditorKey::PageUp:
            return VK_PRIOR;
        case EditorKey::PageDown:
            return VK_NEXT;
        case EditorKey::Backspace:
            return VK_BACK;
        case EditorKey::Delete:
            return VK_DELETE;
        case EditorKey::Insert:
            return VK_INSERT;
        case EditorKey::A:
            return 'A';
        case EditorKey::C:
            return 'C';
        case EditorKey::V:
            return 'V';
        case EditorKey::X:
            return 'X';
        case EditorKey::Z:
            return 'Z';
        case EditorKey::Other:
            break;
        }
        return VK_F24;
    };
    Show(Letters(20)); // lines 0 and 1 full, line 2 short
    int step = 0;
    // The steps build on each other: every one starts with the text, caret and selection the
    // previous one left, so after one mismatch the later failures may just be its echo. The step
    // number tells where it began.
    for (const testing_support::DataViewKeyStep& press : testing_support::kDataViewKeySteps) {
        // The flags are translated one by one, so the two sets need not use the same bit values.
        unsigned modifiers = kNone;
        if (press.modifiers & views::CHexEditor::kShift)
            modifiers |= kShift;
        if (press.modifiers & views::CHexEditor::kControl)
            modifiers |= kControl;
        if (press.modifiers & views::CHexEditor::kAlt)
            modifiers |= kAlt;
        Key(virtualKey(press.key), modifiers);
        EXPECT_EQ(Anchor(), press.anchor) << "step " << step;
        EXPECT_EQ(Caret(), press.caret) << "step " << step;
        EXPECT_EQ(view->Model().CharacterCount(), press.characters) << "step " << step;
        ++step;
    }
}

TEST_F(HexView, PageKeysMoveByTheLinesInSightAndTheViewFollowsTheCaret)
{
    // A thousand full lines and the empty one behind them, 1001 in all, numbered 0 to 1000.
    Show(Letters(8 * 1000));
    const int visible = view->VisibleLines();
    ASSERT_GT(visible, 5);
    Key(VK_NEXT);
    EXPECT_EQ(Caret().line, visible);
    // The view scrolls by as many lines as the caret moved, so the caret is still on the top line.
    EXPECT_EQ(SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0), visible);
    // Going back with Shift held keeps the anchor on the line the first page key reached.
    Key(VK_PRIOR, kShift);
    EXPECT_EQ(Caret().line, 0);
    EXPECT_EQ(Anchor().line, visible);
    Key(VK_END, kControl);
    EXPECT_EQ(Caret(), (Position{1000, 0}));
    EXPECT_EQ(SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0), 1001 - visible);
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &bar));
    EXPECT_EQ(bar.nPos, 1001 - visible);
    // A scroll bar with a page size cannot go beyond nMax - nPage + 1. With 15 lines in sight, for
    // example, that is 1000 - 15 + 1 = 986, which equals 1001 - 15.
    EXPECT_EQ(bar.nMax - static_cast<int>(bar.nPage) + 1, 1001 - visible) << "the last position";

    // The new dump is much shorter than the scroll position reached above, so keeping the old
    // position would leave the view beyond its text.
    Show(Letters(16));
    EXPECT_EQ(SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0), 0)
        << "each dump starts at the top";
    EXPECT_EQ(Caret(), (Position{0, 0}));
}

TEST_F(HexView, TheScrollBarAndTheWheelMoveTheLinesOfABigDump)
{
    Show(Letters(16u << 20)); // two million lines
    const LRESULT lines = SendMessageW(window, EM_GETLINECOUNT, 0, 0);
    ASSERT_EQ(lines, (16 << 20) / 8 + 1);
    // The highest first line there can be: the last, empty line then stands at the bottom of the
    // view.
    const LRESULT lastTop = lines - view->VisibleLines();
    const auto top = [&] { return SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0); };
    // Reads the position from SCROLLINFO, which holds 32 bits; the position carried in a scroll
    // message has just 16, too few for two million lines.
    const auto barPosition = [&] {
        SCROLLINFO bar{sizeof bar, SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(window, SB_VERT, &bar);
        return static_cast<LRESULT>(bar.nPos);
    };
    // Each step starts where the one before it ended, so the order matters. The wheel steps count
    // three lines for a notch: two notches down from 0 give 6, and one up gives 3.
    const struct {
        UINT message;
        WPARAM wParam;
        LRESULT top;
    } steps[] = {
        {WM_VSCROLL, SB_BOTTOM, lastTop},
        {WM_VSCROLL, SB_LINEUP, lastTop - 1},
        {WM_VSCROLL, SB_LINEDOWN, lastTop},
        {WM_VSCROLL, SB_LINEDOWN, lastTop}, // the last line stays at the bottom
        {WM_VSCROLL, SB_PAGEUP, lastTop - view->VisibleLines()},
        {WM_VSCROLL, SB_TOP, 0},
        {WM_VSCROLL, SB_LINEUP, 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 6},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 3},
    };
    for (const auto& step : steps) {
        SendMessageW(window, step.message, step.wParam, 0);
        EXPECT_EQ(top(), step.top) << step.message << " " << step.wParam;
        // The bar is checked after each step too, as the view could scroll its lines and leave the
        // bar behind.
        EXPECT_EQ(barPosition(), step.top) << "the bar shows where the view is";
    }
    EXPECT_EQ(Caret(), (Position{0, 0})) << "scrolling leaves the caret where it was";
}

TEST_F(HexView, WideLinesScrollSidewaysWithTheCaretInsteadOfWrapping)
{
    Show(Letters(16));
    // Too narrow for a line of 43 characters, which forces the view either to wrap or to scroll.
    SetWindowPos(window, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(SendMessageW(window, EM_GETLINECOUNT, 0, 0), 3) << "no line wraps";
    Key(VK_END);
    // Taken after the view has scrolled: CharacterRect includes the scroll offset, so a column
    // that went out on the left has a negative left side.
    const RECT end = view->CharacterRect(Caret());
    EXPECT_GT(end.left, 0);
    EXPECT_LT(end.left, client.right) << "the caret stays in sight";
    EXPECT_LT(view->CharacterRect({0, 0}).left, 0) << "the line start went out on the left";
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(window, SB_HORZ, &bar));
    EXPECT_GT(bar.nPos, 0);
    Key(VK_HOME);
    EXPECT_EQ(view->CharacterRect({0, 0}).left, view->CharacterRect(Caret()).left);
    EXPECT_GE(view->CharacterRect({0, 0}).left, 0);
    SendMessageW(window, WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_LT(view->CharacterRect({0, 0}).left, 0);
    // Column 43 is the place just behind the last character, so its left edge is where the text of
    // the line ends.
    EXPECT_LE(view->CharacterRect({0, 43}).left, client.right) << "the line's end in sight";
}

// The view's pixels, as it paints them for a printout of its client area.
TEST_F(HexView, PaintsTheTextAndTheSelectionInSystemColours)
{
    Show(Letters(64));
    SendMessageW(window, EM_SETSEL, 45 + 35, 45 + 43); // the characters of line 1
    RECT client{};
    GetClientRect(window, &client);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so row y starts at y * width. With 32 bits a
    // pixel the rows need no padding, and the pixel lookup below depends on both.
    info.bmiHeader = {
        sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // GDI may still be holding drawing calls in a batch; they must be carried out before the
    // bitmap's memory is read directly.
    GdiFlush();
    const auto pixel = [&](LONG x, LONG y) {
        const DWORD bgrx = static_cast<const DWORD*>(bits)[y * client.right + x];
        // A bitmap pixel has blue in its lowest byte while a COLORREF has red there, so the parts
        // are taken out and put together again before colours are compared.
        return RGB((bgrx >> 16) & 0xFF, (bgrx >> 8) & 0xFF, bgrx & 0xFF);
    };
    // How many pixels of a cell have a colour.
    const auto count = [&](const RECT& cell, COLORREF colour) {
        int n = 0;
        for (LONG y = cell.top; y < cell.bottom; ++y)
            for (LONG x = cell.left; x < cell.right; ++x)
                n += pixel(x, y) == colour;
        return n;
    };
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // The same column on a selected and on an unselected line, so the two cells differ by their
    // letter and by the selection.
    const RECT selected = view->CharacterRect({1, 36});
    const RECT plain = view->CharacterRect({0, 36});
    const RECT behind = view->CharacterRect({8, 0}); // below the last line
    // Exact pixels depend on the font and its smoothing. The checks therefore ask for a background
    // that fills more than half of the cell but not the whole of it, which proves that a character
    // was drawn.
    const int area = (selected.right - selected.left) * (selected.bottom - selected.top);
    EXPECT_GT(count(selected, highlight), area / 2) << "a selected character on its highlight";
    EXPECT_LT(count(selected, highlight), area) << "and the character drawn on it";
    EXPECT_EQ(count(plain, highlight), 0);
    EXPECT_GT(count(plain, background), area / 2);
    EXPECT_LT(count(plain, background), area) << "an unselected character drawn";
    EXPECT_EQ(count(behind, background), area) << "nothing below the text";
    // A bitmap cannot be deleted while it is selected into a device context, so the old one is put
    // back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(HexView, ScrollPositionsCoverLineCountsBeyondThe32BitRange)
{
    using views::win32::kScrollRange;
    using views::win32::ScrollPositionOf;
    using views::win32::TopLineOf;
    // Small ranges map one to one, larger ones are scaled down to kScrollRange. The halfway case
    // shows the scaling: 2^40 of 2^41 lines lands on kScrollRange / 2.
    const struct {
        int64_t top, maxTop;
        int position;
    } cases[] = {
        {0, 0, 0},
        {500, 1000, 500},
        {11'000'000, 22'000'000, 11'000'000}, // the largest dump needs no scaling
        {int64_t{1} << 40, int64_t{1} << 41, kScrollRange / 2},
        {(int64_t{1} << 41), int64_t{1} << 41, kScrollRange},
        {int64_t{1} << 42, int64_t{1} << 41, kScrollRange}, // past the end: the end
        {-3, 100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScrollPositionOf(c.top, c.maxTop), c.position) << c.top << " of " << c.maxTop;
        const int64_t back = TopLineOf(c.position, c.maxTop);
        // Turning the position back has to give the line that went in, limited to the valid range:
        // -3 comes back as 0, and 2^42 as the maximum of 2^41.
        EXPECT_EQ(back, std::clamp<int64_t>(c.top, 0, c.maxTop)) << c.top << " of " << c.maxTop;
    }
    // Scaled, every line still has a position that brings it into sight.
    const int64_t maxTop = int64_t{3} << 32;
    // The number of lines that one bar position stands for, rounded up. A line turned into a
    // position and back may be off by this much and no more.
    const int64_t step = maxTop / kScrollRange + 1;
    // The first line, one from within the range whose position has to be rounded, and one just
    // before the end.
    for (const int64_t top : {int64_t{0}, step * 1234567, maxTop - 1})
        EXPECT_LE(std::llabs(TopLineOf(ScrollPositionOf(top, maxTop), maxTop) - top), step);
}

TEST_F(HexView, ClickDragAndDoubleClickSelectAsInATextBox)
{
    Show(Letters(24));
    // Press and release at the same place set the caret and leave no selection.
    Click(WM_LBUTTONDOWN, {0, 11});
    Click(WM_LBUTTONUP, {0, 11});
    EXPECT_EQ(Caret(), (Position{0, 11}));
    EXPECT_FALSE(view->Model().HasSelection());
    EXPECT_EQ(GetFocus(), window);

    Click(WM_LBUTTONDOWN, {0, 14});
    // The button flag travels with the move, as it does in a real drag; the later move without it
    // comes after the release and must change nothing.
    Click(WM_MOUSEMOVE, {1, 20}, MK_LBUTTON);
    Click(WM_LBUTTONUP, {1, 20});
    EXPECT_EQ(Anchor(), (Position{0, 14}));
    EXPECT_EQ(Caret(), (Position{1, 20}));
    Click(WM_MOUSEMOVE, {2, 5}); // released: moving selects nothing more
    EXPECT_EQ(Caret(), (Position{1, 20}));

    Click(WM_LBUTTONDOWN, {2, 2}, MK_SHIFT);
    Click(WM_LBUTTONUP, {2, 2});
    EXPECT_EQ(Anchor(), (Position{0, 14}));
    EXPECT_EQ(Caret(), (Position{2, 2}));

    // The double click lands on the second letter, and the word reaches back to column 35 and on
    // to column 43, stopping before the line end.
    Click(WM_LBUTTONDBLCLK, {1, 36}); // in the character column
    EXPECT_EQ(Anchor(), (Position{1, 35}));
    EXPECT_EQ(Caret(), (Position{1, 43}));
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{45 + 35, 45 + 43}));
}

// ---- The clipboard, typing and undo ----------------------------------------------------------

TEST_F(HexView, CopyPutsTheExactCrLfTextOnTheClipboard)
{
    const std::vector<uint8_t> bytes = Letters(20);
    Show(bytes);
    Key('A', kControl);
    // Selecting everything includes the line ends, so the end offset equals the full length of the
    // dump text.
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, static_cast<DWORD>(DumpOf(bytes).size())}));
    Key('C', kControl);
    EXPECT_EQ(Clipboard(), DumpOf(bytes));

    // Across a line end, by Ctrl+Insert.
    SendMessageW(window, EM_SETSEL, 40, 50);
    Key(VK_INSERT, kControl);
    EXPECT_EQ(Clipboard(), DumpOf(bytes).substr(40, 10));
    EXPECT_NE(Clipboard().find(u"\r\n"), std::u16string::npos);
    EXPECT_EQ(Text(), DumpOf(bytes)) << "copying changes nothing";
}

TEST_F(HexView, TheCopiedTextIsWhatWasSelectedThenAndOutlivesTheView)
{
    const std::vector<uint8_t> bytes = Letters(20);
    Show(bytes);
    Key('A', kControl);
    Key('C', kControl);
    // The operator goes on working before anyone pastes: what was copied stays as it was.
    Type(u"typed over");
    // Both the typing and the new dump change the text that was copied, so a clipboard that still
    // looked into the view would now give something else.
    Show(Letters(3));
    EXPECT_EQ(Clipboard(), DumpOf(bytes));

    // Copied again, then the view goes before a paste: the clipboard still has the text.
    Key('A', kControl);
    Key('C', kControl);
    DestroyWindow(window);
    window = nullptr;
    // No view is left to supply the text at this point, so the clipboard must hold the data
    // itself.
    EXPECT_EQ(Clipboard(), DumpOf(Letters(3)));
}

TEST_F(HexView, TypingEditsTheTextUndoTakesItBackAndTheNextDumpDiscardsIt)
{
    const std::vector<uint8_t> bytes = Letters(16);
    Show(bytes);
    Key(VK_END);
    Type(u"xy");
    std::u16string expected = DumpOf(bytes);
    // End puts the caret behind the last letter at column 43, before the line end, so that is
    // where the typed letters go.
    expected.insert(43, u"xy");
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(Caret(), (Position{0, 45}));
    Type(u"\r\t\x1b"); // Enter, Tab and Escape are the dialog's, not text
    EXPECT_EQ(Text(), expected);

    Key('Z', kControl); // the run of typing goes back as one
    EXPECT_EQ(Text(), DumpOf(bytes));

    // Undo has also put the caret back to column 43, so Backspace removes the H at column 42.
    Key(VK_BACK);
    expected = DumpOf(bytes);
    expected.erase(42, 1);
    EXPECT_EQ(Text(), expected);
    Key(VK_BACK, kAlt); // Alt+Backspace is Undo too
    EXPECT_EQ(Text(), DumpOf(bytes));

    // The first 11 characters are the address and its separator; deleting a selection takes out
    // the whole of it and not one character.
    SendMessageW(window, EM_SETSEL, 0, 11);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), DumpOf(bytes).substr(11));

    // Leaves a fresh edit to undo, so the check below shows that the dump cleared the history and
    // did not find it empty.
    Type(u"q");
    Show(bytes);
    EXPECT_EQ(Text(), DumpOf(bytes));
    EXPECT_FALSE(SendMessageW(window, EM_CANUNDO, 0, 0)) << "a new dump has nothing to undo";
}

TEST_F(HexView, CutAndPasteGoThroughTheClipboard)
{
    const std::vector<uint8_t> bytes = Letters(16);
    Show(bytes);
    SendMessageW(window, EM_SETSEL, 0, 11);
    Key('X', kControl);
    EXPECT_EQ(Clipboard(), u"00000000 : ");
    EXPECT_EQ(Text(), DumpOf(bytes).substr(11));

    // One proper CR LF and one bare LF, so a paste that kept the breaks as they came would differ
    // from the expected text.
    SetClipboard(u"one\r\ntwo\nthree");
    Key(VK_END, kControl);
    Key('V', kControl);
    EXPECT_EQ(Text(), DumpOf(bytes).substr(11) + u"one\r\ntwo\r\nthree")
        << "any line break pasted becomes CR LF";
    EXPECT_EQ(Caret(), (Position{4, 5}));
    // Shift+Insert pastes as well, at the caret and so directly behind the first paste.
    Key(VK_INSERT, kShift);
    EXPECT_EQ(Text(), DumpOf(bytes).substr(11) + u"one\r\ntwo\r\nthreeone\r\ntwo\r\nthree");
}

TEST_F(HexView, ACutTheClipboardDoesNotTakeDeletesNothing)
{
    const std::vector<uint8_t> bytes = Letters(16);
    Show(bytes);
    // Another program holds the clipboard open while the operator cuts.
    std::promise<bool> opened;
    // Two promises fix the order: the first tells that the clipboard is open before the cut is
    // tried, the second keeps it open until the cut is over.
    std::promise<void> done;
    std::thread holder([&] {
        // Opened and closed on the same thread, because the clipboard belongs to the thread that
        // opened it and other threads' attempts to open it fail meanwhile.
        opened.set_value(OpenClipboard(nullptr) != FALSE);
        done.get_future().wait();
        CloseClipboard();
    });
    ASSERT_TRUE(opened.get_future().get());
    SendMessageW(window, EM_SETSEL, 0, 11);
    Key('X', kControl);
    // Must come before join, as the other thread waits for it before it closes the clipboard and
    // ends.
    done.set_value();
    holder.join();
    EXPECT_EQ(Text(), DumpOf(bytes)) << "nothing reached the clipboard, so nothing is cut";
    // The selection stays too, so the operator can simply cut again.
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 11}));
}

TEST_F(HexView, TheContextMenuOffersWhatAppliesAndItsEntriesDoIt)
{
    const std::vector<uint8_t> bytes = Letters(16);
    Show(bytes);
    const auto enabled = [&](HMENU menu, UINT command) {
        // GetMenuState returns -1 for a command the menu does not have. That has both bits set, so
        // a missing entry counts as disabled.
        return !(GetMenuState(menu, command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    };
    using namespace views::win32;
    // The menu shows the state at the moment it is made, so the test builds a new one after each
    // change, and it destroys each of them itself.
    HMENU menu = view->CreateContextMenu();
    EXPECT_FALSE(enabled(menu, kMenuUndo));
    EXPECT_FALSE(enabled(menu, kMenuCut));
    EXPECT_FALSE(enabled(menu, kMenuCopy));
    EXPECT_FALSE(enabled(menu, kMenuPaste)) << "nothing on the clipboard";
    EXPECT_FALSE(enabled(menu, kMenuDelete));
    EXPECT_TRUE(enabled(menu, kMenuSelectAll));
    DestroyMenu(menu);

    // The menu's command numbers are sent to the view as window messages. The 0 and -1 are the
    // bounds, from the start to the end of the text.
    SendMessageW(window, kMenuSelectAll, 0, -1);
    menu = view->CreateContextMenu();
    EXPECT_TRUE(enabled(menu, kMenuCut));
    EXPECT_TRUE(enabled(menu, kMenuCopy));
    EXPECT_TRUE(enabled(menu, kMenuDelete));
    EXPECT_FALSE(enabled(menu, kMenuSelectAll)) << "all is selected already";
    DestroyMenu(menu);

    SendMessageW(window, kMenuCopy, 0, 0);
    EXPECT_EQ(Clipboard(), DumpOf(bytes));
    SendMessageW(window, kMenuDelete, 0, 0);
    EXPECT_EQ(Text(), u"");
    menu = view->CreateContextMenu();
    EXPECT_TRUE(enabled(menu, kMenuUndo));
    // The copy made earlier has filled the clipboard, which was empty when the first menu was
    // built.
    EXPECT_TRUE(enabled(menu, kMenuPaste));
    EXPECT_FALSE(enabled(menu, kMenuSelectAll)) << "no text to select";
    DestroyMenu(menu);
    // Undo has to bring back the selection as well as the text. Without it the paste that follows
    // would insert a second copy instead of replacing the first.
    SendMessageW(window, kMenuUndo, 0, 0);
    EXPECT_EQ(Text(), DumpOf(bytes));
    SendMessageW(window, kMenuPaste, 0, 0);
    EXPECT_EQ(Text(), DumpOf(bytes)) << "pasted over the selection it had";
}

// ---- In a dialog -----------------------------------------------------------------------------

namespace {

constexpr int kIdView = 1005, kIdNext = 1006;
// The first entry has the Edit kind like the second; it becomes a view only because the class is
// replaced when the template is built. The order of the entries is also the Tab order.
constexpr ui::ControlTemplate kPageControls[] = {
    {kIdView, ui::Kind::Edit, "", 7, 7, 200, 100,
     ui::style::kBorder | ui::style::kVScroll | ui::style::kTabStop | ui::style::kMultiLine |
         ui::style::kAutoHScroll | ui::style::kAutoVScroll},
    {kIdNext, ui::Kind::Edit, "", 7, 112, 100, 14, ui::style::kBorder | ui::style::kTabStop},
    {ui::kIdOk, ui::Kind::PushButton, "OK", 120, 112, 50, 14,
     ui::style::kTabStop | ui::style::kDefault},
};
constexpr ui::DialogTemplate kPage = {200, "Page", 220, 134, kPageControls};

int g_ok = 0, g_cancel = 0;
INT_PTR CALLBACK CountCommands(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
        ++g_ok;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
        ++g_cancel;
    // True for WM_INITDIALOG lets the dialog manager set the first focus; false for the other
    // messages leaves them to its default handling.
    return message == WM_INITDIALOG;
}

bool DialogKey(HWND dialog, HWND target, WPARAM key)
{
    // Builds the message by hand instead of posting it, so the dialog manager's treatment of the
    // key can be checked without a message loop. The result tells whether the dialog has dealt
    // with it.
    MSG message{target, WM_KEYDOWN, key, 1, 0, {}};
    return IsDialogMessageW(dialog, &message);
}

} // namespace

TEST(HexViewInADialog, TabLeavesTheViewAndEnterReachesTheDialog)
{
    // The function chooses a window class by control id; null leaves a control with its usual
    // class. The check on the second field below confirms that just the one control was replaced.
    const ui::win32::CTemplateBuilder built(kPage, ui::win32::Role::Popup, [](int id) {
        return id == kIdView ? views::win32::RegisterHexView() : nullptr;
    });
    // A modeless dialog, so the call returns and the test can send it keys one at a time.
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             static_cast<LPCDLGTEMPLATEW>(built.Data()), nullptr,
                                             &CountCommands, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    HWND viewWindow = GetDlgItem(dialog, kIdView);
    ui::IDataView* view = views::win32::HexViewOf(viewWindow);
    ASSERT_NE(view, nullptr) << "the dialog manager made our view from the template";
    EXPECT_EQ(views::win32::HexViewOf(GetDlgItem(dialog, kIdNext)), nullptr);
    const std::vector<uint8_t> bytes = Letters(16);
    view->ShowHexDump(bytes.data(), 16);

    const LRESULT code = SendMessageW(viewWindow, WM_GETDLGCODE, 0, 0);
    // The view asks for arrow keys and characters but not for Tab or for all keys. That is what
    // lets Tab, Enter and Escape reach the dialog in the steps below.
    EXPECT_TRUE(code & DLGC_WANTARROWS);
    EXPECT_TRUE(code & DLGC_WANTCHARS);
    EXPECT_FALSE(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE));

    SetFocus(viewWindow);
    ASSERT_EQ(GetFocus(), viewWindow);
    g_ok = g_cancel = 0;
    EXPECT_TRUE(DialogKey(dialog, viewWindow, VK_RETURN));
    EXPECT_EQ(g_ok, 1) << "Enter pressed the default button";
    EXPECT_EQ(view->Text(), DumpOf(bytes)) << "and put no line break into the view";
    EXPECT_TRUE(DialogKey(dialog, viewWindow, VK_ESCAPE));
    // The dialog manager turns Escape into IDCANCEL even though this page has no Cancel button.
    EXPECT_EQ(g_cancel, 1) << "Escape is the dialog's too";
    EXPECT_EQ(GetFocus(), viewWindow);

    EXPECT_TRUE(DialogKey(dialog, viewWindow, VK_TAB));
    // The next control with a tab stop in template order is the plain field.
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kIdNext));
    // Back in by Shift+Tab, the whole text selected, as a text box is.
    BYTE keys[256] = {};
    // The dialog manager learns about Shift from the key table and not from the message, so it is
    // set before the call. No fixture resets it here, hence the release afterwards.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    EXPECT_TRUE(DialogKey(dialog, GetDlgItem(dialog, kIdNext), VK_TAB));
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(GetFocus(), viewWindow);
    // Starts at 1 because 0 is the expected answer; a value that was never written would otherwise
    // look right.
    DWORD start = 1, end = 0;
    SendMessageW(viewWindow, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, DumpOf(bytes).size());
    DestroyWindow(dialog);
}
