// The whole panel on the simulated adapter inside the process, driven through its widgets as an
// engineer would drive it: every page's actions give the adapter's real results.
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "app/LibraryDeviceLink.h"
#include "app/MERAKOAppApp.h"
#include "app/qt/MainWindowPort.h"
#include "pages/EIO.h"
#include "pages/GeneralForm.h"
#include "pages/I2CForm.h"
#include "pages/MDIOForm.h"
#include "pages/PLLForm.h"
#include "pages/SDRAMForm.h"
#include "pages/SPIFEmuForm.h"
#include "pages/SPIForm.h"
#include "tests/support/Recorders.h"
#include "ui/qt/QtDialog.h"

namespace {

// Each value is used both as the index set on the tab bar and as the argument of Page(), so it
// must follow the panel's own tab order. The gaps, 5 and 7 to 9, are tabs that no test here
// visits.
enum Tab {
    kGeneral = 0,
    kMemory = 1,
    kIo = 2,
    kI2c = 3,
    kSpi = 4,
    kMdio = 6,
    kPll = 10,
    kFlash = 11
};

// Each test hands RunPanel a body, which picks a page with Show, fills fields with Type, presses
// buttons with Click and reads results back from the widgets. The messages raised on the way
// collect in the fixture and are compared as one whole list once the panel has closed, so an
// unexpected extra message fails the test too.
class PanelOnSim : public ::testing::Test {
protected:
    // Set before RunPanel starts the program, so the library finds it when the panel opens the
    // device.
    void SetUp() override { qputenv("MERAKO_DEVICE", "sim"); }

    // InitInstance returns only after the window has closed, so the body has to run from inside
    // it. The zero timer set in onMainWindow fires once the event loop turns, with the window up.
    // Closing the window after the body is what lets InitInstance return. A failed ASSERT in a
    // body leaves only that body, so the close still happens.
    void RunPanel(const std::function<void()>& body)
    {
        app::CMERAKOAppApp program(link);
        bool ran = false;
        program.onMainWindow = [&](app::CMERAKOAppDlg& dialog) {
            window = &dialog;
            QTimer::singleShot(0, &dialog.Port(), [&] {
                ran = true;
                body();
                ui::qt::Widget(dialog)->close();
            });
        };
        ASSERT_EQ(program.InitInstance(), 0);
        // Without this, a start that returned 0 but never reached the window would pass with none
        // of the body's checks made.
        EXPECT_TRUE(ran);
    }

    // Valid only inside a RunPanel body, since window points to a dialog that lives no longer than
    // the run. A page returned earlier stays usable after another tab is shown.
    pages::CPageForm* Show(int tab)
    {
        window->Port().TabBar()->setCurrentIndex(tab);
        return window->Page(tab);
    }
    // Replaces the whole text at once rather than key by key, so QLineEdit emits textChanged but
    // not textEdited.
    static void Type(pages::CPageForm* page, int id, const QString& text)
    {
        ui::qt::Item<QLineEdit>(*page, id)->setText(text);
    }
    // The click is delivered before this returns, so the next line can already check its result.
    static void Click(pages::CPageForm* page, int id)
    {
        QTest::mouseClick(ui::qt::Item<QPushButton>(*page, id), Qt::LeftButton);
    }
    // The first line of a data view as a screen reader reads it, without its line end.
    static QString FirstLine(pages::CPageForm* page, int id)
    {
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(ui::qt::Item(*page, id));
        // A view without accessible text gives a readable placeholder, so the comparison fails
        // with a message instead of a null pointer crash.
        if (!view || !view->textInterface())
            return QStringLiteral("<no accessible text>");
        int start = 0, end = 0;
        return view->textInterface()
            ->textAtOffset(0, QAccessible::LineBoundary, &start, &end)
            .section(QStringLiteral("\r\n"), 0, 0);
    }

    app::CLibraryDeviceLink link;
    testing_support::CMessageRecorder messages;
    // A test queues a path in choices before the click that asks for a file.
    testing_support::CScriptedFileChooser files;
    app::CMERAKOAppDlg* window = nullptr;
};

} // namespace

