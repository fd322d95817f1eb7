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

    auto mainWindow = std::make_unique<CMERAKOAppDlg>(m_link, DescribeDevice(device));
    if (onMainWindow)
        onMainWindow(*mainWindow);
    const int result = mainWindow->DoModal(nullptr);

    // The adapter is closed after the window has closed, before the pages are destroyed.
    m_link.CloseDevice();
    mainWindow.reset();
    return result == ui::CDialogBase::kNoWindow ? kExitNoWindow : kExitNormal;
}

} // namespace app
