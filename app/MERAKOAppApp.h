#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/DeviceLink.h"

namespace app {

class CMERAKOAppDlg;

// The application object: opens the adapter, runs the main window modally, closes the adapter.
class CMERAKOAppApp {
public:
    static constexpr int kExitNormal = 0;
    static constexpr int kExitNoAdapter = 1;
    // The toolkit could not make the main window: the panel never ran.
    static constexpr int kExitNoWindow = 2;
    // Pictures were asked for and not every page's was written (the exit status a picture
    // program has always given for it, which a missing adapter shares).
    static constexpr int kExitNotPictured = 1;

    explicit CMERAKOAppApp(core::IDeviceLink& link);

    // The whole life of the program; its result is the process exit status.
    int InitInstance();

    // Called with the main window just before its modal run starts (tests, measurements).
    std::function<void(CMERAKOAppDlg&)> onMainWindow;
    // Where to picture every page once the main window is shown, which then closes; empty: the
    // panel runs for its operator.
    std::filesystem::path screenshots;
    // The MERAKO_DEVICE value that the library opens, read at construction: the main window
    // and the About box say which kind of adapter it names.
    std::string device;
    // An address inside the device library that answers (app::CLibraryDeviceLink::Entry()):
    // the title and the About box go by the library actually loaded. Null: by device alone.
    const void* libraryEntry = nullptr;

private:
    core::IDeviceLink& m_link;
};

} // namespace app
