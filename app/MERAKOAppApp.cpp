#include "app/MERAKOAppApp.h"

#include <cstdlib>
#include <memory>

#include "app/Controls.h"
#include "app/MainWindow.h"
#include "ui/MessageBox.h"

namespace app {

CMERAKOAppApp::CMERAKOAppApp(core::IDeviceLink& link) : m_link(link)
{
    const char* value = std::getenv("MERAKO_DEVICE");
    device = value ? value : "";
    RegisterControls();
}

int CMERAKOAppApp::InitInstance()
{
    if (m_link.OpenDevice() == 0) {
        ui::MessageBox(nullptr, u"MERAKO device not found", u"Error", ui::Icon::Warning);
        return kExitNoAdapter;
    }

    auto mainWindow =
        std::make_unique<CMERAKOAppDlg>(m_link, DescribeLibrary(device, libraryEntry));
    bool pictured = true;
    if (!screenshots.empty()) {
        std::error_code ignored; // a folder that cannot be made fails at its first picture
        std::filesystem::create_directories(screenshots, ignored);
        mainWindow->onShown = [this, &pictured, window = mainWindow.get()] {
            pictured = window->TakeScreenshots(screenshots);
            window->EndDialog(0);
        };
    }
    if (onMainWindow)
        onMainWindow(*mainWindow);
    const int result = mainWindow->DoModal(nullptr);

    // The adapter is closed after the window has closed, before the pages are destroyed.
    m_link.CloseDevice();
    mainWindow.reset();
    if (result == ui::CDialogBase::kNoWindow)
        return kExitNoWindow;
    return pictured ? kExitNormal : kExitNotPictured;
}

} // namespace app
