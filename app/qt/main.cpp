#include <QApplication>

#include "app/MERAKOAppApp.h"
#include "app/WaitingDeviceLink.h"
#include "app/qt/AppIcon.h"
#include "core/DeviceLink.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MERAKO_App"));
    QApplication::setOrganizationName(QStringLiteral("MERAKO application"));
    QApplication::setWindowIcon(app::AppIcon());

    core::CLibraryDeviceLink library;
    app::CWaitingDeviceLink link(library);
    app::CMERAKOAppApp merakoApp(link);
    merakoApp.libraryEntry = core::CLibraryDeviceLink::Entry();
    return merakoApp.InitInstance();
}
