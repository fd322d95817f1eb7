// The Win32 dialog layer with real windows: controls built from templates, text, drop lists,
// buttons, message maps, boxes and file dialogs through their seams, the wait cursor, and Enter
// and Escape in our own modal loop.
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "app/Controls.h"
#include "app/PageTable.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/support/DialogDriver.h"
#include "tests/win32/Win32Support.h"
#include "ui/DialogTemplate.h"
#include "ui/WaitCursor.h"
#include "views/win32/HexView.h"

using namespace ui;
using namespace ui::style;
using win32_testing::CBoxRecorder;
using win32_testing::CChooserRecorder;
using win32_testing::PressKey;

namespace {

// The tests use 999 as an id that no control has, so keep it out of this list.
constexpr int kIdName = 1001, kIdLevel = 1002, kIdFirst = 1003, kIdSecond = 1004, kIdSend = 1005,
              kIdNotes = 1006, kIdView = 1007, kIdFail = 1008, kIdSave = 1009, kIdTabs = 1010;

// The order of the rows matters to the tests. The label stands right before kIdName and gives that
// field its accessible name, while kIdLevel follows an edit field and gets none. kGroup on
// kIdFirst and again on kIdSend makes the two radio buttons one group, so a click on one clears
// the other.
constexpr ControlTemplate kSampleControls[] = {
    {kNoId, Kind::GroupBox, "Sample", 7, 7, 200, 150, 0},
    {kNoId, Kind::Label, "&Name:", 14, 20, 60, 8, 0},
    {kIdName, Kind::Edit, "", 14, 30, 120, 14, kBorder | kAutoHScroll | kTabStop},
    {kIdLevel, Kind::DropList, "", 14, 50, 80, 60, kTabStop | kVScroll},
    {kIdFirst, Kind::RadioButton, "Bus &1", 14, 70, 40, 10, kTabStop | kGroup | kChecked},
    {kIdSecond, Kind::RadioButton, "Bus &2", 60, 70, 40, 10, 0},
    {kIdSend, Kind::PushButton, "&Send", 14, 85, 50, 14, kTabStop | kGroup},
    {kIdNotes, Kind::Edit, "", 14, 102, 120, 30, kBorder | kMultiLine | kTabStop},
    {kIdView, Kind::Edit, "", 140, 20, 60, 60, kBorder | kMultiLine | kTabStop},
    {kIdFail, Kind::PushButton, "Fail", 70, 85, 50, 14, kTabStop},
    {kIdSave, Kind::PushButton, "Save", 130, 85, 50, 14, kTabStop},
};
constexpr DialogTemplate kSampleTemplate = {131, "", 210, 160, kSampleControls};

constexpr ControlTemplate kHostControls[] = {
    {kIdTabs, Kind::Custom, "", 7, 7, 230, 190, 0},
};
constexpr DialogTemplate kHostTemplate = {102, "Host", 245, 205, kHostControls};

// A page of our own whose every handler leaves a trace.
class CSamplePage final : public CDialogBase {
public:
    // The view is announced in the constructor, before the page has a window, because the controls
    // are built later, in Create.
    CSamplePage() : CDialogBase(kSampleTemplate) { UseDataView(kIdView); }

    void ConnectMessageMap() override { ConnectMap<CSamplePage>(this, kMap); }
    void OnOK() override { ++ok; }
    void OnCancel() override { ++cancel; }

    void OnSend() { ++sent; }
    // Stores the index found at the time of the call, so a test sees both that the handler ran and
    // that the selection was already in place.
    void OnLevel() { levels.push_back(Window().CurrentIndex(kIdLevel)); }
    void OnSecond() { ++second; }
    // Throws on purpose, so that a test can see what the dialog layer does with an exception from
    // a handler.
    void OnFail() { throw std::runtime_error("the adapter went away"); }
    // Goes through both seams in one click, the box first and then the file dialog. A cancelled
    // choice leaves saved empty.
    void OnSave()
    {
        ErrorBox(this, u"Nothing to save");
        saved = GetSaveFileName(this, {u"Binary files (*.bin)|*.bin||", u"bin", true});
    }

