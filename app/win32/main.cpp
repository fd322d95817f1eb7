// merako-app.exe: the panel on the platform's own dialogs. Its options are
// app::ParseCommandLine's (app/CommandLine.h), with --exit-when-shown (the start-up budget) here
// alone. Pictures are saved as DIR/NN-caption.bmp; the title is printed in UTF-8 (with
// --exit-when-shown, before the milliseconds): which adapter the panel claims, for the tests of
// a library dropped in.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LibraryDeviceLink.h"
#include "app/MERAKOAppApp.h"
#include "app/MainWindow.h"
#include "app/WaitingDeviceLink.h"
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

// The arguments after the program's name, in UTF-8.
std::vector<std::string> Arguments()
{
    std::vector<std::string> arguments;
    int argc = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i)
            arguments.push_back(core::ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
        LocalFree(argv);
    }
    return arguments;
}

// A program of the window subsystem starts without a console: where its output is not
// redirected, what it has to say goes to the console it was started from, if there is one.
void UseParentConsole()
{
    if (GetStdHandle(STD_OUTPUT_HANDLE) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    constexpr app::ShellOptions kShell{.exitWhenShown = true};
    const app::CommandLine line = app::ParseCommandLine(Arguments(), kShell);
    switch (line.action) {
    case app::CommandLine::Action::Run:
        break;
    case app::CommandLine::Action::Help:
        UseParentConsole();
        std::fputs(app::HelpText(kShell).c_str(), stdout);
        return 0;
    case app::CommandLine::Action::Version:
        UseParentConsole();
        std::fputs(app::VersionText().c_str(), stdout);
        return 0;
    case app::CommandLine::Action::Refuse:
        UseParentConsole();
        std::fputs(line.error.c_str(), stderr);
        return app::kExitUsage;
    }
    const bool exitWhenShown = line.exitWhenShown;
    const bool printTitle = line.printTitle;

    // The common file dialogs host shell objects, which want a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // The standard classes, the tab control among them.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // Where the device library is bound by name at start-up (the 32-bit panel), a library or
    // function that is missing is said before any window, naming what is missing.
    if (const std::string unbound = app::CLibraryDeviceLink::Bind(); !unbound.empty()) {
        std::fprintf(stderr, "merako-app: %s\n", unbound.c_str());
        const std::u16string text = core::FromUtf8(unbound);
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()),
                    L"MERAKO device library", MB_OK | MB_ICONERROR);
        if (SUCCEEDED(com))
            CoUninitialize();
        return app::CMERAKOAppApp::kExitNoAdapter;
    }
    app::CLibraryDeviceLink library;
    app::CWaitingDeviceLink link(library);
    app::CMERAKOAppApp program(link);
    program.libraryEntry = app::CLibraryDeviceLink::Entry();
    program.screenshots = line.screenshots;
    if (exitWhenShown || printTitle) {
        program.onMainWindow = [exitWhenShown, printTitle](app::CMERAKOAppDlg& dialog) {
            dialog.onShown = [&dialog, exitWhenShown, printTitle,
                              pictures = std::move(dialog.onShown)] {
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
                } else if (pictures) {
                    pictures();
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
