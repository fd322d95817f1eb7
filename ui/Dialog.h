#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "ui/DataView.h"
#include "ui/DialogTemplate.h"
#include "ui/DialogWindow.h"
#include "ui/Window.h"

namespace ui {

// One row of a class's static message map: (control ID, event, handler).
template <class T> struct MessageEntry {
    int id;
    Event event;
    void (T::*handler)();
};

// The dialog base of every window of the panel: builds its window from a dialog template through
// the toolkit, finds controls by ID, connects the class's message map, and routes Enter to OnOK
// and Escape (and the close box) to OnCancel. It owns its toolkit window; it knows no toolkit.
class CDialogBase {
public:
    explicit CDialogBase(const DialogTemplate& dialogTemplate);
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    const DialogTemplate& Template() const { return m_template; }
    // The controls' text, checks, lists, state and focus: the toolkit's window, asked directly.
    IDialogWindow& Window() const { return *m_window; }

    // Creates the window as a modeless child of parent (a page); runs OnInitDialog.
    bool Create(WindowHandle parent);
    // What DoModal returns when the toolkit could not make the window: no dialog ran.
    static constexpr int kNoWindow = -1;

    // Creates the window as a modal dialog over owner, runs OnInitDialog, and returns the
    // result given to EndDialog when the operator closes it (kNoWindow: none was shown).
    int DoModal(Owner owner);
    void EndDialog(int result);

    // The data view a template control was declared as (UseDataView); nullptr for any other.
    IDataView* DataView(int id) const { return m_window->DataView(id); }
    // The controls declared as data views, by ID.
    const std::set<int>& DataViewIds() const { return m_dataViews; }

    // Gives the keyboard focus to the first tab-stop control that is enabled and shown, as a
    // dialog does when it is activated; to the window itself when there is none.
    void FocusFirstControl();

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Runs a handler; a failure that escapes it is shown in the generic error box.
    void RunHandler(const std::function<void()>& handler);
    // Derived classes connect their static message map here (called once, after the build).
    virtual void ConnectMessageMap() {}

protected:
    // Makes the template control id a data view: the control the application registered for
    // kDataViewClass with the toolkit's layer.
    void UseDataView(int id) { m_dataViews.insert(id); }

    template <class T> void ConnectMap(T* self, std::span<const MessageEntry<T>> map)
    {
        for (const MessageEntry<T>& entry : map) {
            auto handler = entry.handler;
            ConnectHandler(entry.id, entry.event, [self, handler] { (self->*handler)(); });
        }
    }
    void ConnectHandler(int id, Event event, std::function<void()> handler);

private:
    const DialogTemplate& m_template;
    std::set<int> m_dataViews;
    std::unique_ptr<IDialogWindow> m_window;
};

} // namespace ui