    int ok = 0, cancel = 0, sent = 0, second = 0;
    std::vector<int> levels;
    std::optional<std::u16string> saved;

private:
    // Binds a control id and an event to a handler. kIdLevel is bound to SelChange and the rest to
    // Clicked, so any other notification from these controls must leave the counters as they are.
    static constexpr MessageEntry<CSamplePage> kMap[] = {
        {kIdSend, Event::Clicked, &CSamplePage::OnSend},
        {kIdLevel, Event::SelChange, &CSamplePage::OnLevel},
        {kIdSecond, Event::Clicked, &CSamplePage::OnSecond},
        {kIdFail, Event::Clicked, &CSamplePage::OnFail},
        {kIdSave, Event::Clicked, &CSamplePage::OnSave},
    };
};

// A main window of our own: a tab control holding one sample page; Escape on it ends the run.
class CHostDialog final : public CDialogBase {
public:
    CHostDialog() : CDialogBase(kHostTemplate) {}
    // Builds the page as a child of the tab control, then posts WM_APP to the host itself and
    // installs the hook that answers it. Posting before the hook is set does no harm: a posted
    // message waits in the queue until a message loop takes it, and by then the hook is there.
    bool OnInitDialog() override
    {
        HWND tabs = win32::Item(*this, kIdTabs);
        page.Create(WindowHandle{tabs});
        ShowWindow(win32::Handle(page), SW_SHOW);
        // The body runs from inside the modal run, once the loop takes its first message.
        PostMessageW(win32::Handle(*this), WM_APP, 0, 0);
        // The body runs inside the handling of this message, with the modal loop below it on the
        // stack. It may therefore pump messages or start another modal run of its own. For other
        // messages the hook returns false and leaves them to the dialog.
        win32::SetMessageHook(*this, [this](UINT message, WPARAM, LPARAM, INT_PTR& result) {
            if (message != WM_APP)
                return false;
            if (body)
                body();
            result = 0;
            return true;
        });
        return true;
    }
    // Counts without ending the run, so a test can press Enter on the host and carry on.
    void OnOK() override { ++ok; }
    void OnCancel() override
    {
        ++cancel;
        EndDialog(kIdCancel);
    }

    // Public, so that a test can reach the page's counters and controls while the host runs.
    CSamplePage page;
    std::function<void()> body;
    int ok = 0, cancel = 0;
};

// Each test gets a fresh fixture, so the recorders start empty and no real box or file dialog
// opens. Page() builds the sample page on first use; a test that runs a CHostDialog instead leaves
// both m_parent and m_page null.
class DialogLayer : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because the window classes must be registered
    // before a template can create controls from them.
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        app::RegisterControls();
    }

    // The sample page as a child of a plain window, shown, without a modal run.
    CSamplePage& Page()
    {
        // Built on the first call; later calls in the same test return the same page with its
        // counters and control contents kept.
        if (!m_page) {
            // Created visible, because IsWindowVisible also asks the ancestors: under a hidden
            // parent each control would count as hidden whatever its own state.
            m_parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            m_page = std::make_unique<CSamplePage>();
            EXPECT_TRUE(m_page->Create(WindowHandle{m_parent}));
            ShowWindow(win32::Handle(*m_page), SW_SHOW);
        }
        return *m_page;
    }

    void TearDown() override
    {
        // The page goes first, while its parent window still exists. Destroying the parent first
        // would take the page's window away from under a living page object.
        m_page.reset();
        if (m_parent)
            DestroyWindow(m_parent);
    }

    // Declared before m_page and thus destroyed after it, so the recorders are still installed
    // while the page is torn down.
    CBoxRecorder boxes;
    CChooserRecorder chooser;

