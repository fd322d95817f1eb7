// Our dialog templates, built in memory and handed to the platform's dialog manager: the
// controls it creates carry their kind's class, their text and their place in dialog units of
// the dialog font, in template (tab) order.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

#include <commctrl.h>

#include "ui/win32/TemplateBuilder.h"

using namespace ui;
using namespace ui::style;
using ui::win32::CTemplateBuilder;
using ui::win32::Role;

namespace {

// The IDs start at 1001, so 1000 belongs to no control; a test below relies on that.
constexpr int kIdCommand = 1001, kIdSend = 1002, kIdLevel = 1003, kIdFirst = 1004, kIdSecond = 1005,
              kIdView = 1006, kIdTab = 1007;

// The order of the rows is the tab order under test. kIdSecond has neither kGroup nor kTabStop,
// which puts it in the radio group that kIdFirst opens. kIdView is an Edit here, but ViewClass
// gives it another window class.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "Command interface", 7, 7, 170, 169, 0},
    {kNoId, Kind::Label, "Input command:", 14, 19, 102, 8, 0},
    {kIdCommand, Kind::Edit, "typed", 14, 30, 154, 14, kBorder | kAutoHScroll | kTabStop},
    {kIdSend, Kind::PushButton, "Send command", 14, 148, 154, 14, kTabStop},
    {kIdLevel, Kind::DropList, "", 190, 20, 60, 12, kTabStop | kVScroll},
    {kIdFirst, Kind::RadioButton, "Bus 1", 190, 40, 40, 10, kTabStop | kGroup},
    {kIdSecond, Kind::RadioButton, "Bus 2", 190, 52, 40, 10, 0},
    {kIdView, Kind::Edit, "", 14, 60, 154, 80, kBorder | kMultiLine | kTabStop},
    {kIdTab, Kind::Custom, "", 260, 7, 90, 60, kTabStop},
};
constexpr DialogTemplate kDialog = {131, "Sample", 358, 183, kControls};

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// Asked for a control's class by ID while the template is built; nullptr leaves the control with
// the class of its kind.
const wchar_t* ViewClass(int id)
{
    return id == kIdView ? L"MerakoTestView" : nullptr;
}

// FALSE leaves every message to the dialog manager's default handling, which is all these tests
// need.
INT_PTR CALLBACK Ignore(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

class TemplateBuilder : public ::testing::Test {
protected:
    // Every class named in the template must be registered before the dialog is created: one
    // unknown class makes the creation fail as a whole.
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSW view{};
        // The default procedure is enough, as it keeps the window's text and no test draws the
        // view.
        view.lpfnWndProc = DefWindowProcW;
        view.hInstance = GetModuleHandleW(nullptr);
        view.lpszClassName = L"MerakoTestView";
        RegisterClassW(&view);
    }

    void TearDown() override
    {
        // Null when creation failed, or when the test has destroyed the dialog itself.
        if (m_dialog)
            DestroyWindow(m_dialog);
    }

    // Keeps the handle for TearDown, so a test calls this once; a second call would lose the first
    // dialog. The result is null when creation fails.
    HWND Create(Role role, HWND parent = nullptr)
    {
        // The template is read during the call below and not afterwards, so it may go when this
        // function returns.
        const CTemplateBuilder built(kDialog, role, &ViewClass);
        m_dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                              static_cast<LPCDLGTEMPLATEW>(built.Data()), parent,
                                              &Ignore, 0);
        return m_dialog;
    }

    HWND m_dialog = nullptr;
};

} // namespace

