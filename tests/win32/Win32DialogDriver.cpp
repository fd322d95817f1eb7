// The dialog driver on Win32: typing replaces the selection of the edit control, a click is the
// button's own BM_CLICK, and a choice is the selection with the drop list's CBN_SELCHANGE, as
// an operator's actions arrive.
#include <gtest/gtest.h>

#include "tests/support/DialogDriver.h"
#include "ui/win32/Win32Dialog.h"

namespace testing_support {

namespace {

// The buffer starts zeroed, so a failed call gives an empty string, which equals no class name
// compared here.
std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

class CWin32DialogDriver final : public IDialogDriver {
public:
    explicit CWin32DialogDriver(ui::CDialogBase& dialog) : m_dialog(dialog) {}

    void SetText(int id, std::u16string_view text) override
    {
        HWND edit = ui::win32::Item(m_dialog, id);
        ASSERT_NE(edit, nullptr) << "no field " << id;
        const std::wstring typed = ui::win32::Wide(text);
        // Selecting from 0 to -1 takes the whole text, so the replacement leaves nothing of the
        // old value; without it the text would go in at the caret.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
    }
    void Click(int id) override
    {
        HWND button = ui::win32::Item(m_dialog, id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        // ASSERT leaves just this method, so a caller that must stop has to check for the failure
        // itself.
        ASSERT_EQ(ClassOf(button), L"Button") << id;
        // A disabled button takes no click from the operator.
        if (IsWindowEnabled(button) && IsWindowVisible(button))
            SendMessageW(button, BM_CLICK, 0, 0);
    }
    void Choose(int id, int index) override
    {
        HWND list = List(id);
        ASSERT_NE(list, nullptr) << "no list " << id;
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand, and after the
        // selection, because a handler may read the current index.
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }

    std::u16string Text(int id) const override { return m_dialog.GetDlgItemText(id); }
    bool Checked(int id) const override { return m_dialog.IsDlgButtonChecked(id); }
    bool Enabled(int id) const override
    {
        EXPECT_TRUE(m_dialog.HasDlgItem(id)) << "no control " << id;
        return m_dialog.IsDlgItemEnabled(id);
    }
    int ItemCount(int id) const override
    {
        HWND list = List(id);
        // EXPECT, because ASSERT cannot return from a method with a result; a null list then
        // counts as 0 items.
        EXPECT_NE(list, nullptr) << "no list " << id;
        return list ? m_dialog.GetComboCount(id) : 0;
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
        // CB_GETLBTEXT also writes a terminator: a text of 4 units needs room for 5, and the
        // resize below cuts it back to 4.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        return ui::win32::FromWide(text);
    }
    int32_t ItemData(int id, int index) const override
    {
        return m_dialog.GetComboItemData(id, index);
    }
    int CurrentIndex(int id) const override { return m_dialog.GetComboCurSel(id); }

private:
    // Gives null both for an absent control and for one of another class, so one null check in the
    // callers covers both.
    HWND List(int id) const
    {
        HWND list = ui::win32::Item(m_dialog, id);
        return list && ClassOf(list) == L"ComboBox" ? list : nullptr;
    }

    // Held by reference, so the dialog has to outlive the driver.
    ui::CDialogBase& m_dialog;
};

} // namespace

std::unique_ptr<IDialogDriver> MakeDialogDriver(ui::CDialogBase& dialog)
{
    return std::make_unique<CWin32DialogDriver>(dialog);
}

} // namespace testing_support
