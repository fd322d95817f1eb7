// merako-app.exe: the panel on the platform's own dialogs.
//   --screenshots DIR    once the window is shown, saves it with each page to DIR/NN-caption.bmp
//                        and closes
//   --exit-when-shown    prints the milliseconds from process creation to the window shown and
//                        painted, and closes (the start-up budget)
//   --print-title        prints the main window's title, in UTF-8, on a line of its own when the
//                        window is shown (with --exit-when-shown, before the milliseconds): which
//                        adapter the panel claims, for the tests of a library dropped in
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/MERAKOAppApp.h"
#include "app/MainWindow.h"
#include "app/WaitingDeviceLink.h"
#include "core/DeviceLink.h"
#include "core/TypedText.h"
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
    bool printTitle = false;
    int argc = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i) {
            const std::wstring argument = argv[i];
            if (argument == L"--screenshots" && i + 1 < argc)
                screenshots = argv[++i];
            else if (argument == L"--exit-when-shown")
                exitWhenShown = true;
            else if (argument == L"--print-title")
                printTitle = true;
        }
        LocalFree(argv);
    }

    // The common file dialogs host shell objects, which want a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // The standard classes, the tab control among them.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // Where the device library is bound by name at start-up (the 32-bit panel), a library or
    // function that is missing is said before any window, naming what is missing.
    if (const std::string unbound = core::CLibraryDeviceLink::Bind(); !unbound.empty()) {
        std::fprintf(stderr, "merako-app: %s\n", unbound.c_str());
        const std::u16string text = core::FromUtf8(unbound);
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()),
                    L"MERAKO device library", MB_OK | MB_ICONERROR);
        if (SUCCEEDED(com))
            CoUninitialize();
        return app::CMERAKOAppApp::kExitNoAdapter;
    }
    core::CLibraryDeviceLink library;
    app::CWaitingDeviceLink link(library);
    app::CMERAKOAppApp program(link);
    program.libraryEntry = core::CLibraryDeviceLink::Entry();
    program.screenshots = screenshots;
    if (exitWhenShown || printTitle) {
        program.onMainWindow = [exitWhenShown, printTitle](app::CMERAKOAppDlg& dialog) {
            dialog.onShown = [&dialog, exitWhenShown, printTitle] {
                const long long shown = MillisecondsSinceStart();
                if (printTitle) {
                    wchar_t title[256] = {};
                    GetWindowTextW(ui::win32::Handle(dialog), title, 256);
                    const std::u16string text(reinterpret_cast<const char16_t*>(title));
                    std::printf("%s\n", core::ToUtf8(text).c_str());
                }
                if (exitWhenShown) {
                    std::printf("%lld\n", shown);
                    std::fflush(stdout);
                    dialog.EndDialog(0);
                }
                std::fflush(stdout);
            };
        };
    }
    const int status = program.InitInstance();
    if (SUCCEEDED(com))
        CoUninitialize();
    return status;
}
