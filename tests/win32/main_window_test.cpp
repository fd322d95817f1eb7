// The Win32 main window on the fake adapter, inside its own modal run: twelve tabs with the page
// table's captions, the page of the selected tab, topmost and fixed, the About item in the real
// system menu, the title for a simulated adapter, Enter and Escape in a page.
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "app/MERAKOAppApp.h"
#include "app/win32/MainWindowPort.h"
#include "pages/GeneralForm.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/win32/Win32Support.h"

using app::CMERAKOAppApp;
using app::CMERAKOAppDlg;
using win32_testing::PressKey;
using win32_testing::TextOf;

namespace {

// The pages the shell shows: as many as its page table holds.
const int kPages = static_cast<int>(app::PageTable().size());
// Taken from the table rather than written down, so the tests that go round the ends still hold
// when a page is added; with twelve entries it is 11.
const int kLastPage = kPages - 1;

// gtest builds a new fixture for each test, so the fake, the recorded boxes and ran start afresh.
// Within one test they are shared by every call of Run.
class MainWindow : public ::testing::Test {
protected:
    // The tab control's window class has to be registered before a dialog that contains one is
    // created. Once per suite is enough, since the registration lasts as long as the process.
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
    }

    // One answer serves one run of the program; a test that calls Run several times has to queue
    // more.
    void SetUp() override
    {
        // The PLL page reads the frequency while it is created.
        fake.QueueAnswer("OK,100000000\r\n");
    }

    // Runs the program; body runs inside the main window's modal run once it is shown, and the
    // close box ends the run afterwards unless body ended it.
    int Run(std::function<void(CMERAKOAppDlg&)> body, bool closeAfter = true)
    {
        // The program lives on this stack frame. That is enough for the callbacks below, because
        // InitInstance returns only once the modal run is over.
        CMERAKOAppApp program(fake);
        program.device = device;
        // Two hooks in turn: the program hands over the dialog first, and the dialog calls onShown
        // later, from inside its modal run. The closures copy body and closeAfter, but refer to
        // the dialog that calls them.
        program.onMainWindow = [this, body, closeAfter](CMERAKOAppDlg& dialog) {
            dialog.onShown = [this, &dialog, body, closeAfter] {
                // Set before body, so it says that the window was shown even when an assertion
                // cuts body short.
                ran = true;
                // A failed ASSERT returns from body alone; the close request below still goes out,
                // and the run ends instead of hanging.
                body(dialog);
                // Posted, not sent, so that the close is handled by the modal loop after this
                // callback has returned. The visibility check skips it when body has already
                // closed the window.
                if (HWND window = ui::win32::Handle(dialog); closeAfter && IsWindowVisible(window))
                    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            };
        };
        // The exit status: 0 after a normal close, kExitNoAdapter when the adapter could not be
        // opened.
        return program.InitInstance();
    }

    testing_support::CFakeDeviceLink fake;
    win32_testing::CBoxRecorder boxes;
    // Read by Run when it makes the program, so a test changes it before calling Run. It decides
    // the title and the link named in the About box.
    std::string device = "tcp:127.0.0.1:5025";
    // Checked after the run: expectations inside body that were never reached would otherwise
    // count as a pass.
    bool ran = false;
};

// The control copies the caption into the buffer passed in the item. The buffer starts zeroed, so
// a failed query gives an empty string.
std::wstring TabText(HWND tabs, int index)
{
    wchar_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

// The window's outer rectangle in the client coordinates of parent. With the parent's client
// origin at screen (100,50), a window at (110,60)-(210,160) becomes (10,10)-(110,110).
RECT RectIn(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // A RECT is laid out as two POINTs, hence the cast and the count of 2.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Closes the About box as soon as it is activated, after noting its title and labels.
struct AboutWatch {
    // All the state is static because a hook procedure gets no context pointer of its own.
    static inline HHOOK hook = nullptr;
    static inline std::wstring title, labels;
    static inline HWND owner = nullptr;
    // In screen coordinates, to be compared with the main window's GetWindowRect.
    static inline POINT centre{};
    // Counts the boxes seen; the test resets it, the hook only adds to it.
    static inline int seen = 0;

    // Called on the hooked thread when a window is about to be activated. Everything has to be
    // noted here: the box is modal, so the test gets control back only when the box is gone.
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE) {
            HWND window = reinterpret_cast<HWND>(wParam);
            // Other windows are activated too, such as the main window when the box closes; the
            // title tells them apart.
            if (TextOf(window) == L"About MERAKO_App") {
                ++seen;
                title = TextOf(window);
                owner = GetWindow(window, GW_OWNER);
                RECT rect{};
                GetWindowRect(window, &rect);
                centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
                // Cleared at each box, so the labels of the second one do not follow those of the
                // first. The "|" after each label lets a search check where the label ends.
                labels.clear();
                for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                    labels += TextOf(c) + L"|";
                // Posted so that the activation can finish first; the box's own modal loop then
                // takes the Escape as its cancel key.
                PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
            }
        }
        // The result must be passed on: a nonzero value from a CBT hook would forbid the
        // activation.
        return CallNextHookEx(hook, code, wParam, lParam);
    }
};

} // namespace