TEST_F(TemplateBuilder, EveryControlHasItsClassTextAndPlaceInDialogUnits)
{
    HWND dialog = Create(Role::Popup);
    ASSERT_NE(dialog, nullptr) << GetLastError();
    EXPECT_EQ(TextOf(dialog), L"Sample");

    // The group box and the label are missing because they share kNoId and cannot be looked up by
    // ID.
    const struct {
        int id;
        const wchar_t* className;
        const wchar_t* text;
    } expected[] = {
        {kIdCommand, L"Edit", L"typed"},  {kIdSend, L"Button", L"Send command"},
        {kIdLevel, L"ComboBox", L""},     {kIdFirst, L"Button", L"Bus 1"},
        {kIdSecond, L"Button", L"Bus 2"}, {kIdView, L"MerakoTestView", L""},
        {kIdTab, WC_TABCONTROLW, L""},
    };
    for (const auto& e : expected) {
        HWND control = GetDlgItem(dialog, e.id);
        ASSERT_NE(control, nullptr) << e.id;
        EXPECT_EQ(ClassOf(control), e.className) << e.id;
        EXPECT_EQ(TextOf(control), e.text) << e.id;
    }
    // Places are the template's dialog units, converted by the dialog's own font.
    for (const ControlTemplate& c : kControls) {
        // A drop list sets the height of its closed field from the font, so the template's height
        // does not hold for it.
        if (c.id == kNoId || c.kind == Kind::DropList)
            continue;
        // The template gives sizes but a RECT holds edges: the Send button, at x 14 and 154 wide,
        // ends at 168.
        RECT want{c.x, c.y, c.x + c.w, c.y + c.h};
        MapDialogRect(dialog, &want);
        RECT got{};
        HWND control = GetDlgItem(dialog, c.id);
        GetWindowRect(control, &got);
        // From screen coordinates to the dialog's client area, where the template's places are
        // measured; the 2 counts the corners.
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_EQ(got.left, want.left) << c.id;
        EXPECT_EQ(got.top, want.top) << c.id;
        EXPECT_EQ(got.right - got.left, want.right - want.left) << c.id;
        EXPECT_EQ(got.bottom - got.top, want.bottom - want.top) << c.id;
    }
    // The group label stays a label, not a control with an ID.
    EXPECT_EQ(GetDlgItem(dialog, kIdCommand - 1), nullptr);
}

TEST_F(TemplateBuilder, StylesFollowTheTemplate)
{
    HWND dialog = Create(Role::Popup);
    ASSERT_NE(dialog, nullptr);
    const auto styleOf = [&](int id) { return GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE); };
    EXPECT_TRUE(styleOf(kIdCommand) & ES_AUTOHSCROLL);
    EXPECT_FALSE(styleOf(kIdCommand) & ES_MULTILINE);
    // The low two bits hold a number, not flags: CBS_DROPDOWNLIST is 3, and a plain test with &
    // would also accept 1 or 2.
    EXPECT_EQ(styleOf(kIdLevel) & 3, CBS_DROPDOWNLIST);
    // The button type is likewise a number, in the low four bits.
    EXPECT_EQ(styleOf(kIdFirst) & 0xF, BS_AUTORADIOBUTTON);
    EXPECT_TRUE(styleOf(kIdFirst) & WS_GROUP);
    EXPECT_FALSE(styleOf(kIdSecond) & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_STYLE) & WS_SYSMENU);
}

TEST_F(TemplateBuilder, TabGoesThroughTheTabStopsInTemplateOrder)
{
    HWND dialog = Create(Role::Popup);
    ASSERT_NE(dialog, nullptr);
    // The radio group is one stop; the second radio is reached by the arrow keys, not by Tab.
    const int order[] = {kIdCommand, kIdSend, kIdLevel, kIdFirst, kIdView, kIdTab, kIdCommand};
    HWND at = GetDlgItem(dialog, order[0]);
    // The list ends with the control it began with, so the last step also checks that Tab goes
    // round from the last stop to the first.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        // FALSE asks for the next stop, TRUE would ask for the previous one.
        at = GetNextDlgTabItem(dialog, at, FALSE);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(GetDlgCtrlID(at), order[i]) << "stop " << i;
    }
}

TEST_F(TemplateBuilder, TheDialogFontIsTheTemplates)
{
    HWND dialog = Create(Role::Popup);
    ASSERT_NE(dialog, nullptr);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    // Null would mean the system font, that is, a template whose font was not applied.
    ASSERT_NE(font, nullptr);
    LOGFONTW face{};
    ASSERT_NE(GetObjectW(font, sizeof face, &face), 0);
    // The font keeps the face name that was asked for, even where Windows draws it with another
    // font.
    EXPECT_STREQ(face.lfFaceName, L"MS Shell Dlg") << "the dialog font, ui::kDialogFontFace";
    // The same handle, not just an equal font: the dialog manager gives its one font to every
    // control.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog, kIdSend), WM_GETFONT, 0, 0)),
              font)
        << "controls take the dialog's font";
}

TEST_F(TemplateBuilder, APageIsAChildOfItsParent)
{
    // Any window can be the parent; this one is never shown.
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    HWND page = Create(Role::Child, parent);
    ASSERT_NE(page, nullptr);
    // Checked besides GetParent, which would also return the owner of a popup.
    EXPECT_TRUE(GetWindowLongW(page, GWL_STYLE) & WS_CHILD);
    // WS_CAPTION is made of two bits, border and dialog frame; a result of zero shows that neither
    // is set.
    EXPECT_FALSE(GetWindowLongW(page, GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(GetParent(page), parent);
    // The page goes before its parent, and the member is cleared so that TearDown does not destroy
    // a dead handle.
    DestroyWindow(page);
    m_dialog = nullptr;
    DestroyWindow(parent);
}
