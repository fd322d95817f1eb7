// Renders the main window with each of its pages into PNG files, for the documentation.
// Runs on any platform plugin; scripts/screenshots uses the offscreen one.
#include <QApplication>
#include <QDir>

#include "app/MERAKOAppApp.h"
#include "app/MainWindow.h"
#include "app/qt/AppIcon.h"
#include "core/DeviceLink.h"
#include "ui/qt/QtDialog.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MERAKO_App"));
    QApplication::setWindowIcon(app::AppIcon());
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(folder);

    core::CLibraryDeviceLink link;
    app::CMERAKOAppApp program(link);
    bool all = true;
    program.onMainWindow = [&](app::CMERAKOAppDlg& dialog) {
        dialog.onShown = [&] {
            all = dialog.TakeScreenshots(folder.toStdString());
            ui::qt::Widget(dialog)->close();
        };
    };
    const int status = program.InitInstance();
    // Every page pictured, or a failure: a folder with some pictures missing is no success.
    return status == 0 && all ? 0 : 1;
}
