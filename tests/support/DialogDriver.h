#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Dialog.h"

namespace testing_support {

// Drives a dialog of the panel by control ID, as an operator does: typing, clicking, choosing
// list items; and reads what the operator sees. Page tests go through it, so the same tables run
// on any toolkit that implements it (MakeDialogDriver). Failures to find a control are test
// failures, not crashes.
class IDialogDriver {
public:
    virtual ~IDialogDriver() = default;

    // Replaces a field's text as the operator would (select all, type).
    virtual void SetText(int id, std::u16string_view text) = 0;
    virtual void Click(int id) = 0;
    // Chooses a list item, which notifies the dialog as the operator's choice does.
    virtual void Choose(int id, int index) = 0;

    virtual std::u16string Text(int id) const = 0;
    virtual bool Checked(int id) const = 0;
    virtual bool Enabled(int id) const = 0;
    virtual int ItemCount(int id) const = 0;
    virtual std::u16string ItemText(int id, int index) const = 0;
    virtual int32_t ItemData(int id, int index) const = 0;
    virtual int CurrentIndex(int id) const = 0;
};

// The driver of the toolkit the tests are built with.
std::unique_ptr<IDialogDriver> MakeDialogDriver(ui::CDialogBase& dialog);

} // namespace testing_support
