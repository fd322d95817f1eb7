// The dialog driver on Win32: typing replaces the selection of the edit control, a click is the
// button's own BM_CLICK, a choice is the selection with the drop list's CBN_SELCHANGE, and a key
// is posted to the control that has the focus and goes through the modal loop's dispatch, as an
// operator's actions arrive.
#include <clocale>
#include <gtest/gtest.h>

#include "tests/support/DialogDriver.h"
#include "ui/win32/Win32Dialog.h"

namespace testing_support {

namespace {

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

class CWin32DialogDriver final : public IDialogDriver {
public:
    CWin32DialogDriver(ui::CDialogBase& dialog, const CMessageRecorder& boxes)
        : IDialogDriver(dialog, boxes)
    {
    }

    void SetText(int id, std::u16string_view text) override
    {
        HWND edit = ui::win32::Item(m_dialog, id);
        ASSERT_NE(edit, nullptr) << "no field " << id;
        const std::wstring typed = ui::win32::Wide(text);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
    }
    void Click(int id) override
    {
        HWND button = ui::win32::Item(m_dialog, id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        ASSERT_EQ(ClassOf(button), L"Button") << id;
        // A disabled button takes no click from the operator.
        if (IsWindowEnabled(button) && IsWindowVisible(button))
            SendMessageW(button, BM_CLICK, 0, 0);
    }
    void Choose(int id, int index) override
    {
        HWND list = List(id);
        ASSERT_NE(list, nullptr) << "no list " << id;
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    void PressKey(int id, Key key) override
    {
        HWND target = id == ui::kNoId ? ui::win32::Handle(m_dialog) : ui::win32::Item(m_dialog, id);
        ASSERT_NE(target, nullptr) << "no control " << id;
        SetFocus(target);
        // The keyboard sends to whatever holds the focus: a drop list's edit part, for one.
        HWND focus = GetFocus() ? GetFocus() : target;
        const WPARAM virtualKey = key == Key::Escape ? VK_ESCAPE : VK_RETURN;
        const UINT scanCode = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
        // The keypad's Enter is the main one's key code with the extended-key bit.
        const LPARAM extended = key == Key::KeypadEnter ? (1 << 24) : 0;
        const LPARAM down = 1 | static_cast<LPARAM>(scanCode) << 16 | extended;
        const LPARAM up = down | static_cast<LPARAM>(0xC0000000u);
        PostMessageW(focus, WM_KEYDOWN, virtualKey, down);
        PostMessageW(focus, WM_KEYUP, virtualKey, up);
        ui::win32::PumpPendingMessages();
    }
    void TypeOver(int id, std::u16string_view text) override
    {
        HWND view = ui::win32::Item(m_dialog, id);
        ASSERT_NE(view, nullptr) << "no data view " << id;
        ASSERT_NE(m_dialog.DataView(id), nullptr) << "no data view " << id;
        SetFocus(view);
        SendMessageW(view, EM_SETSEL, 0, -1);
        for (const char16_t c : text)
            SendMessageW(view, WM_CHAR, static_cast<WPARAM>(c), 1);
    }

    std::u16string Text(int id) const override { return m_dialog.Window().Text(id); }
    bool Checked(int id) const override { return m_dialog.Window().Checked(id); }
    bool Enabled(int id) const override
    {
        EXPECT_TRUE(m_dialog.Window().HasControl(id)) << "no control " << id;
        return m_dialog.Window().Enabled(id);
    }
    int ItemCount(int id) const override
    {
        HWND list = List(id);
        EXPECT_NE(list, nullptr) << "no list " << id;
        return list ? m_dialog.Window().ItemCount(id) : 0;
    }
    std::u16string ItemText(int id, int index) const override
    {
        HWND list = List(id);
        EXPECT_NE(list, nullptr) << "no list " << id;
        if (!list)
            return {};
        const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length == CB_ERR)
            return {};
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        return ui::win32::FromWide(text);
    }
    int32_t ItemData(int id, int index) const override
    {
        return m_dialog.Window().ItemData(id, index);
    }
    int CurrentIndex(int id) const override { return m_dialog.Window().CurrentIndex(id); }
    bool Visible() const override
    {
        HWND window = ui::win32::Handle(m_dialog);
        return window && IsWindowVisible(window);
    }

private:
    HWND List(int id) const
    {
        HWND list = ui::win32::Item(m_dialog, id);
        return list && ClassOf(list) == L"ComboBox" ? list : nullptr;
    }
};

// A top-level window the size of the main window's page area, the page filling it.
class CWin32PageHost final : public IPageHost {
public:
    CWin32PageHost()
    {
        static const ATOM registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            windowClass.lpszClassName = L"MerakoPageTestHost";
            return RegisterClassExW(&windowClass);
        }();
        EXPECT_NE(registered, 0);
        m_window =
            CreateWindowExW(0, L"MerakoPageTestHost", L"Page", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                            800, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(m_window, nullptr);
    }
    ~CWin32PageHost() override
    {
        if (m_window)
            DestroyWindow(m_window);
    }
    ui::WindowHandle Handle() const override { return {m_window}; }
    void Show(ui::CDialogBase& page) override
    {
        HWND window = ui::win32::Handle(page);
        ASSERT_NE(window, nullptr);
        // The page area in the page's own dialog units, as the tab control gives it.
        RECT area{0, 0, kPageAreaWidth, kPageAreaHeight};
        MapDialogRect(window, &area);
        SetWindowPos(m_window, nullptr, 0, 0, area.right, area.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(window, nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER);
        ShowWindow(window, SW_SHOW);
        ShowWindow(m_window, SW_SHOW);
        UpdateWindow(m_window);
        ui::win32::PumpPendingMessages();
    }

private:
    HWND m_window = nullptr;
};

} // namespace

std::unique_ptr<IDialogDriver> MakeDialogDriver(ui::CDialogBase& dialog,
                                                const CMessageRecorder& boxes)
{
    return std::make_unique<CWin32DialogDriver>(dialog, boxes);
}

std::unique_ptr<IPageHost> MakePageHost()
{
    return std::make_unique<CWin32PageHost>();
}

void UseCommaDecimalToolkitLocale(bool commaDecimal)
{
    // What a program on Windows reads numbers with: the thread's locale and the C runtime's.
    SetThreadLocale(commaDecimal ? MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT)
                                 : LOCALE_SYSTEM_DEFAULT);
    // A locale the system does not have would leave the test on C, proving nothing.
    ASSERT_NE(std::setlocale(LC_ALL, commaDecimal ? "German_Germany" : "C"), nullptr);
}

} // namespace testing_support
