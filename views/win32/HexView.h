#pragma once

#include <windows.h>

#include "ui/DataView.h"

namespace views::win32 {

// Registers the data view's window class once; returns its name, for dialog templates and
// CreateWindowExW.
const wchar_t* RegisterHexView();

// The view of a window of that class, else nullptr.
ui::IDataView* HexViewOf(HWND window);

} // namespace views::win32
