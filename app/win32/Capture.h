#pragma once

#include <string>
#include <string_view>

#include "ui/win32/Win32Dialog.h"

namespace app {

class CMERAKOAppDlg;

// "NN-caption.bmp": the tab's index in two digits, the caption in lower case with every run
// of other characters than letters and digits one '-', none at the end.
std::wstring ScreenshotName(int index, std::string_view caption);

// Selects each tab in turn, presses the button of the page's screenshot action, and saves the
// window with its page into folder; returns how many pictures were written.
int TakeScreenshots(CMERAKOAppDlg& dialog, const std::wstring& folder);

// The milliseconds since this process was created.
long long MillisecondsSinceStart();

} // namespace app