private:
    HWND m_parent = nullptr;
    std::unique_ptr<CSamplePage> m_page;
};

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Maps a template kind to the window class it must become. Win32 draws push buttons, radio buttons
// and group boxes all with the Button class, so those kinds differ in style and not in class.
const wchar_t* KindClass(Kind kind)
{
    switch (kind) {
    case Kind::Edit:
        return L"Edit";
    case Kind::PushButton:
    case Kind::RadioButton:
    case Kind::GroupBox:
        return L"Button";
    case Kind::DropList:
        return L"ComboBox";
    case Kind::Label:
    case Kind::Icon:
        return L"Static";
    case Kind::Custom:
        return WC_TABCONTROLW;
    }
    // Reached for a value outside the cases above; the empty string equals no real class name, so
    // the comparison in the test fails.
    return L"";
}

} // namespace

TEST_F(DialogLayer, EveryPageBuildsEachControlOfItsTemplateWithItsIdAndClass)
{
    // Declared outside the loop, so the link outlives the pages that are made with it.
    testing_support::CFakeDeviceLink fake;
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 900, 500, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    for (const app::CPageEntry& entry : app::PageTable()) {
        SCOPED_TRACE(entry.caption);
        auto page = entry.make(fake);
        page->Create(WindowHandle{parent});
        HWND window = win32::Handle(*page);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(GetParent(window), parent);
        EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
        EXPECT_EQ(win32::DialogOf(window), page.get());
        std::size_t children = 0;
        // Walks the direct children and no deeper. A drop list counts as one, since the windows it
        // makes for itself are not children of the page.
        for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            ++children;
        EXPECT_EQ(children, page->Template().controls.size()) << "one window per control";
        for (const ControlTemplate& control : page->Template().controls) {
            // Controls without an id cannot be looked up one by one; the child count above is what
            // covers them.
            if (control.id == kNoId)
                continue;
            HWND item = win32::Item(*page, control.id);
            ASSERT_NE(item, nullptr) << control.id;
            EXPECT_TRUE(page->Window().HasControl(control.id));
            // A control used as a data view has the hex view's class in place of the one its
            // template kind would give, so the expected class depends on this set.
            const bool view = page->DataViewIds().count(control.id) != 0;
            EXPECT_EQ(ClassOf(item),
                      view ? views::win32::RegisterHexView() : KindClass(control.kind))
                << control.id;
            // Checks both directions: a view control must have a data view, and an ordinary
            // control must have none.
            EXPECT_EQ(page->DataView(control.id) != nullptr, view) << control.id;
        }
        EXPECT_FALSE(page->Window().HasControl(999)) << "no control without a template entry";
    }
    DestroyWindow(parent);
}

TEST_F(DialogLayer, TextGoesBothWaysAsUtf16WithoutLoss)
{
    CSamplePage& page = Page();
    // Latin-1, a dash, CJK and a character outside the basic plane (a surrogate pair).
    const std::u16string texts[] = {u"", u"0x5D", u"Grüße – 温度 \U0001F600 ok"};
    // Each text is read back twice, through the dialog layer and straight from the control.
    // wchar_t has 16 bits on Windows, so copying unit by unit is exact: the last text's U+1F600
    // stays the pair D83D DE00.
    for (const std::u16string& text : texts) {
        page.Window().SetText(kIdName, text);
        EXPECT_EQ(page.Window().Text(kIdName), text);
        EXPECT_EQ(win32_testing::TextOf(win32::Item(page, kIdName)),
                  std::wstring(text.begin(), text.end()))
            << "the platform's control holds the same code units";
    }
    page.Window().SetText(kIdSend, u"S\u00E9nd");
    EXPECT_EQ(page.Window().Text(kIdSend), u"S\u00E9nd");
    // A multi-line edit control breaks lines at CR LF, so the pair has to come back unchanged.
    page.Window().SetText(kIdNotes, u"line one\r\nline two");
    EXPECT_EQ(page.Window().Text(kIdNotes), u"line one\r\nline two");
}

