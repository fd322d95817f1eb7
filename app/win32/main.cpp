// merako-app.exe: the panel on the platform's own dialogs.
//   --screenshots DIR    once the window is shown, saves it with each page to DIR/NN-caption.bmp
//                        and closes
//   --exit-when-shown    prints the milliseconds from process creation to the window shown and
//                        painted, and closes (the start-up budget)
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/MERAKOAppApp.h"
#include "app/MainWindow.h"
#include "app/WaitingDeviceLink.h"
#include "core/DeviceLink.h"
#include "ui/win32/Win32Dialog.h"

#include <objbase.h>
#include <shellapi.h>

namespace {

// The milliseconds since this process was created.
long long MillisecondsSinceStart()
{
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return (ticks(now) - ticks(created)) / 10000; // 100 ns ticks
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::filesystem::path screenshots;
    bool exitWhenShown = false;
    int argc = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i) {
            const std::wstring argument = argv[i];
            if (argument == L"--screenshots" && i + 1 < argc)
                screenshots = argv[++i];
            else if (argument == L"--exit-when-shown")
                exitWhenShown = true;
        }
        LocalFree(argv);
    }

    // The common file dialogs host shell objects, which want a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // The standard classes, the tab control among them.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    core::CLibraryDeviceLink library;
    app::CWaitingDeviceLink link(library);
    app::CMERAKOAppApp program(link);
    program.screenshots = screenshots;
    if (exitWhenShown) {
        program.onMainWindow = [](app::CMERAKOAppDlg& dialog) {
            dialog.onShown = [&dialog] {
                std::printf("%lld\n", MillisecondsSinceStart());
                std::fflush(stdout);
                dialog.EndDialog(0);
            };
        };
    }
    const int status = program.InitInstance();
    if (SUCCEEDED(com))
        CoUninitialize();
    return status;
}
