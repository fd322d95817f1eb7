// The whole panel on an adapter reached over TCP: merako-sim plays the adapter in a process of
// its own, which the test kills and starts again under the running panel.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/LibraryDeviceLink.h"
#include "app/MERAKOAppApp.h"
#include "app/qt/MainWindowPort.h"
#include "pages/GeneralForm.h"
#include "pages/PLLForm.h"
#include "tests/lib/support/SimProcess.h"
#include "tests/support/Recorders.h"
#include "ui/qt/QtDialog.h"

TEST(PanelOverWire, SurvivesTheAdapterGoingAwayAndComingBack)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string where = sim.Where();
    setenv("MERAKO_DEVICE", sim.Device().c_str(), 1);

    testing_support::CMessageRecorder messages;
    app::CLibraryDeviceLink link;
    app::CMERAKOAppApp program(link);
    bool ran = false;
    program.onMainWindow = [&](app::CMERAKOAppDlg& dialog) {
        QTimer::singleShot(0, &dialog.Port(), [&] {
            ran = true;
            // The start-up read of the PLL page went over the wire.
            EXPECT_EQ(testing_support::TextOf(*dialog.Page(10), pages::CPLLForm::kIdFrequency),
                      u"100000.000");
            EXPECT_TRUE(messages.messages.empty());

            auto* general = dialog.Page(0);
            auto* send = ui::qt::Item<QPushButton>(*general, pages::CGeneralForm::kIdSend);
            ui::qt::Item<QLineEdit>(*general, pages::CGeneralForm::kIdCommand)
                ->setText("pll getfreq");
            QTest::mouseClick(send, Qt::LeftButton);
            EXPECT_EQ(testing_support::TextOf(*general, pages::CGeneralForm::kIdResponse),
                      u"OK,100000000\r\n");

            // The adapter goes away: the next action says so, and the panel keeps running.
            sim.Kill();
            QTest::mouseClick(send, Qt::LeftButton);
            ASSERT_EQ(messages.Texts(), std::vector<std::u16string>{u"MERAKO not responding"});
            EXPECT_EQ(testing_support::TextOf(*general, pages::CGeneralForm::kIdResponse),
                      u"OK,100000000\r\n");
            EXPECT_TRUE(ui::qt::Widget(dialog)->isVisible());

            // It comes back where it was: the next action reconnects by itself.
            ASSERT_TRUE(sim.StartTcp({}, where)) << sim.Error();
            ui::qt::Item<QLineEdit>(*general, pages::CGeneralForm::kIdCommand)->setText("hello");
            QTest::mouseClick(send, Qt::LeftButton);
            EXPECT_EQ(messages.messages.size(), 1u) << "no new message once the adapter is back";
            EXPECT_NE(
                testing_support::TextOf(*general, pages::CGeneralForm::kIdResponse).find(u"OK"),
                std::u16string::npos);
            ui::qt::Widget(dialog)->close();
        });
    };
    EXPECT_EQ(program.InitInstance(), 0);
    EXPECT_TRUE(ran);
    unsetenv("MERAKO_DEVICE");
}
