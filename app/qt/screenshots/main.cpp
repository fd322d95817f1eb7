// Renders the main window with each of its pages into PNG files, for the documentation.
// Runs on any platform plugin; scripts/screenshots uses the offscreen one.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "app/MERAKOAppApp.h"
#include "app/PageTable.h"
#include "app/ScreenshotActions.h"
#include "app/qt/AppIcon.h"
#include "app/qt/MERAKOAppDlg.h"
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
        QTimer::singleShot(0, &dialog, [&] {
            QTabBar* bar = dialog.TabCtrl().TabBar();
            int index = 0;
            for (const app::CPageEntry& page : app::PageTable()) {
                bar->setCurrentIndex(index);
                for (const app::ScreenshotAction& action : app::ScreenshotActions())
                    if (action.page == index)
                        if (auto* b = ui::qt::Item<QAbstractButton>(*dialog.TabCtrl().Page(index),
                                                                    action.button))
                            b->click();
                const QString path =
                    folder + '/' +
                    QString::fromStdString(app::ScreenshotStem(index, page.caption)) + ".png";
                if (ui::qt::Widget(dialog)->grab().save(path)) {
                    std::printf("%s\n", qPrintable(path));
                } else {
                    std::fprintf(stderr, "merako-screenshots: cannot write %s\n", qPrintable(path));
                    all = false;
                }
                ++index;
            }
            ui::qt::Widget(dialog)->close();
        });
    };
    const int status = program.InitInstance();
    // Every page pictured, or a failure: a folder with some pictures missing is no success.
    return status == 0 && all ? 0 : 1;
}
