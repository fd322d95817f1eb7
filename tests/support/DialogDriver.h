#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Recorders.h"
#include "ui/Dialog.h"

namespace testing_support {

// The keys a page must take calmly in any field: Enter (the main keyboard's and the keypad's)
// and Escape.
enum class Key { Enter, KeypadEnter, Escape };

// Drives a dialog of the panel by control ID, as an operator does: typing, clicking, choosing
// list items, pressing keys in a field; and reads what the operator sees: fields, lists, the
// data views and the boxes shown. Page tests go through it only, so the same tables run on any
// toolkit that implements it (MakeDialogDriver). Failures to find a control are test failures,
// not crashes.
class IDialogDriver {
public:
    virtual ~IDialogDriver() = default;

    // Replaces a field's text as the operator would (select all, type).
    virtual void SetText(int id, std::u16string_view text) = 0;
    virtual void Click(int id) = 0;
    // Chooses a list item, which notifies the dialog as the operator's choice does.
    virtual void Choose(int id, int index) = 0;
    // Gives the control the focus and presses the key there, as the keyboard delivers it;
    // ui::kNoId presses it in the dialog itself (a page without fields).
    virtual void PressKey(int id, Key key) = 0;
    // Replaces everything a data view shows with text, as the operator does by selecting all
    // and typing over it.
    virtual void TypeOver(int id, std::u16string_view text) = 0;

    virtual std::u16string Text(int id) const = 0;
    virtual bool Checked(int id) const = 0;
    virtual bool Enabled(int id) const = 0;
    virtual int ItemCount(int id) const = 0;
    virtual std::u16string ItemText(int id, int index) const = 0;
    virtual int32_t ItemData(int id, int index) const = 0;
    virtual int CurrentIndex(int id) const = 0;
    // Whether the dialog's window is on screen (Escape in a page must not close it).
    virtual bool Visible() const = 0;

    // The text a data view shows, as the operator would copy it; empty, with a test failure,
    // for a control that is no data view.
    std::u16string ViewText(int id) const;
    // The message boxes shown so far, oldest first.
    const std::vector<CMessageRecorder::Message>& Boxes() const { return m_boxes.messages; }

protected:
    IDialogDriver(ui::CDialogBase& dialog, const CMessageRecorder& boxes)
        : m_dialog(dialog), m_boxes(boxes)
    {
    }
    ui::CDialogBase& m_dialog;

private:
    const CMessageRecorder& m_boxes;
};

// The driver of the toolkit the tests are built with, for a dialog whose message boxes the
// recorder boxes takes.
std::unique_ptr<IDialogDriver> MakeDialogDriver(ui::CDialogBase& dialog,
                                                const CMessageRecorder& boxes);

// The window a page lives in during a test: a top-level window of the size the main window's
// tab control gives every page, the page filling it.
class IPageHost {
public:
    virtual ~IPageHost() = default;
    // The parent to create the page in.
    virtual ui::WindowHandle Handle() const = 0;
    // Lays the created page over the whole host and shows both.
    virtual void Show(ui::CDialogBase& page) = 0;
};

// The page area of the main window's tab control, in dialog units: the control less its tab
// strip and its borders.
constexpr int kPageAreaWidth = 517;
constexpr int kPageAreaHeight = 217;

// The host of the toolkit the tests are built with.
std::unique_ptr<IPageHost> MakePageHost();

// Puts the toolkit's own default locale on German number formats (true) or back on C (false),
// for tests that check the pages' numbers whatever the operator's locale.
void UseCommaDecimalToolkitLocale(bool commaDecimal);

} // namespace testing_support
