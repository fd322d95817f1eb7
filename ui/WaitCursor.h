#pragma once

namespace ui {

// Shows the wait cursor for as long as it lives: every device call blocks the panel.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace ui