TEST_F(MainWindow, ATabPerPageWithThePageTablesCaptionsAndTheFirstPageShown)
{
    const int status = Run([&](CMERAKOAppDlg& dialog) {
        HWND window = ui::win32::Handle(dialog);
        app::CMainWindowPort& port = dialog.Port();
        HWND strip = port.TabStrip();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(GetDlgCtrlID(strip), CMERAKOAppDlg::kIdTabControl);
        // These two are ASSERTs because the loops below index tabs and pages up to kPages.
        ASSERT_EQ(SendMessageW(strip, TCM_GETITEMCOUNT, 0, 0), kPages);
        ASSERT_EQ(dialog.PageCount(), kPages);
        int index = 0;
        for (const app::CPageEntry& entry : app::PageTable()) {
            const std::string caption = entry.caption;
            // Widening char by char is enough for captions in plain ASCII.
            EXPECT_EQ(TabText(strip, index), std::wstring(caption.begin(), caption.end()));
            ++index;
        }
        EXPECT_EQ(SendMessageW(strip, TCM_GETCURSEL, 0, 0), 0);
        EXPECT_NE(dynamic_cast<pages::CGeneralForm*>(dialog.Page(0)), nullptr);
        // IsChild accepts a descendant at any depth but not the page itself, so focus left on the
        // bare page fails here.
        EXPECT_TRUE(IsChild(ui::win32::Handle(*dialog.Page(0)), GetFocus()))
            << "the first field of the page has the focus";

        // Every page is a child of the tab control and fills its display area.
        const RECT area = port.DisplayArea();
        for (int i = 0; i < kPages; ++i) {
            HWND page = ui::win32::Handle(*dialog.Page(i));
            EXPECT_EQ(GetParent(page), strip) << i;
            // IsWindowVisible also asks for visible parents, so page 0 passes only because the
            // body runs after the window is shown. Comparing with FALSE turns the BOOL into a bool
            // that can be set against i == 0.
            EXPECT_EQ(IsWindowVisible(page) != FALSE, i == 0) << i;
            // Hidden pages are measured too: they must have the right size before they are first
            // selected.
            EXPECT_TRUE(SameRect(RectIn(page, strip), area)) << "page " << i;
        }
        RECT item{};
        SendMessageW(strip, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        // Both rectangles are in the tab control's client coordinates, so the bottom of the first
        // tab can be compared with the top of the display area directly.
        EXPECT_GE(area.top, item.bottom) << "pages lie under the tab strip";
        EXPECT_TRUE(IsWindowVisible(window));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake.Count("OpenDevice"), 1);
    EXPECT_EQ(fake.Count("CloseDevice"), 1) << "the close box ends the program";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindow, TheSelectedTabsPageIsShownAndTakesTheFocus)
{
    Run([&](CMERAKOAppDlg& dialog) {
        app::CMainWindowPort& port = dialog.Port();
        HWND strip = port.TabStrip();
        // The second 3 selects the page already shown, which must change nothing. With twelve
        // pages the rest goes to 11, 0 and 10, and so leaves a high page showing for the message
        // test below to hide.
        const int route[] = {3, 3, kLastPage, 0, kLastPage - 1};
        for (const int tab : route) {
            dialog.Select(tab);
            EXPECT_EQ(dialog.CurrentPage(), tab);
            // All the pages are checked at every step, so an old page left showing behind the new
            // one is noticed.
            for (int i = 0; i < kPages; ++i)
                EXPECT_EQ(IsWindowVisible(ui::win32::Handle(*dialog.Page(i))) != FALSE, i == tab)
                    << "tab " << tab << ", page " << i;
            EXPECT_TRUE(IsChild(ui::win32::Handle(*dialog.Page(tab)), GetFocus())) << tab;
        }
        // A selection made by message, as a screen reader choosing a tab makes it, sends no
        // notification: the page follows all the same, with the focus.
        SendMessageW(strip, TCM_SETCURSEL, 4, 0);
        // SendMessageW returns after the strip has handled the message, so the page must have
        // followed by now, without a turn of the message loop.
        EXPECT_EQ(dialog.CurrentPage(), 4);
        EXPECT_TRUE(IsWindowVisible(ui::win32::Handle(*dialog.Page(4))));
        EXPECT_FALSE(IsWindowVisible(ui::win32::Handle(*dialog.Page(kLastPage - 1))));
        EXPECT_TRUE(IsChild(ui::win32::Handle(*dialog.Page(4)), GetFocus()));
        // Field contents survive a switch away and back.
        dialog.Select(0);
        dialog.Page(0)->Window().SetText(pages::CGeneralForm::kIdCommand, u"status");
        dialog.Select(1);
        dialog.Select(0);
        EXPECT_EQ(dialog.Page(0)->Window().Text(pages::CGeneralForm::kIdCommand), u"status");
    });
    EXPECT_TRUE(ran);
}

TEST_F(MainWindow, TopmostFixedSizeWithTheIconAndTheAboutItemInTheSystemMenu)
{
    Run([&](CMERAKOAppDlg& dialog) {
        HWND window = ui::win32::Handle(dialog);
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
        EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_FALSE(style & WS_THICKFRAME) << "the window keeps its size";
        EXPECT_FALSE(style & WS_MINIMIZEBOX);
        EXPECT_FALSE(style & WS_MAXIMIZEBOX);
        EXPECT_EQ(TextOf(window), L"MERAKO - Application");

        // The client area is the template's 535 x 247 dialog units.
        RECT want{0, 0, 535, 247};
        // Uses the dialog's own font for the conversion, so the expected pixels hold at any font
        // size or screen scaling.
        MapDialogRect(window, &want);
        RECT client{};
        GetClientRect(window, &client);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height,
        // without the frame and caption.
        EXPECT_EQ(client.right, want.right);
        EXPECT_EQ(client.bottom, want.bottom);

        EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_QUERYDRAGICON, 0, 0)),
                  dialog.Port().Icon());

        // FALSE asks for the window's current system menu; TRUE would put the default menu back
        // and drop the added item.
        HMENU menu = GetSystemMenu(window, FALSE);
        ASSERT_NE(menu, nullptr);
        const int count = GetMenuItemCount(menu);
        // With fewer than two items, count - 2 would turn into a huge position when cast to UINT.
        ASSERT_GE(count, 2);
        MENUITEMINFOW separator{};
        separator.cbSize = sizeof separator;
        separator.fMask = MIIM_FTYPE;
        // TRUE means that the item is given by position: the separator is last but one, right
        // before the About item.
        GetMenuItemInfoW(menu, static_cast<UINT>(count - 2), TRUE, &separator);
        EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
        EXPECT_EQ(GetMenuItemID(menu, count - 1), CMERAKOAppDlg::kIdmAboutBox);
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, L"&About MERAKO_App...");
    });
    EXPECT_TRUE(ran);
}

