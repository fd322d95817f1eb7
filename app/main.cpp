/*
 * Stacks the waiting link on the library link, runs the application object over it and returns its
 * result as the exit status. The wrapped link is declared first, so it is destroyed last.
 */
#include <QApplication>

#include "app/MERAKOAppApp.h"
#include "device/DeviceLink.h"
#include "res/Templates.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MERAKO_App"));
    QApplication::setOrganizationName(QStringLiteral("MERAKO application"));
    QApplication::setWindowIcon(res::AppIcon());

    device::CLibraryDeviceLink library;
    device::CWaitingDeviceLink link(library);
    app::CMERAKOAppApp merakoApp(link);
    return merakoApp.InitInstance();
}
