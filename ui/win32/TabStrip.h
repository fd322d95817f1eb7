#pragma once

#include "ui/TabStrip.h"
#include "ui/win32/Win32Dialog.h"

namespace ui::win32 {

// The tab strip on Win32: the template's SysTabControl32, whose display area holds the children
// as child dialogs. It takes the dialog's keys (SetKeyHook); the dialog's message hook passes it
// the dialog's messages (OnMessage), for the strip's notifications.
class CTabStrip final : public ITabStrip {
public:
    CTabStrip(CDialogBase& dialog, int id, TabStripEvents events);
    ~CTabStrip() override;
    CTabStrip(const CTabStrip&) = delete;
    CTabStrip& operator=(const CTabStrip&) = delete;

    // Once the window is built.
    void Init();
    // True when the message was the strip's, with result what it answers.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    void InsertItem(int index, std::u16string_view caption) override;
    WindowHandle Area() const override { return WindowHandle{m_tabs}; }
    void PlaceChildren(std::span<CDialogBase* const> children, int current) override;
    void ShowChild(CDialogBase& child, bool shown) override;
    void SetCurSel(int index) override;

    HWND Handle() const { return m_tabs; }
    // Where the children lie: the display area under the tabs, in the strip's client pixels.
    RECT DisplayArea() const;
    // Ctrl+Tab and its kin in a key message (TabStripEvents::keyStep); true when it was one.
    bool OnKey(const MSG& msg);

private:
    void Report(int index);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);

    CDialogBase& m_dialog;
    int m_id;
    TabStripEvents m_events;
    HWND m_tabs = nullptr;
};

} // namespace ui::win32