TEST_F(MainWindow, TheAboutItemOpensTheAboutBoxOverTheMainWindowEachTime)
{
    // A rate is given on purpose: the box must name the link without it.
    device = "serial:COM7@9600";
    Run([&](CMERAKOAppDlg& dialog) {
        HWND window = ui::win32::Handle(dialog);
        // The statics outlive a test, so the count starts again when the suite is repeated in one
        // process.
        AboutWatch::seen = 0;
        AboutWatch::hook =
            SetWindowsHookExW(WH_CBT, &AboutWatch::OnCbt, nullptr, GetCurrentThreadId());
        ASSERT_NE(AboutWatch::hook, nullptr);
        // Ours, and the neighbours of ours that are not (IDs 17 to 31 would be ours too).
        SendMessageW(window, WM_SYSCOMMAND, CMERAKOAppDlg::kIdmAboutBox, 0);
        // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so the handler has to
        // ignore them. With 0x3 in those bits the command must still open the box, which makes two
        // boxes in all.
        SendMessageW(window, WM_SYSCOMMAND, CMERAKOAppDlg::kIdmAboutBox | 0x3, 0);
        // Removed before the expectations, so nothing activated from here on is noted. Both boxes
        // have come and gone already, since each SendMessageW waits for its modal box.
        UnhookWindowsHookEx(AboutWatch::hook);
        EXPECT_EQ(AboutWatch::seen, 2);
        EXPECT_EQ(AboutWatch::owner, window);
        RECT main{};
        GetWindowRect(window, &main);
        // One pixel is allowed because both centres are halved in integers, and an odd difference
        // in size cannot be split evenly.
        EXPECT_NEAR(AboutWatch::centre.x, (main.left + main.right) / 2, 1) << "centred over it";
        EXPECT_NEAR(AboutWatch::centre.y, (main.top + main.bottom) / 2, 1);
        EXPECT_NE(AboutWatch::labels.find(L"MERAKO Application|"), std::wstring::npos)
            << std::string(AboutWatch::labels.begin(), AboutWatch::labels.end());
        // The "|" right after COM7 matters: a label reading "serial:COM7@9600" would not match.
        EXPECT_NE(AboutWatch::labels.find(L"serial:COM7|"), std::wstring::npos);
        // A modal box disables its owner while it is open; it has to be enabled again afterwards.
        EXPECT_TRUE(IsWindowEnabled(window)) << "the main window takes input again";
        EXPECT_TRUE(IsWindowVisible(window));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(fake.Count("CloseDevice"), 1);
}

TEST_F(MainWindow, TheTitleSaysWhenTheAdapterIsSimulated)
{
    const struct {
        const char* device;
        const wchar_t* title;
    } cases[] = {
        {"", L"MERAKO - Application (simulated adapter)"},
        {"sim", L"MERAKO - Application (simulated adapter)"},
        {"tcp:127.0.0.1:5025", L"MERAKO - Application"},
        {"serial:COM3", L"MERAKO - Application"},
    };
    for (const auto& c : cases) {
        device = c.device;
        // SetUp queued a single answer, but each round creates the PLL page anew.
        fake.QueueAnswer("OK,100000000\r\n");
        std::wstring title;
        Run([&](CMERAKOAppDlg& dialog) { title = TextOf(ui::win32::Handle(dialog)); });
        // Compared after the run: if the body was never reached, title is still empty and this
        // fails, so ran needs no check here.
        EXPECT_EQ(title, c.title) << c.device;
    }
}

TEST_F(MainWindow, CtrlTabAndCtrlPageKeysChangePagesRoundTheEndsFromAnyField)
{
    Run([&](CMERAKOAppDlg& dialog) {
        app::CMainWindowPort& port = dialog.Port();
        ASSERT_TRUE(IsChild(ui::win32::Handle(*dialog.Page(0)), GetFocus()));
        struct Step {
            std::initializer_list<BYTE> modifiers;
            WPARAM key;
            int page;
        };
        // Each step starts from the page the one before it left: 0 goes to 1, 2, 1, 0, then back
        // round to the last page, to 0, to the last and to 0. Changing the order changes the
        // expected pages.
        const Step steps[] = {
            {{VK_CONTROL}, VK_TAB, 1},
            {{VK_CONTROL}, VK_NEXT, 2},
            {{VK_CONTROL}, VK_PRIOR, 1},
            {{VK_CONTROL, VK_SHIFT}, VK_TAB, 0},
            {{VK_CONTROL, VK_SHIFT}, VK_TAB, kLastPage},
            {{VK_CONTROL}, VK_TAB, 0},
            {{VK_CONTROL}, VK_PRIOR, kLastPage},
            {{VK_CONTROL}, VK_NEXT, 0},
        };
        for (const Step& step : steps) {
            win32_testing::PressChord(step.modifiers, step.key);
            EXPECT_EQ(dialog.CurrentPage(), step.page) << step.key;
            // The strip's selection and the dialog's page are asked separately, since a key could
            // move one without the other.
            EXPECT_EQ(SendMessageW(port.TabStrip(), TCM_GETCURSEL, 0, 0), step.page);
            EXPECT_TRUE(IsWindowVisible(ui::win32::Handle(*dialog.Page(step.page)))) << step.page;
            EXPECT_TRUE(IsChild(ui::win32::Handle(*dialog.Page(step.page)), GetFocus()))
                << "the focus lands in page " << step.page;
        }
        // From every page's first field on: each kind of control passes the keys on.
        for (int page = 0; page < dialog.PageCount(); ++page) {
            // The steps above end on page 0, which is where this loop begins. The ASSERT stops at
            // the first page whose focused control kept the key; after one press per page the
            // selection is back at 0.
            ASSERT_EQ(dialog.CurrentPage(), page);
            win32_testing::PressChord({VK_CONTROL}, VK_NEXT);
        }
        EXPECT_EQ(dialog.CurrentPage(), 0);
        // Without Ctrl, Page Down is the field's own key.
        PressKey(VK_NEXT);
        EXPECT_EQ(dialog.CurrentPage(), 0);
    });
    EXPECT_TRUE(ran);
}

TEST_F(MainWindow, TheTabStripIsATabStopAndItsArrowsChangePages)
{
    Run([&](CMERAKOAppDlg& dialog) {
        app::CMainWindowPort& port = dialog.Port();
        bool reached = false;
        // The limit makes a strip that Tab cannot reach a failure rather than an endless loop.
        for (int i = 0; i < 40 && !reached; ++i) {
            PressKey(VK_TAB);
            reached = GetFocus() == port.TabStrip();
        }
        ASSERT_TRUE(reached) << "Tab never reached the tab strip";
        // The first tab is still selected, so one step to the right must give page 1.
        PressKey(VK_RIGHT);
        EXPECT_EQ(dialog.CurrentPage(), 1);
        EXPECT_TRUE(IsWindowVisible(ui::win32::Handle(*dialog.Page(1))));
    });
    EXPECT_TRUE(ran);
}

TEST_F(MainWindow, EveryLabelShowsItsWholeText)
{
    Run([&](CMERAKOAppDlg& dialog) {
        // The pages need not be selected for this: a hidden page and its labels already have their
        // sizes and fonts.
        for (int page = 0; page < dialog.PageCount(); ++page) {
            HWND form = ui::win32::Handle(*dialog.Page(page));
            for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                wchar_t name[32] = {};
                GetClassNameW(c, name, 32);
                const std::wstring text = TextOf(c);
                const LONG_PTR style = GetWindowLongPtrW(c, GWL_STYLE);
                // The type bits hold a number: left, centred and right text are 0, 1 and 2.
                // Anything above SS_RIGHT is an icon, a frame or another kind that does not wrap
                // its text this way.
                if (std::wstring(name) != L"Static" || text.empty() ||
                    (style & SS_TYPEMASK) > SS_RIGHT)
                    continue;
                RECT client{};
                GetClientRect(c, &client);
                // The text laid out as the label lays it out: its font, its width, broken at
                // words. A line below the label's height is a line lost.
                HDC dc = GetDC(c);
                HGDIOBJ old =
                    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(c, WM_GETFONT, 0, 0)));
                // DT_CALCRECT draws nothing: it takes the width from this rectangle and writes the
                // needed size back into it. In a label 26 px high with lines of 13 px, text that
                // wraps to three lines gives 39 and fails.
                RECT needed = client;
                DrawTextW(dc, text.c_str(), -1, &needed,
                          DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP);
                // The label's font belongs to the dialog, so the old one is selected back before
                // the DC is released.
                SelectObject(dc, old);
                ReleaseDC(c, dc);
                EXPECT_LE(needed.bottom, client.bottom)
                    << "page " << page << ": \"" << std::string(text.begin(), text.end())
                    << "\" needs " << needed.bottom << " px, has " << client.bottom;
                // Only spaces can break a line, so a single word wider than the label widens the
                // rectangle instead.
                EXPECT_LE(needed.right, client.right) << std::string(text.begin(), text.end());
            }
        }
    });
    EXPECT_TRUE(ran);
}

