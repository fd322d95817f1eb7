// Whatever an engineer types into any field of any page, the page sends what the field's rule
// makes of it, or shows its own message; it never crashes and never sends a malformed command.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "app/MERAKOAppApp.h"
#include "app/qt/MERAKOAppDlg.h"
#include "pages/GeneralForm.h"
#include "pages/I2CForm.h"
#include "pages/MDIOForm.h"
#include "pages/PLLForm.h"
#include "pages/SPIFEmuForm.h"
#include "pages/SPIForm.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/support/Recorders.h"
#include "ui/qt/QtDialog.h"

namespace {

// The bad texts, and what the number rule of the fields makes of each.
struct BadText {
    QString text;
    // What the I2C, SPI, MDIO and flash fields are expected to read; the PLL field has its own
    // table further down.
    uint32_t number;
};

// Covers both ends of the rule: text without a usable number gives 0, while "-1" wraps to
// 4294967295 and numbers too large for 32 bits stop at that same value.
std::vector<BadText> BadTexts()
{
    return {
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"-1", 4294967295u},
        {"0x", 0},
        {"0xFFFFFFFFF", 4294967295u},
        {QString(300, QLatin1Char('7')), 4294967295u},
        {QString::fromUtf8("\u65e5\u672c\u8a9e"), 0},
    };
}

// The arguments travel as long long, so a format must use %lld or %llx. Those a format doesn't use
// are ignored, which lets one helper serve commands with one to three numbers.
std::string Format(const char* format, long long a, long long b = 0, long long c = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The pages send these values as signed decimals: 4294967295 goes out as -1.
int32_t Signed(uint32_t v)
{
    return static_cast<int32_t>(v);
}

// One field of one page: the button that reads it, and the first command that must go out, or
// the message that must be shown instead (a leading "!").
struct Field {
    const char* name;
    int tab;
    int field;
    int button;
    // Gets the number the field should yield and returns the full command with its line end, or
    // "!" followed by the message text.
    std::function<std::string(uint32_t number)> expected;
};

// Each row changes one field and relies on the page's other fields holding their initial texts,
// hence the fixed 0x5d, 0x0 and 128. For 4294967295 the slave address is cut to 0xffff and the
// register address to 0xff, while the SPI clock is multiplied by 1000 in 32 bits and comes out as
// -1000.
const Field kFields[] = {
    {"I2C slave address", 3, pages::CI2CForm::kIdSlaveAddress, pages::CI2CForm::kIdReadReg,
     [](uint32_t v) { return Format("i2c write 1,0x%llx,0x0\r\n", v & 0xFFFF); }},
    {"I2C register address", 3, pages::CI2CForm::kIdRegAddress, pages::CI2CForm::kIdReadReg,
     [](uint32_t v) { return Format("i2c write 1,0x5d,0x%llx\r\n", v & 0xFF); }},
    {"I2C register address size", 3, pages::CI2CForm::kIdRegAddressSize,
     pages::CI2CForm::kIdReadReg,
     [](uint32_t v) {
         // With an address size of 0 there is no register address to write, so the read is the
         // first command. The only other number in BadTexts is 4294967295, which is over the limit
         // of 4.
         return v == 0 ? std::string("i2c read 1,0x5d,1\r\n")
                       : std::string("!4 byte max reg address allowed");
     }},
    {"I2C register value", 3, pages::CI2CForm::kIdRegValue, pages::CI2CForm::kIdWriteReg,
     [](uint32_t v) { return Format("i2c write 1,0x5d,0x0,0x%llx\r\n", v & 0xFF); }},
    {"I2C byte count", 3, pages::CI2CForm::kIdByteCount, pages::CI2CForm::kIdReadArray,
     [](uint32_t v) {
         // A count of 0 is still accepted and starts with the register address write; 4294967295
         // is refused before anything is sent.
         return v <= 255 ? std::string("i2c write 1,0x5d,0x0\r\n")
                         : std::string("!Not more then 255 bytes array allowed");
     }},
    {"SPI clock", 4, pages::CSPIForm::kIdClkFreq, pages::CSPIForm::kIdConfigure,
     [](uint32_t v) { return Format("spi configure 1,0,0,0,%lld,0\r\n", Signed(v * 1000u)); }},
    {"SPI size", 4, pages::CSPIForm::kIdSize, pages::CSPIForm::kIdReadArray,
     [](uint32_t v) { return Format("spi read 1,%lld\r\n", Signed(v)); }},
    {"SPI TX fill", 4, pages::CSPIForm::kIdTxFill, pages::CSPIForm::kIdReadArray,
     [](uint32_t) { return std::string("spi read 1,128\r\n"); }},
    {"MDIO PHY address", 6, pages::CMDIOForm::kIdPhyAddress, pages::CMDIOForm::kIdRead,
     [](uint32_t v) { return Format("mdio read %lld,0\r\n", Signed(v)); }},
    {"MDIO register", 6, pages::CMDIOForm::kIdRegisterAddress, pages::CMDIOForm::kIdRead,
     [](uint32_t v) { return Format("mdio read 1,%lld\r\n", Signed(v)); }},
    {"MDIO value", 6, pages::CMDIOForm::kIdRegisterValue, pages::CMDIOForm::kIdWrite,
     [](uint32_t v) { return Format("mdio write 1,0,%lld\r\n", Signed(v)); }},
    {"flash image size", 11, pages::CSPIFEmuForm::kIdImageSize,
     pages::CSPIFEmuForm::kIdEmulatorStart,
     [](uint32_t v) { return Format("spiflash start %lld\r\n", Signed(v)); }},
};

class BadInput : public ::testing::Test {
protected:
    // Runs the whole program around the body. InitInstance returns only after the main window has
    // closed, so the body is posted as a zero timer that fires once the event loop runs. A failed
    // ASSERT inside the body leaves only the body, and the close after it still ends the loop.
    void RunPanel(const std::function<void(app::CMERAKOAppDlg&)>& body)
    {
        // Used up by the frequency read the PLL page makes at creation; without it that read would
        // get the plain "OK" of defaultReply.
        fake.QueueAnswer("OK,100000000\r\n");
        app::CMERAKOAppApp program(fake);
        program.onMainWindow = [&](app::CMERAKOAppDlg& dialog) {
            QTimer::singleShot(0, &dialog, [&] {
                body(dialog);
                ui::qt::Widget(dialog)->close();
            });
        };
        ASSERT_EQ(program.InitInstance(), 0);
    }

    testing_support::CFakeDeviceLink fake;
    testing_support::CMessageRecorder messages;
};

} // namespace