TEST_F(DialogLayer, DropListsKeepTheirItemsDataAndSelection)
{
    CSamplePage& page = Page();
    EXPECT_EQ(page.Window().ItemCount(kIdLevel), 0);
    EXPECT_EQ(page.Window().CurrentIndex(kIdLevel), -1);
    // The data values include a negative one, to show that the sign survives the way through the
    // control's item data.
    const struct {
        const char16_t* text;
        int32_t data;
    } items[] = {{u"100kHz", 100}, {u"400kHz", 400}, {u"1 MHz \u2013 fast", -7}, {u"GPIO", 0}};
    for (const auto& item : items)
        page.Window().AddItem(kIdLevel, item.text, item.data);
    ASSERT_EQ(page.Window().ItemCount(kIdLevel), 4);
    // Selecting row i and reading the control's text ties index, text and data together; a list
    // that reordered its items would fail here.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page.Window().ItemData(kIdLevel, i), items[i].data) << i;
        page.Window().SetCurrentIndex(kIdLevel, i);
        EXPECT_EQ(page.Window().CurrentIndex(kIdLevel), i);
        EXPECT_EQ(page.Window().Text(kIdLevel), items[i].text) << "unsorted: the order added";
    }
    // Four items have the indexes 0 to 3, so 4 is the first one past the end. The answer 0 is also
    // GPIO's real data, so a caller cannot tell a missing item by the value alone.
    EXPECT_EQ(page.Window().ItemData(kIdLevel, 4), 0) << "no item there";
    EXPECT_EQ(page.Window().ItemCount(kIdName), 0) << "an edit field has no items";
    EXPECT_TRUE(page.levels.empty()) << "choosing by program is no operator's choice";
}

TEST_F(DialogLayer, ButtonsChecksEnablingAndShowing)
{
    CSamplePage& page = Page();
    EXPECT_TRUE(page.Window().Checked(kIdFirst)) << "checked as the template says";
    EXPECT_FALSE(page.Window().Checked(kIdSecond));
    // Both buttons are set explicitly, so the test does not depend on one check clearing the
    // other.
    page.Window().SetChecked(kIdFirst, false);
    page.Window().SetChecked(kIdSecond, true);
    EXPECT_FALSE(page.Window().Checked(kIdFirst));
    EXPECT_TRUE(page.Window().Checked(kIdSecond));
    EXPECT_EQ(SendMessageW(win32::Item(page, kIdSecond), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(page.second, 0) << "checking by program runs no handler";

    // One id each of an edit field, a drop list and a button. The state is read through the layer
    // and from Win32, so a flag kept apart from the real window would be noticed. Each control is
    // enabled and shown again before the next.
    for (const int id : {kIdName, kIdLevel, kIdSend}) {
        page.Window().Enable(id, false);
        EXPECT_FALSE(page.Window().Enabled(id));
        EXPECT_FALSE(IsWindowEnabled(win32::Item(page, id)));
        page.Window().Enable(id, true);
        EXPECT_TRUE(page.Window().Enabled(id));
        page.Window().Show(id, false);
        EXPECT_FALSE(page.Window().Shown(id));
        EXPECT_FALSE(IsWindowVisible(win32::Item(page, id)));
        page.Window().Show(id, true);
        EXPECT_TRUE(page.Window().Shown(id));
    }
    // An id without a control answers false to both questions and raises no error.
    EXPECT_FALSE(page.Window().Enabled(999));
    EXPECT_FALSE(page.Window().Shown(999));
}

TEST_F(DialogLayer, AccessibleNamesAreWhatAScreenReaderSays)
{
    CSamplePage& page = Page();
    // The name depends on the neighbour in the template: kIdNotes comes right after the Send
    // button, which is no label, so it has no name either.
    const struct {
        int id;
        const char16_t* name;
    } cases[] = {
        {kIdName, u"Name:"},  // the label before the field, its mnemonic dropped
        {kIdLevel, u""},      // after a field, not a label: no name of its own
        {kIdFirst, u"Bus 1"}, // a radio says its own caption
        {kIdSend, u"Send"},   // and so does a button
        {kIdNotes, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page.Window().AccessibleName(c.id), c.name) << c.id;
}

TEST_F(DialogLayer, TheMessageMapRunsOnTheControlsOwnNotifications)
{
    CSamplePage& page = Page();
    // BM_CLICK makes the button send BN_CLICKED to its parent before SendMessageW returns, so the
    // count can be read at once without pumping messages.
    SendMessageW(win32::Item(page, kIdSend), BM_CLICK, 0, 0);
    SendMessageW(win32::Item(page, kIdSend), BM_CLICK, 0, 0);
    EXPECT_EQ(page.sent, 2);

    // An automatic radio button checks itself when clicked, then tells its handler.
    SendMessageW(win32::Item(page, kIdSecond), BM_CLICK, 0, 0);
    EXPECT_EQ(page.second, 1);
    EXPECT_TRUE(page.Window().Checked(kIdSecond));

    page.Window().AddItem(kIdLevel, u"one", 1);
    page.Window().AddItem(kIdLevel, u"two", 2);
    HWND combo = win32::Item(page, kIdLevel);
    HWND window = win32::Handle(page);
    // The selection comes first and the notification second, since OnLevel reads the current
    // index. In the other order levels would not hold 1.
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdLevel, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(page.levels, std::vector<int>{1});
    // Other notifications of the same controls are not clicks or choices.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdLevel, CBN_DROPDOWN),
                 reinterpret_cast<LPARAM>(combo));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdSend, BN_SETFOCUS),
                 reinterpret_cast<LPARAM>(win32::Item(page, kIdSend)));
    // Still one choice and two clicks: the message map has to compare the notification code as
    // well as the id.
    EXPECT_EQ(page.levels.size(), 1u);
    EXPECT_EQ(page.sent, 2);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DialogLayer, AFailureInAHandlerIsReportedAndTheDialogGoesOn)
{
    CSamplePage& page = Page();
    // The handler's exception must be caught inside the dialog layer. If it left the window
    // procedure, this call would not return normally and no box would be recorded.
    SendMessageW(win32::Item(page, kIdFail), BM_CLICK, 0, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"the adapter went away");
    EXPECT_EQ(boxes.boxes[0].title, ApplicationName());
    EXPECT_EQ(boxes.boxes[0].icon, Icon::Warning);
    EXPECT_EQ(boxes.boxes[0].owner, Owner(page));
    // A second click after the failure shows that the message map still works.
    SendMessageW(win32::Item(page, kIdSend), BM_CLICK, 0, 0);
    EXPECT_EQ(page.sent, 1);
}