TEST_F(MainWindow, EnterAndEscapeInAPageFieldLeaveTheWindowOpenEscapeOnItClosesIt)
{
    // Nothing closes the window after the body: Escape must end the run, or the test hangs.
    const int status = Run(
        [&](CMERAKOAppDlg& dialog) {
            HWND window = ui::win32::Handle(dialog);
            HWND field = ui::win32::Item(*dialog.Page(0), pages::CGeneralForm::kIdCommand);
            SetFocus(field);
            ASSERT_EQ(GetFocus(), field);
            // Creating the pages has already sent commands, so the count is compared with this
            // value and not with zero.
            const std::size_t sent = fake.Commands().size();
            PressKey(VK_RETURN);
            PressKey(VK_ESCAPE);
            EXPECT_TRUE(IsWindowVisible(window));
            EXPECT_EQ(fake.Count("CloseDevice"), 0);
            EXPECT_EQ(fake.Commands().size(), sent) << "Enter clicked the page's Send button";

            // Enter on the main window itself does nothing either; Escape there ends the program.
            SetFocus(window);
            PressKey(VK_RETURN);
            EXPECT_TRUE(IsWindowVisible(window));
            // Nothing is checked in the body after this key: the exit status and the CloseDevice
            // count after the run show that it worked.
            PressKey(VK_ESCAPE);
        },
        false);
    EXPECT_TRUE(ran);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake.Count("CloseDevice"), 1);
}

