#include "ui/WaitCursor.h"

#include "ui/win32/Win32Dialog.h"

namespace ui {

namespace {

// Device calls nest (a page action makes several): the outermost wait puts back the cursor that
// was there before it.
int g_depth = 0;
HCURSOR g_before = nullptr;

} // namespace

CWaitCursor::CWaitCursor()
{
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (g_depth++ == 0)
        g_before = previous;
}

CWaitCursor::~CWaitCursor()
{
    if (--g_depth == 0)
        SetCursor(g_before);
}

} // namespace ui
