// Renders the main window with each of its pages into PNG files, for the documentation.
// Runs on any platform plugin; scripts/screenshots uses the offscreen one.
#include <QApplication>

#include "app/LibraryDeviceLink.h"
#include "app/MERAKOAppApp.h"
#include "app/qt/AppIcon.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MERAKO_App"));
    QApplication::setWindowIcon(app::AppIcon());

    app::CLibraryDeviceLink link;
    app::CMERAKOAppApp program(link);
    program.screenshots = argc > 1 ? argv[1] : "docs/screenshots";
    // Every page pictured, or a failure: a folder with some pictures missing is no success.
    return program.InitInstance() == app::CMERAKOAppApp::kExitNormal ? 0 : 1;
}