TEST_F(BadInput, NumberFieldsSendWhatTheRuleMakesOfAnyText)
{
    RunPanel([&](app::CMERAKOAppDlg& dialog) {
        for (const Field& f : kFields) {
            pages::CPageForm* page = dialog.TabCtrl().Page(f.tab);
            // Brings the page to the front so that the click reaches a visible button.
            dialog.TabCtrl().TabBar()->setCurrentIndex(f.tab);
            auto* edit = ui::qt::Item<QLineEdit>(*page, f.field);
            ASSERT_NE(edit, nullptr) << f.name;
            // Put back after the last bad text, because later rows on the same page expect this
            // field's initial value in their commands.
            const QString original = edit->text();
            for (const BadText& bad : BadTexts()) {
                SCOPED_TRACE(std::string(f.name) + " <- \"" + bad.text.left(20).toStdString() +
                             "\"");
                edit->setText(bad.text);
                // Drops what the previous text caused, so index 0 below belongs to this click.
                fake.calls.clear();
                messages.Clear();
                QTest::mouseClick(ui::qt::Item<QPushButton>(*page, f.button), Qt::LeftButton);
                const std::string expected = f.expected(bad.number);
                // Only the first command or message is compared. A click may send more, as a
                // register read does when it writes the address and then reads.
                if (expected[0] == '!') {
                    EXPECT_TRUE(fake.Commands().empty());
                    ASSERT_FALSE(messages.messages.empty());
                    EXPECT_EQ(messages.messages[0].text.toStdString(), expected.substr(1));
                } else {
                    // Stops before the index below if nothing was sent.
                    ASSERT_FALSE(fake.Commands().empty());
                    EXPECT_EQ(fake.Commands()[0], expected);
                }
            }
            edit->setText(original);
        }
    });
}

// This field takes kilohertz and sends hertz as a signed 32-bit number, so "-1" becomes -1000.
// Text that is no finite number, or that lies beyond 64 bits, gives 0, unlike the other fields,
// where a number too large stops at 4294967295.
TEST_F(BadInput, ThePllFieldReadsAnyTextAsANumberOfKilohertz)
{
    const struct {
        QString text;
        const char* sent;
    } cases[] = {
        {"", "pll setfreq 0\r\n"},
        {"   ", "pll setfreq 0\r\n"},
        {"abc", "pll setfreq 0\r\n"},
        {"-1", "pll setfreq -1000\r\n"},
        {"0x", "pll setfreq 0\r\n"},
        {"0xFFFFFFFFF", "pll setfreq -1000\r\n"},              // 68719476735000 Hz: the low 32 bits
        {QString(300, QLatin1Char('7')), "pll setfreq 0\r\n"}, // beyond 64 bits
        {QString::fromUtf8("\u65e5\u672c\u8a9e"), "pll setfreq 0\r\n"},
        {"nan", "pll setfreq 0\r\n"},
        {"1e400", "pll setfreq 0\r\n"},
    };
    RunPanel([&](app::CMERAKOAppDlg& dialog) {
        pages::CPageForm* page = dialog.TabCtrl().Page(10);
        for (const auto& c : cases) {
            ui::qt::Item<QLineEdit>(*page, pages::CPLLForm::kIdFrequency)->setText(c.text);
            fake.calls.clear();
            QTest::mouseClick(ui::qt::Item<QPushButton>(*page, pages::CPLLForm::kIdSet),
                              Qt::LeftButton);
            // One press must send exactly one command, even for text that reads as 0.
            ASSERT_EQ(fake.Commands().size(), 1u) << c.text.left(20).toStdString();
            EXPECT_EQ(fake.Commands()[0], c.sent) << c.text.left(20).toStdString();
        }
    });
}

// The console parses nothing: the field's text goes out with "\r\n" added, so an empty field sends
// just the line end and the 300 digits go out uncut.
TEST_F(BadInput, TheConsoleSendsAnyTextAsItStands)
{
    RunPanel([&](app::CMERAKOAppDlg& dialog) {
        pages::CPageForm* page = dialog.TabCtrl().Page(0);
        for (const BadText& bad : BadTexts()) {
            ui::qt::Item<QLineEdit>(*page, pages::CGeneralForm::kIdCommand)->setText(bad.text);
            fake.calls.clear();
            QTest::mouseClick(ui::qt::Item<QPushButton>(*page, pages::CGeneralForm::kIdSend),
                              Qt::LeftButton);
            ASSERT_EQ(fake.Commands().size(), 1u);
            std::string sent =
                bad.text.toLatin1().toStdString(); // "?" for each character beyond Latin-1
            EXPECT_EQ(fake.Commands()[0], sent + "\r\n");
        }
    });
}