TEST_F(MainWindow, WithoutAnAdapterOnlyTheMessageIsShown)
{
    // Makes the fake's open fail, so the program stops before it has a main window and the body is
    // never called.
    fake.openResult = 0;
    EXPECT_EQ(Run([](CMERAKOAppDlg&) {}), CMERAKOAppApp::kExitNoAdapter);
    EXPECT_FALSE(ran);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"MERAKO device not found");
    // There is no main window yet that could own the message.
    EXPECT_EQ(boxes.boxes[0].owner, nullptr);
    // An adapter that was not opened must not be closed.
    EXPECT_EQ(fake.Count("CloseDevice"), 0);
}

TEST_F(MainWindow, APictureOfTheWindowIsA24BitBmpOfItsClientArea)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"merako-window-test.bmp";
    RECT frame{};
    // Each starts at the value that fails, so the test cannot pass when the body did not run.
    bool saved = false, savedNowhere = true;
    Run([&](CMERAKOAppDlg& dialog) {
        HWND window = ui::win32::Handle(dialog);
        GetClientRect(window, &frame);
        saved = ui::win32::SaveWindowBitmap(window, path);
        savedNowhere = ui::win32::SaveWindowBitmap(
            window, std::wstring(folder) + L"merako-no-such-folder\\window.bmp");
    });
    EXPECT_FALSE(savedNowhere) << "a picture that could not be written passed for saved";
    ASSERT_TRUE(saved);
    std::ifstream file(std::string(path.begin(), path.end()), std::ios::binary);
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(file), {}};
    // Closed first, because Windows does not delete a file that this stream still holds open.
    // Deleting comes before the checks on the contents, so a failed one leaves no file behind.
    file.close();
    DeleteFileW(path.c_str());
    // A file header of 14 bytes and an info header of 40; the reads below rely on them being
    // there.
    ASSERT_GE(data.size(), 54u);
    // BMP fields are little-endian: 'B' is 0x42 and 'M' is 0x4D, which read together as 0x4D42.
    const auto u16 = [&](std::size_t at) { return data[at] | data[at + 1] << 8; };
    // The top byte is made unsigned before the shift, as moving it into the sign bit of an int is
    // to be avoided.
    const auto s32 = [&](std::size_t at) {
        return static_cast<int32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                                    static_cast<uint32_t>(data[at + 3]) << 24);
    };
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    EXPECT_EQ(u16(0), 0x4D42) << "BM";
    EXPECT_EQ(static_cast<std::size_t>(s32(2)), data.size());
    EXPECT_EQ(s32(18), width);
    // A positive height also says that the rows are stored from the bottom up.
    EXPECT_EQ(s32(22), height);
    EXPECT_EQ(u16(28), 24);
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 + 3)
    // & ~3 = 16. What follows the offset stored at byte 10 must be exactly these rows.
    EXPECT_EQ(data.size() - static_cast<std::size_t>(s32(10)),
              static_cast<std::size_t>(((width * 3 + 3) & ~3) * height));
    // Not one flat colour: the tabs and the page's controls are in it.
    const std::size_t first = static_cast<std::size_t>(s32(10));
    bool varied = false;
    // Stops at the first difference; at + 3 <= size keeps the reads inside the data.
    for (std::size_t at = first; at + 3 <= data.size() && !varied; at += 3)
        varied = data[at] != data[first] || data[at + 1] != data[first + 1];
    EXPECT_TRUE(varied);
}

// A plain TEST, since the name is made from the index and caption alone and needs no window.
TEST(Screenshots, NamesAreTheTabIndexAndTheCaptionInLowerCaseWords)
{
    // The index takes two digits, so names sort in tab order. A run of other characters between
    // words becomes one hyphen and none is left at the ends: "I2S (Audio)" gives i2s-audio.
    const struct {
        int index;
        const char* caption;
        const char* name;
    } cases[] = {
        {0, "General", "00-general.bmp"},
        {2, "I/O", "02-i-o.bmp"},
        {5, "I2S (Audio)", "05-i2s-audio.bmp"},
        {11, "SPI Flash Emulator", "11-spi-flash-emulator.bmp"},
        {7, "  CAN  ", "07-can.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::ScreenshotStem(c.index, c.caption) + ".bmp", c.name) << c.caption;
}
