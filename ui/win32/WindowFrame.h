#pragma once

#include <functional>

#include "ui/win32/Win32Dialog.h"

namespace ui::win32 {

// The frame of a main window on Win32: a button on the task bar although it is a dialog, kept
// above other windows, the icons of an icon resource (drawn in the client area when minimised),
// and a notice once the window has been shown and painted. The dialog's message hook passes it
// the dialog's messages (OnMessage).
class CWindowFrame final {
public:
    CWindowFrame(CDialogBase& dialog, int iconResource, std::function<void()> shown);
    ~CWindowFrame();
    CWindowFrame(const CWindowFrame&) = delete;
    CWindowFrame& operator=(const CWindowFrame&) = delete;

    // Once the window is built.
    void Init();
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    HICON Icon() const { return m_icon; }

private:
    void PaintMinimised();

    CDialogBase& m_dialog;
    std::function<void()> m_shown;
    HICON m_icon = nullptr;
    HICON m_smallIcon = nullptr;
    bool m_painted = false;
};

} // namespace ui::win32
