// merako-app: the panel on Qt. Qt's own options (-platform, -style and the rest) are Qt's; the
// panel's are app::ParseCommandLine's.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LibraryDeviceLink.h"
#include "app/MERAKOAppApp.h"
#include "app/MainWindow.h"
#include "app/WaitingDeviceLink.h"
#include "app/qt/AppIcon.h"
#include "ui/qt/QtDialog.h"

int main(int argc, char** argv)
{
    // Help and version need no display: they are answered before the toolkit starts.
    const app::CommandLine early = app::ParseCommandLine({argv + 1, argv + argc});
    if (early.action == app::CommandLine::Action::Help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    if (early.action == app::CommandLine::Action::Version) {
        std::fputs(app::VersionText().c_str(), stdout);
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MERAKO_App"));
    QApplication::setOrganizationName(QStringLiteral("MERAKO application"));
    QApplication::setWindowIcon(app::AppIcon());
    // What Qt left of the line is the panel's.
    const app::CommandLine line = app::ParseCommandLine({argv + 1, argv + argc});
    if (line.action == app::CommandLine::Action::Refuse) {
        std::fputs(line.error.c_str(), stderr);
        return app::kExitUsage;
    }

    app::CLibraryDeviceLink library;
    app::CWaitingDeviceLink link(library);
    app::CMERAKOAppApp merakoApp(link);
    merakoApp.libraryEntry = app::CLibraryDeviceLink::Entry();
    merakoApp.screenshots = line.screenshots;
    if (line.printTitle) {
        merakoApp.onMainWindow = [](app::CMERAKOAppDlg& dialog) {
            dialog.onShown = [&dialog, pictures = std::move(dialog.onShown)] {
                const QByteArray title = ui::qt::Widget(dialog)->windowTitle().toUtf8();
                std::printf("%s\n", title.constData());
                std::fflush(stdout);
                if (pictures)
                    pictures();
            };
        };
    }
    return merakoApp.InitInstance();
}