TEST_F(PanelOnSim, I2cPageFindsReadsAndWritesTheDevices)
{
    using pages::CI2CForm;
    RunPanel([&] {
        auto* page = Show(kI2c);
        // Nothing has been typed yet: this read uses the addresses the page starts with.
        Click(page, CI2CForm::kIdReadReg);
        EXPECT_EQ(testing_support::TextOf(*page, CI2CForm::kIdRegValue), u"0x5A")
            << "the register device's ID";

        Click(page, CI2CForm::kIdBusScan);
        EXPECT_TRUE(FirstLine(page, CI2CForm::kIdDataView).startsWith("00000000 : 48 50 5D "));

        // An EEPROM array written register by register, read back as an array.
        Type(page, CI2CForm::kIdSlaveAddress, "0x50");
        // Writes C1, C2 and C3 to registers 0x20 to 0x22. The four-byte read below also covers
        // 0x23, which was not written and reads FF.
        for (int i = 0; i < 3; ++i) {
            Type(page, CI2CForm::kIdRegAddress, QString("0x%1").arg(0x20 + i, 0, 16));
            Type(page, CI2CForm::kIdRegValue, QString("0x%1").arg(0xC1 + i, 0, 16));
            Click(page, CI2CForm::kIdWriteReg);
        }
        Type(page, CI2CForm::kIdRegAddress, "0x20");
        Type(page, CI2CForm::kIdByteCount, "4");
        Click(page, CI2CForm::kIdReadArray);
        EXPECT_TRUE(FirstLine(page, CI2CForm::kIdDataView).startsWith("00000000 : C1 C2 C3 FF "))
            << FirstLine(page, CI2CForm::kIdDataView).toStdString();

        // The second bus: its EEPROM takes two-byte register addresses.
        ui::qt::Item<QAbstractButton>(*page, CI2CForm::kIdFpgaI2c)->click();
        Click(page, CI2CForm::kIdBusScan);
        EXPECT_TRUE(FirstLine(page, CI2CForm::kIdDataView).startsWith("00000000 : 51 68 "));
        Type(page, CI2CForm::kIdSlaveAddress, "0x51");
        Type(page, CI2CForm::kIdRegAddressSize, "2");
        Type(page, CI2CForm::kIdRegAddress, "0x1234");
        Type(page, CI2CForm::kIdRegValue, "0x77");
        Click(page, CI2CForm::kIdWriteReg);
        // Overwrites the field so that the 0x77 expected below can only come from the device, not
        // from what was typed.
        Type(page, CI2CForm::kIdRegValue, "0x00");
        Click(page, CI2CForm::kIdReadReg);
        EXPECT_EQ(testing_support::TextOf(*page, CI2CForm::kIdRegValue), u"0x77");

        // An address without a device is not acknowledged.
        Type(page, CI2CForm::kIdSlaveAddress, "0x22");
        Click(page, CI2CForm::kIdReadReg);
    });
    // One message for the whole run: the scans, reads and writes before the last click raised
    // none.
    EXPECT_EQ(messages.Texts(), std::vector<std::u16string>{u"MERAKO cannot find I2C device"});
}

TEST_F(PanelOnSim, SpiPageReadsInEveryMode)
{
    using pages::CSPIForm;
    RunPanel([&] {
        auto* page = Show(kSpi);
        Type(page, CSPIForm::kIdSize, "8");
        Click(page, CSPIForm::kIdReadArray);
        // 34 characters are the 11 of "00000000 : " plus eight two-digit bytes with seven spaces
        // between them.
        EXPECT_EQ(FirstLine(page, CSPIForm::kIdDataView).left(34),
                  "00000000 : 00 01 02 03 04 05 06 07");

        ui::qt::Item<QComboBox>(*page, CSPIForm::kIdFirstBit)->setCurrentIndex(1); // LSB
        Click(page, CSPIForm::kIdConfigure);
        Click(page, CSPIForm::kIdReadArray);
        // The same bytes with their bits reversed: 01 becomes 80, and 03 (00000011) becomes C0
        // (11000000).
        EXPECT_EQ(FirstLine(page, CSPIForm::kIdDataView).left(34),
                  "00000000 : 00 80 40 C0 20 A0 60 E0");

        Type(page, CSPIForm::kIdClkFreq, "60000"); // 60 MHz: beyond the bus
        Click(page, CSPIForm::kIdConfigure);
    });
    EXPECT_EQ(messages.Texts(),
              std::vector<std::u16string>{u"MERAKO failed to set parameters of SPI bus"});
}

