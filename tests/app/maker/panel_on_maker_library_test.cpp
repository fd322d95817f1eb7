// The panel on a maker's library put in place of ours through the loader's path (this test runs
// with the stand-in's libMERAKOLIB.so.1 first on LD_LIBRARY_PATH): it starts on it, asks it for
// the PLL's frequency, and its title makes no claim of a simulator, though MERAKO_DEVICE, which
// only our library reads, is unset.
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/LibraryDeviceLink.h"
#include "app/LinkInfo.h"
#include "app/MERAKOAppApp.h"
#include "app/qt/MainWindowPort.h"
#include "core/TypedText.h"
#include "ui/qt/QtDialog.h"

namespace {

TEST(PanelOnMakersLibrary, StartsOnItAndClaimsNoSimulator)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString log = folder.filePath("maker.log");
    qunsetenv("MERAKO_DEVICE");
    qputenv("MERAKO_MAKER_LOG", log.toUtf8());

    const app::LinkInfo link = app::DescribeLibrary("", app::CLibraryDeviceLink::Entry());
    EXPECT_FALSE(link.simulated);
    EXPECT_NE(core::ToUtf8(link.library).find(MERAKO_MAKER_DIR "/dropin/"), std::string::npos)
        << core::ToUtf8(link.library);

    app::CLibraryDeviceLink library;
    app::CMERAKOAppApp program(library);
    program.libraryEntry = app::CLibraryDeviceLink::Entry();
    QString title;
    program.onMainWindow = [&](app::CMERAKOAppDlg& dialog) {
        QTimer::singleShot(0, &dialog.Port(), [&] {
            title = ui::qt::Widget(dialog)->windowTitle();
            ui::qt::Widget(dialog)->close();
        });
    };
    ASSERT_EQ(program.InitInstance(), 0);
    EXPECT_EQ(title, "MERAKO - Application");

    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly)) << "the stand-in logged no call";
    const QByteArray logged = calls.readAll();
    EXPECT_TRUE(logged.contains("OpenDevice")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("SendCommand pll getfreq")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("CloseDevice")) << logged.toStdString();
}

} // namespace
