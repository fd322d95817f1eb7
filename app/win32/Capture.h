#pragma once

#include <string>
#include <string_view>

#include "ui/win32/Win32Dialog.h"

namespace app {

class CMERAKOAppDlg;

// "NN-caption.bmp" (see ScreenshotStem).
std::wstring ScreenshotName(int index, std::string_view caption);

// Selects each tab in turn, presses the button of the page's screenshot action, and saves the
// window with its page into folder. True only when every page's picture was written; each
// one that was not is named on standard error.
bool TakeScreenshots(CMERAKOAppDlg& dialog, const std::wstring& folder);

// The milliseconds since this process was created.
long long MillisecondsSinceStart();

} // namespace app