TEST_F(DialogLayer, BoxesAndFileDialogsGoThroughTheirSeams)
{
    CSamplePage& page = Page();
    // Queued before the click, because the recorder answers an empty queue with nullopt, the same
    // as a cancel.
    chooser.choices.push_back(u"C:\\dumps\\m\u00E9moire.bin");
    SendMessageW(win32::Item(page, kIdSave), BM_CLICK, 0, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"Nothing to save");
    EXPECT_EQ(boxes.boxes[0].title, u"Error");
    EXPECT_EQ(boxes.boxes[0].owner, Owner(page));
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_TRUE(chooser.requests[0].save);
    EXPECT_EQ(chooser.requests[0].owner, Owner(page));
    EXPECT_TRUE(chooser.requests[0].options.promptOverwrite);
    EXPECT_EQ(page.saved, u"C:\\dumps\\m\u00E9moire.bin");
}

TEST_F(DialogLayer, TheDriverActsAsTheOperatorDoes)
{
    CSamplePage& page = Page();
    testing_support::CMessageRecorder boxes;
    auto driver = testing_support::MakeDialogDriver(page, boxes);
    int changes = 0;
    win32::SetMessageHook(page, [&](UINT message, WPARAM wParam, LPARAM, INT_PTR&) {
        if (message == WM_COMMAND && LOWORD(wParam) == kIdName && HIWORD(wParam) == EN_CHANGE)
            ++changes;
        return false;
    });
    page.Window().SetText(kIdName, u"old text");
    // Setting the text by program can itself raise EN_CHANGE, so the count starts again from 0
    // before the driver types.
    changes = 0;
    driver->SetText(kIdName, u"0x5D é");
    EXPECT_EQ(driver->Text(kIdName), u"0x5D é") << "typed over the whole old text";
    // At least one and not exactly one, because how often the control notifies during a
    // replacement does not matter here.
    EXPECT_GE(changes, 1) << "the field told its dialog, as typing does";

    driver->Click(kIdSend);
    EXPECT_EQ(page.sent, 1);
    page.Window().Enable(kIdSend, false);
    driver->Click(kIdSend);
    EXPECT_EQ(page.sent, 1) << "a disabled button takes no click";
    EXPECT_FALSE(driver->Enabled(kIdSend));

    page.Window().AddItem(kIdLevel, u"low", 10);
    page.Window().AddItem(kIdLevel, u"hîgh", 20);
    EXPECT_EQ(driver->ItemCount(kIdLevel), 2);
    EXPECT_EQ(driver->ItemText(kIdLevel, 1), u"hîgh");
    EXPECT_EQ(driver->ItemData(kIdLevel, 1), 20);
    // The driver selects row 1 and sends the notification, OnLevel reads the index back, and
    // levels becomes {1}.
    driver->Choose(kIdLevel, 1);
    EXPECT_EQ(driver->CurrentIndex(kIdLevel), 1);
    EXPECT_EQ(page.levels, std::vector<int>{1}) << "the choice reached the message map";
    EXPECT_TRUE(driver->Checked(kIdFirst));
}

