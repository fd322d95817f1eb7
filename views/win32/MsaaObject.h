#pragma once

#include <windows.h>

#include <oleacc.h>

namespace views::win32 {

class CHexViewWindow;

// The view's MSAA object over the system's standard one for its window (whose reference it
// takes), with one reference for the caller.
IAccessible* NewMsaaObject(CHexViewWindow* view, IAccessible* standard);
// After this the object (one NewMsaaObject made) answers that it is no longer connected: the
// view is gone.
void DisconnectMsaaObject(IAccessible* object);

} // namespace views::win32
