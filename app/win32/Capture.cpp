/*
 * Saves a bitmap of the main window for each page, and measures the age of the process. For each
 * entry of the page table, TakeScreenshots selects the tab, clicks the buttons listed for that
 * page, repaints, handles pending messages and saves. A failed save is reported and makes the
 * result false, but the remaining pages are still tried.
 */
#include "app/win32/Capture.h"

#include <cstdio>

#include "app/ScreenshotActions.h"
#include "app/win32/MERAKOAppDlg.h"

namespace app {

std::wstring ScreenshotName(int index, std::string_view caption)
{
    const std::string stem = ScreenshotStem(index, caption);
    return std::wstring(stem.begin(), stem.end()) + L".bmp";
}

bool TakeScreenshots(CMERAKOAppDlg& dialog, const std::wstring& folder)
{
    // The result is not checked: the folder may exist already, and one that cannot be made shows
    // up as failed saves.
    CreateDirectoryW(folder.c_str(), nullptr);
    HWND window = ui::win32::Handle(dialog);
    bool all = true;
    int index = 0;
    for (const CPageEntry& page : PageTable()) {
        dialog.TabCtrl().Select(index);
        for (const ScreenshotAction& action : ScreenshotActions())
            if (action.page == index)
                if (HWND button = ui::win32::Item(*dialog.TabCtrl().Page(index), action.button))
                    SendMessageW(button, BM_CLICK, 0, 0);
        // RDW_UPDATENOW paints before the call returns, so the picture shows the page just
        // selected.
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ui::win32::PumpPendingMessages();
        const std::wstring path = folder + L"\\" + ScreenshotName(index, page.caption);
        if (ui::win32::SaveWindowBitmap(window, path)) {
            std::wprintf(L"%ls\n", path.c_str());
        } else {
            std::fwprintf(stderr, L"merako-app: cannot write %ls\n", path.c_str());
            all = false;
        }
        ++index;
    }
    std::fflush(stdout);
    return all;
}

long long MillisecondsSinceStart()
{
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // 10,000 ticks make a millisecond: 25,000,000 ticks give 2500.
    return (ticks(now) - ticks(created)) / 10000; // 100 ns ticks
}

} // namespace app