TEST(Win32Filter, EachBarBecomesANulAndTheListEndsInTwo)
{
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs; a plain literal would be cut at the first one. Two
    // closing bars, one or none must give the same ending: "Images|*.bin;*.img" becomes 6 + 1 + 11
    // + 1 = 19 units, with a NUL after each part.
    const struct {
        const char16_t* filter;
        std::wstring expected; // without the string's own terminator, the list's last NUL
    } cases[] = {
        {u"Binary files (*.bin)|*.bin|All Files (*.*)|*.*||",
         L"Binary files (*.bin)\0*.bin\0All Files (*.*)\0*.*\0"s},
        {u"All Files (*.*)|*.*|", L"All Files (*.*)\0*.*\0"s},
        {u"Images|*.bin;*.img", L"Images\0*.bin;*.img\0"s},
        {u"", L""s},
        {u"||", L""s},
    };
    for (const auto& c : cases) {
        const std::wstring got = win32::ToWin32Filter(c.filter);
        EXPECT_EQ(got, c.expected) << std::u16string_view(c.filter).size();
        // The string's own terminator is the second closing NUL, so c_str() can be handed on as
        // the whole list.
        EXPECT_EQ(got.c_str()[got.size()], L'\0');
    }
}

TEST(Win32FileDialog, TheCommonDialogIsAskedWhatTheOptionsSay)
{
    // An invented handle. The request is not shown in this test, so the value is stored and
    // compared but no window is needed behind it.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    // The wanted flags must all be set and the unwanted ones all clear. Both an empty extension
    // and "*" mean no default extension, and promptOverwrite has no effect on an open dialog, as
    // the last row shows.
    const struct {
        bool save;
        FileDialogOptions options;
        const wchar_t* extension; // nullptr: none
        DWORD wanted, unwanted;
    } cases[] = {
        {true,
         {u"Binary files (*.bin)|*.bin|All Files (*.*)|*.*||", u"bin", true},
         L"bin",
         OFN_OVERWRITEPROMPT,
         OFN_FILEMUSTEXIST},
        {true, {u"All Files (*.*)|*.*||", u"", false}, nullptr, 0, OFN_OVERWRITEPROMPT},
        {false,
         {u"All Files (*.*)|*.*||", u"*", false},
         nullptr,
         OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
         OFN_OVERWRITEPROMPT},
        {false, {u"", u"img", true}, L"img", OFN_FILEMUSTEXIST, OFN_OVERWRITEPROMPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.save ? "save " : "open ") +
                     std::string(c.options.filter.begin(), c.options.filter.end()));
        win32::CFileDialogRequest request(owner, c.options, c.save);
        const OPENFILENAMEW& data = request.Data();
        EXPECT_EQ(data.lStructSize, sizeof(OPENFILENAMEW));
        EXPECT_EQ(data.hwndOwner, owner);
        EXPECT_EQ(data.Flags & c.wanted, c.wanted);
        EXPECT_EQ(data.Flags & c.unwanted, 0u);
        if (c.extension)
            EXPECT_STREQ(data.lpstrDefExt, c.extension);
        else
            EXPECT_EQ(data.lpstrDefExt, nullptr);
        // An empty filter must give a null pointer and not a pointer to an empty list.
        if (c.options.filter.empty())
            EXPECT_EQ(data.lpstrFilter, nullptr);
        else
            EXPECT_EQ(std::wstring(data.lpstrFilter, win32::ToWin32Filter(c.options.filter).size()),
                      win32::ToWin32Filter(c.options.filter));
        EXPECT_EQ(data.nFilterIndex, 1u);
        // Long paths: the whole buffer is the dialog's, and it starts empty.
        EXPECT_EQ(data.nMaxFile, 32768u);
        ASSERT_NE(data.lpstrFile, nullptr);
        EXPECT_EQ(data.lpstrFile[0], L'\0');
        // Index 32767 is the last of 32768. The x also stays behind the chosen path, so Chosen()
        // must stop at the first NUL and not take the whole buffer.
        data.lpstrFile[data.nMaxFile - 1] = L'x'; // the last of it is writable
        const std::wstring chosen = L"C:\\d\\\u00E9t\u00E9\\\U0001F600.bin";
        // Writes the path as the common dialog would. The terminator is put in explicitly, because
        // the test has checked no more than the first character for being empty.
        std::copy(chosen.begin(), chosen.end(), data.lpstrFile);
        data.lpstrFile[chosen.size()] = L'\0';
        EXPECT_EQ(request.Chosen(), std::u16string(chosen.begin(), chosen.end()));
    }
}

