#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/DataView.h"
#include "ui/Window.h"

namespace ui {

class CDialogBase;

// The control notifications a message map can bind.
enum class Event {
    Clicked,   // a push or radio button was clicked
    SelChange, // the operator chose an item of a drop-down list
};

// A dialog's window as a toolkit makes it: built from the dialog's template, its controls found
// by ID. The dialog base forwards to it; each toolkit implements it once (ui/qt/, ui/win32/).
class IDialogWindow {
public:
    virtual ~IDialogWindow() = default;

    virtual WindowHandle Handle() const = 0;
    // Builds the controls from the template (once) and connects the OK and Cancel buttons.
    virtual void Build() = 0;
    virtual void MakeChild(WindowHandle parent) = 0;
    // Runs the window modally over parent until End is called; returns End's result.
    virtual int RunModal(WindowHandle parent) = 0;
    virtual void End(int result) = 0;

    virtual bool HasControl(int id) const = 0;
    virtual std::u16string Text(int id) const = 0;
    virtual void SetText(int id, std::u16string_view text) = 0;
    virtual bool Checked(int id) const = 0;
    virtual void SetChecked(int id, bool checked) = 0;

    virtual void AddItem(int id, std::u16string_view text, int32_t data) = 0;
    virtual int ItemCount(int id) const = 0;
    virtual int CurrentIndex(int id) const = 0; // -1: none
    virtual void SetCurrentIndex(int id, int index) = 0;
    virtual int32_t ItemData(int id, int index) const = 0;

    virtual void Enable(int id, bool enabled) = 0;
    virtual bool Enabled(int id) const = 0;
    virtual void Show(int id, bool shown) = 0;
    virtual bool Shown(int id) const = 0;
    // What assistive technology announces for a control.
    virtual std::u16string AccessibleName(int id) const = 0;

    virtual IDataView* DataView(int id) = 0;
    // Gives the keyboard focus to a control, as Tab does (kNoId: to the window itself).
    virtual void Focus(int id) = 0;
    virtual void Connect(int id, Event event, std::function<void()> handler) = 0;
};

// The toolkit's window for a dialog.
std::unique_ptr<IDialogWindow> CreateDialogWindow(CDialogBase& dialog);

} // namespace ui
