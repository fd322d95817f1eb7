#pragma once

#include <cstddef>

namespace ui {

class CDialogBase;

// A toolkit's own window as the dialog layer passes it between the pages and the toolkit: a
// QWidget* under Qt, an HWND under Win32. Toolkit-neutral code never looks inside.
struct WindowHandle {
    void* native = nullptr;
    friend bool operator==(WindowHandle, WindowHandle) = default;
};

// Whom a message box or a file chooser belongs to: a dialog of the panel, or no one (the
// application itself, before its main window exists).
class Owner {
public:
    Owner() = default;
    Owner(std::nullptr_t) {}
    Owner(const CDialogBase* dialog) : m_dialog(dialog) {}
    Owner(const CDialogBase& dialog) : m_dialog(&dialog) {}

    const CDialogBase* Dialog() const { return m_dialog; }
    friend bool operator==(Owner, Owner) = default;

private:
    const CDialogBase* m_dialog = nullptr;
};

} // namespace ui