TEST(Win32FileDialog, ACancelIsNothingAndAFailureIsSaidInABox)
{
    win32_testing::CBoxRecorder boxes;
    win32::CFileDialogRequest request(nullptr, {u"All Files (*.*)|*.*||", u"", false}, false);
    // Not accepted with error code 0 is how the common dialogs report a cancel; with another code
    // the dialog failed. Both give nullopt, so the box is what tells them apart.
    EXPECT_EQ(win32::FileDialogResult(nullptr, false, 0, request), std::nullopt);
    EXPECT_TRUE(boxes.boxes.empty()) << "the operator's cancel is silent";

    EXPECT_EQ(win32::FileDialogResult(nullptr, false, FNERR_INVALIDFILENAME, request),
              std::nullopt);
    ASSERT_EQ(boxes.boxes.size(), 1u) << "a dialog that failed must not look like a cancel";
    EXPECT_EQ(boxes.boxes[0].title, u"Error");
    // FNERR_INVALIDFILENAME is 0x3002, and the box has to show it in hexadecimal.
    EXPECT_NE(boxes.boxes[0].text.find(u"0x3002"), std::u16string::npos);

    const std::wstring chosen = L"C:\\d\\m\u00E9moire.bin";
    std::copy(chosen.begin(), chosen.end(), request.Data().lpstrFile);
    request.Data().lpstrFile[chosen.size()] = L'\0';
    EXPECT_EQ(win32::FileDialogResult(nullptr, true, 0, request),
              std::u16string(chosen.begin(), chosen.end()));
    // Still the one box from the failure: an accepted dialog reports nothing.
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST(Win32WaitCursor, NestedWaitsPutBackTheCursorThatWasThere)
{
    // The system cursors are shared, so loading one again gives the same handle, and comparing
    // handles is enough to tell which cursor is set.
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(arrow);
    {
        CWaitCursor outer;
        EXPECT_EQ(GetCursor(), wait);
        {
            CWaitCursor inner;
            EXPECT_EQ(GetCursor(), wait);
        }
        // The expected order is arrow, wait, wait, wait, arrow. An inner object that put back the
        // arrow at its end would fail here.
        EXPECT_EQ(GetCursor(), wait) << "the outer call is still under way";
    }
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(DialogLayer, EnterAndEscapeInAPageFieldGoToThePageAndTheMainWindowStays)
{
    CHostDialog host;
    CSamplePage& page = host.page;
    bool ran = false;
    // The captures are references to locals, which is sound because DoModal does not return until
    // the run has ended.
    host.body = [&] {
        // Shows after the run that the body was executed; otherwise its checks could pass by not
        // being reached.
        ran = true;
        HWND window = win32::Handle(host);
        ASSERT_TRUE(IsWindowVisible(window));
        HWND field = win32::Item(page, kIdName);
        SetFocus(field);
        ASSERT_EQ(GetFocus(), field);

        // PressKey posts to the window with the focus and then pumps, so the handler has run by
        // the time the counter is read.
        PressKey(VK_RETURN);
        EXPECT_EQ(page.ok, 1);
        PressKey(VK_ESCAPE);
        EXPECT_EQ(page.cancel, 1);
        // The counters only go up, so a sum of 0 means that neither was touched.
        EXPECT_EQ(host.ok + host.cancel, 0) << "the main window is not asked";
        EXPECT_TRUE(IsWindowVisible(window));

        // A push button that had the focus is no default for Enter in a field afterwards.
        SetFocus(win32::Item(page, kIdSend));
        SetFocus(field);
        PressKey(VK_RETURN);
        // Enter must reach OnOK again, as the second count, although Send had the focus a moment
        // before.
        EXPECT_EQ(page.ok, 2);
        EXPECT_EQ(page.sent, 0) << "Enter in a field clicked a button";

        // Escape in a multi-line field: still the page's.
        SetFocus(win32::Item(page, kIdNotes));
        PressKey(VK_ESCAPE);
        EXPECT_EQ(page.cancel, 2);
        EXPECT_EQ(host.cancel, 0);
        EXPECT_TRUE(IsWindowVisible(window));

        // On the main window itself Escape is its own Cancel, which ends the run.
        SetFocus(window);
        // The host's OnOK only counts, so the run goes on. The page's count stays at 2, because a
        // key on the host must not reach the page.
        PressKey(VK_RETURN);
        EXPECT_EQ(host.ok, 1);
        EXPECT_EQ(page.ok, 2);
        // Posted without pumping, so the modal loop takes it after the body has returned, and
        // EndDialog is not called while the body is still running.
        PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
    };
    EXPECT_EQ(host.DoModal(nullptr), kIdCancel);
    EXPECT_TRUE(ran);
    EXPECT_EQ(host.cancel, 1);
    EXPECT_EQ(page.cancel, 2);
    EXPECT_FALSE(IsWindowVisible(win32::Handle(host))) << "hidden when the run ends";
}

TEST_F(DialogLayer, TheCloseBoxEndsTheModalRunAndReEnablesTheOwner)
{
    CHostDialog owner;
    CHostDialog inner;
    bool ran = false;
    owner.body = [&] {
        // Set while the owner's run is under way: the inner loop then runs inside the handling of
        // the owner's WM_APP message.
        inner.body = [&] {
            ran = true;
            EXPECT_FALSE(IsWindowEnabled(win32::Handle(owner))) << "the owner takes no input";
            EXPECT_EQ(GetWindow(win32::Handle(inner), GW_OWNER), win32::Handle(owner));
            // Does what the close box does. Being posted, it is taken by the inner loop after this
            // body returns, and it must end in the inner dialog's OnCancel.
            PostMessageW(win32::Handle(inner), WM_SYSCOMMAND, SC_CLOSE, 0);
        };
        // Blocks until the inner run is over, so the checks after it see the owner as it is left.
        EXPECT_EQ(inner.DoModal(owner), kIdCancel);
        EXPECT_TRUE(IsWindowEnabled(win32::Handle(owner)));
        EXPECT_EQ(owner.cancel, 0) << "only the inner dialog ended";
        // The 7 must come back from DoModal unchanged, which shows that the owner ended by this
        // call and not by its Cancel.
        owner.EndDialog(7);
    };
    EXPECT_EQ(owner.DoModal(nullptr), 7);
    EXPECT_TRUE(ran);
    EXPECT_EQ(inner.cancel, 1);
}
