// Whatever an engineer types into any field of any page, the page sends what the field's rule
// makes of it, or shows its own message; it never crashes and never sends a malformed command.
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/PageTable.h"
#include "pages/GeneralForm.h"
#include "pages/I2CForm.h"
#include "pages/MDIOForm.h"
#include "pages/PLLForm.h"
#include "pages/PageForm.h"
#include "pages/SPIFEmuForm.h"
#include "pages/SPIForm.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/PageFixture.h"
#include "tests/support/Recorders.h"

namespace {

// The bad texts, and what the number rule of the fields makes of each.
struct BadText {
    std::u16string text;
    // Held as the unsigned 32-bit value the page is expected to work with, so "-1" appears here as
    // 4294967295. Signed turns it back into -1 for the commands that print a signed number.
    uint32_t number;
};

// Only two numbers come out of these texts. Blank, non-numeric and "0x" texts give 0, while "-1"
// and the values too large for 32 bits give 4294967295. The expectations in kFields are therefore
// exercised at the two ends of the range, not at values in between.
std::vector<BadText> BadTexts()
{
    return {
        {u"", 0},
        {u"   ", 0},
        {u"abc", 0},
        {u"-1", 4294967295u},
        {u"0x", 0},
        {u"0xFFFFFFFFF", 4294967295u},
        {std::u16string(300, u'7'), 4294967295u},
        {u"\u65e5\u672c\u8a9e", 0},
    };
}

// The arguments are passed as long long, so a format must use %lld or %llx whatever the field's
// own width. A format with fewer conversions ignores the trailing zeros, and a result longer than
// 255 characters would be cut.
std::string Format(const char* format, long long a, long long b = 0, long long c = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Reinterprets the 32 bits as two's complement: 4294967295 becomes -1, so the MDIO PHY address
// case expects "mdio read -1,0".
int32_t Signed(uint32_t v)
{
    return static_cast<int32_t>(v);
}

// One field of one page: the button that reads it, and the first command that must go out, or
// the message that must be shown instead (a leading "!").
struct Field {
    const char* name;
    int tab; // the page's place in the page table
    int field;
    int button;
    // Receives the number from BadText. When the result starts with "!", the mark is dropped and
    // the rest is compared with the first box.
    std::function<std::string(uint32_t number)> expected;
};

// Only one field is changed per entry, so the other values in each expected command are the page's
// initial ones, such as slave address 0x5d. Masks show the width a field keeps: 4294967295 goes
// out as 0xffff for the slave address and 0xff for a register. The SPI clock is multiplied by 1000
// in 32 bits, where 4294967295 wraps round to -1000.
const Field kFields[] = {
    {"I2C slave address", 3, pages::CI2CForm::kIdSlaveAddress, pages::CI2CForm::kIdReadReg,
     [](uint32_t v) { return Format("i2c write 1,0x%llx,0x0\r\n", v & 0xFFFF); }},
    {"I2C register address", 3, pages::CI2CForm::kIdRegAddress, pages::CI2CForm::kIdReadReg,
     [](uint32_t v) { return Format("i2c write 1,0x5d,0x%llx\r\n", v & 0xFF); }},
    {"I2C register address size", 3, pages::CI2CForm::kIdRegAddressSize,
     pages::CI2CForm::kIdReadReg,
     [](uint32_t v) {
         // With size 0 no register address is written first, so the read itself is the first
         // command. The other number the texts give is far above 4 and must bring the message.
         return v == 0 ? std::string("i2c read 1,0x5d,1\r\n")
                       : std::string("!4 byte max reg address allowed");
     }},
    {"I2C register value", 3, pages::CI2CForm::kIdRegValue, pages::CI2CForm::kIdWriteReg,
     [](uint32_t v) { return Format("i2c write 1,0x5d,0x0,0x%llx\r\n", v & 0xFF); }},
    {"I2C byte count", 3, pages::CI2CForm::kIdByteCount, pages::CI2CForm::kIdReadArray,
     [](uint32_t v) {
         // A count of 0 is not refused: the register address still goes out as the first command.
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

// Each page as the panel shows it, on one fake adapter: the PLL page's read at creation answers.
class BadInput : public ::testing::Test {
protected:
    // The page of the table at tab, created and driven; earlier pages stay as they were.
    testing_support::IDialogDriver& Page(int tab)
    {
        // The PLL page asks for its frequency while it is being created, so the answer has to be
        // queued before make runs. Queued for another page, it would be left over for that page's
        // first command.
        if (std::string(app::PageTable()[tab].caption) == "PLL")
            fake.QueueAnswer("OK,100000000\r\n");
        // The returned driver belongs to the hosted page kept in m_opened. The vector holds
        // pointers, so opening further pages does not move earlier ones and references already
        // handed out stay valid.
        return *m_opened
                    .emplace_back(std::make_unique<testing_support::CHostedPage>(
                        app::PageTable()[tab].make(fake), messages))
                    ->driver;
    }
    void TearDown() override { m_opened.clear(); }

    // One link serves all the pages a test opens, which is why the tests clear its calls before
    // each press they check.
    testing_support::CFakeDeviceLink fake;
    testing_support::CMessageRecorder messages;

private:
    std::vector<std::unique_ptr<testing_support::CHostedPage>> m_opened;
};

} // namespace

TEST_F(BadInput, NumberFieldsSendWhatTheRuleMakesOfAnyText)
{
    for (const Field& f : kFields) {
        // Opens a new page for each entry, even when the previous entry used the same tab, so no
        // text typed for one field reaches the next.
        testing_support::IDialogDriver& page = Page(f.tab);
        const std::u16string original = page.Text(f.field);
        for (const BadText& bad : BadTexts()) {
            // The text is cut to 20 characters to keep the 300-digit case readable in a failure
            // message.
            SCOPED_TRACE(std::string(f.name) + " <- \"" +
                         testing_support::Utf8(bad.text.substr(0, 20)) + "\"");
            page.SetText(f.field, bad.text);
            // Cleared after the text is set and just before the press, so the first command
            // recorded is one the button caused.
            fake.calls.clear();
            messages.Clear();
            page.Click(f.button);
            const std::string expected = f.expected(bad.number);
            if (expected[0] == '!') {
                // A refused value must send nothing at all, not merely show its message.
                EXPECT_TRUE(fake.Commands().empty());
                ASSERT_FALSE(page.Boxes().empty());
                EXPECT_EQ(testing_support::Utf8(page.Boxes()[0].text), expected.substr(1));
            } else {
                // The fatal check guards the index below. Only the first command is compared;
                // whatever else the press sends is not examined.
                ASSERT_FALSE(fake.Commands().empty());
                EXPECT_EQ(fake.Commands()[0], expected);
            }
        }
        page.SetText(f.field, original);
    }
}

TEST_F(BadInput, ThePllFieldReadsAnyTextAsANumberOfKilohertz)
{
    // This field has a table of its own because its rule differs from the number fields: "-1"
    // stays negative and becomes -1000 Hz, and text that gives no usable number, including "nan"
    // and "1e400", becomes 0.
    const struct {
        std::u16string text;
        const char* sent;
    } cases[] = {
        {u"", "pll setfreq 0\r\n"},
        {u"   ", "pll setfreq 0\r\n"},
        {u"abc", "pll setfreq 0\r\n"},
        {u"-1", "pll setfreq -1000\r\n"},
        {u"0x", "pll setfreq 0\r\n"},
        {u"0xFFFFFFFFF", "pll setfreq -1000\r\n"},        // 68719476735000 Hz: the low 32 bits
        {std::u16string(300, u'7'), "pll setfreq 0\r\n"}, // beyond 64 bits
        {u"\u65e5\u672c\u8a9e", "pll setfreq 0\r\n"},
        {u"nan", "pll setfreq 0\r\n"},
        {u"1e400", "pll setfreq 0\r\n"},
    };
    testing_support::IDialogDriver& page = Page(10);
    for (const auto& c : cases) {
        page.SetText(pages::CPLLForm::kIdFrequency, c.text);
        fake.calls.clear();
        page.Click(pages::CPLLForm::kIdSet);
        const std::string shown = testing_support::Utf8(c.text.substr(0, 20));
        // Exactly one command is allowed per press; the frequency read from the page's creation
        // has been cleared by then.
        ASSERT_EQ(fake.Commands().size(), 1u) << shown;
        EXPECT_EQ(fake.Commands()[0], c.sent) << shown;
    }
}

TEST_F(BadInput, TheConsoleSendsAnyTextAsItStands)
{
    testing_support::IDialogDriver& page = Page(0);
    // The number in each entry is ignored here, since the console does not interpret its text.
    for (const BadText& bad : BadTexts()) {
        page.SetText(pages::CGeneralForm::kIdCommand, bad.text);
        fake.calls.clear();
        page.Click(pages::CGeneralForm::kIdSend);
        ASSERT_EQ(fake.Commands().size(), 1u);
        std::string sent; // "?" for each character beyond Latin-1
        for (char16_t c : bad.text)
            sent += c < 0x100 ? static_cast<char>(c) : '?';
        EXPECT_EQ(fake.Commands()[0], sent + "\r\n");
    }
}