TEST_F(PanelOnSim, FirmwareLoadedShowsInTheMemoryDumpAndTheEmulatorRuns)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString image = folder.filePath("image.bin");
    QByteArray bytes;
    // A0 to AF six times over, then A0 to A3: 100 bytes whose start is easy to recognise in the
    // dump.
    for (int i = 0; i < 100; ++i)
        bytes.append(static_cast<char>(0xA0 + i % 16));
    {
        // The inner block closes the file, which flushes it to disk before the panel loads it.
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString dump = folder.filePath("dump.bin");

    RunPanel([&] {
        auto* flash = Show(kFlash);
        files.choices.push_back(image.toStdU16String());
        Click(flash, pages::CSPIFEmuForm::kIdLoadFirmware);
        EXPECT_EQ(testing_support::TextOf(*flash, pages::CSPIFEmuForm::kIdImageSize), u"100");
        Click(flash, pages::CSPIFEmuForm::kIdEmulatorStart);
        Click(flash, pages::CSPIFEmuForm::kIdEmulatorStop);

        auto* memory = Show(kMemory);
        Type(memory, pages::CSDRAMForm::kIdSize, "100");
        Click(memory, pages::CSDRAMForm::kIdReadMem);
        EXPECT_EQ(FirstLine(memory, pages::CSDRAMForm::kIdHexView).left(34),
                  "00000000 : A0 A1 A2 A3 A4 A5 A6 A7");
        files.choices.push_back(dump.toStdU16String());
        Click(memory, pages::CSDRAMForm::kIdDumpIntoFile);

        // Emptied, then restored from the saved file.
        flash->Window().SetText(pages::CSPIFEmuForm::kIdImageSize, u"0");
        // With an image size of 0 the start is refused, which gives the last of the expected
        // messages.
        Click(flash, pages::CSPIFEmuForm::kIdEmulatorStart);
    });
    QFile saved(dump);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The view check covered only the first eight bytes; this compares all 100.
    EXPECT_EQ(saved.readAll(), bytes);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::u16string>{u"Buffer stored into the MERAKO",
                                           u"Buffer stored into the file",
                                           u"MERAKO cannot start SPI Flash emulator"}));
}

TEST_F(PanelOnSim, PinsPhyAndPll)
{
    RunPanel([&] {
        auto* pll = Show(kPll);
        EXPECT_EQ(testing_support::TextOf(*pll, pages::CPLLForm::kIdFrequency), u"100000.000")
            << "read at start-up";
        Type(pll, pages::CPLLForm::kIdFrequency, "250000");
        Click(pll, pages::CPLLForm::kIdSet);
        // Cleared so that the value checked next must come from the Get.
        Type(pll, pages::CPLLForm::kIdFrequency, "");
        Click(pll, pages::CPLLForm::kIdGet);
        EXPECT_EQ(testing_support::TextOf(*pll, pages::CPLLForm::kIdFrequency), u"250000.000");

        auto* mdio = Show(kMdio);
        Click(mdio, pages::CMDIOForm::kIdRead);
        EXPECT_EQ(testing_support::TextOf(*mdio, pages::CMDIOForm::kIdRegisterValue), u"0x1140");
        Type(mdio, pages::CMDIOForm::kIdRegisterValue, "0x8000");
        Click(mdio, pages::CMDIOForm::kIdWrite);
        Click(mdio, pages::CMDIOForm::kIdRead);
        EXPECT_EQ(testing_support::TextOf(*mdio, pages::CMDIOForm::kIdRegisterValue), u"0x1140")
            << "the reset clears itself";

        auto* io = Show(kIo);
        auto* pin0 = ui::qt::Item<QComboBox>(*io, pages::CEIO::kIdPinList0);
        // Chosen by its text, so the test does not depend on the pin's place in the list.
        pin0->setCurrentIndex(pin0->findText("CAM_D0"));
        Click(io, pages::CEIO::kIdUpdate);

        auto* general = Show(kGeneral);
        // Comes last because the answer reflects what the other pages set: the 250000 typed on the
        // PLL page is in kHz and shows here as 250000000 hz.
        Type(general, pages::CGeneralForm::kIdCommand, "status");
        Click(general, pages::CGeneralForm::kIdSend);
        const QString status = QString::fromStdU16String(
            testing_support::TextOf(*general, pages::CGeneralForm::kIdResponse));
        EXPECT_NE(status.indexOf("pll 250000000 hz"), -1) << status.toStdString();
        EXPECT_NE(status.indexOf("pins 12 0 0"), -1) << status.toStdString();
    });
    EXPECT_EQ(messages.Texts(), std::vector<std::u16string>{u"Pinmux updated"});
}
