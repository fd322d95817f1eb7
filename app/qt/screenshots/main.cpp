// Renders the main window with each of its pages into PNG files, for the documentation.
// Runs on any platform plugin; scripts/screenshots uses the offscreen one.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "app/MERAKOAppApp.h"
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
    int written = 0;
    program.onMainWindow = [&](app::CMERAKOAppDlg& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            QTabBar* bar = dialog.TabCtrl().TabBar();
            for (int i = 0; i < bar->count(); ++i) {
                bar->setCurrentIndex(i);
                for (const app::ScreenshotAction& action : app::ScreenshotActions())
                    if (action.page == i)
                        if (auto* b = ui::qt::Item<QAbstractButton>(*dialog.TabCtrl().Page(i),
                                                                    action.button))
                            b->click();
                QString name = bar->tabText(i).toLower();
                name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
                if (name.endsWith('-'))
                    name.chop(1);
                const QString path = QStringLiteral("%1/%2-%3.png")
                                         .arg(folder)
                                         .arg(i, 2, 10, QLatin1Char('0'))
                                         .arg(name);
                if (ui::qt::Widget(dialog)->grab().save(path)) {
                    ++written;
                    std::printf("%s\n", qPrintable(path));
                }
            }
            ui::qt::Widget(dialog)->close();
        });
    };
    const int status = program.InitInstance();
    return status == 0 && written > 0 ? 0 : 1;
}
