// What every page shares, checked on each page of the panel: what it shows and sends when it
// is created, and that Enter and Escape in a field do nothing.
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/PageTable.h"
#include "pages/EIO.h"
#include "pages/GeneralForm.h"
#include "pages/I2CForm.h"
#include "pages/MDIOForm.h"
#include "pages/PLLForm.h"
#include "pages/PageForm.h"
#include "pages/SDRAMForm.h"
#include "pages/SPIFEmuForm.h"
#include "pages/SPIForm.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/PageFixture.h"
#include "tests/support/Recorders.h"

namespace {

using Commands = std::vector<std::string>;

// A page created as the tab control creates it, on a fake adapter whose frequency read at
// creation answers.
class EveryPage : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        fake.QueueAnswer("OK,100000000\r\n");
        m_opened = std::make_unique<testing_support::CHostedPage>(
            app::PageTable()[GetParam()].make(fake), messages);
        page = m_opened->page.get();
        driver = m_opened->driver.get();
    }
    void TearDown() override { m_opened.reset(); }

    testing_support::CFakeDeviceLink fake;
    testing_support::CMessageRecorder messages;
    pages::CPageForm* page = nullptr;
    testing_support::IDialogDriver* driver = nullptr;

private:
    std::unique_ptr<testing_support::CHostedPage> m_opened;
};

std::string Caption(const ::testing::TestParamInfo<int>& info)
{
    return testing_support::CaptionName(app::PageTable()[info.param].caption);
}

// The only exchange that no operator action starts is the PLL page reading the frequency.
Commands SentAtCreation(const std::string& caption)
{
    return caption == "PLL" ? Commands{"pll getfreq\r\n"} : Commands{};
}

// A page of the table by its caption, created in a host of its own.
struct CreatedPage {
    std::unique_ptr<testing_support::IPageHost> host = testing_support::MakePageHost();
    std::unique_ptr<pages::CPageForm> page;
};
CreatedPage Create(const std::string& caption, core::IDeviceLink& link)
{
    CreatedPage created;
    for (const app::CPageEntry& kind : app::PageTable())
        if (caption == kind.caption)
            created.page = kind.make(link);
    if (created.page)
        created.page->Create(created.host->Handle());
    return created;
}

} // namespace

TEST_P(EveryPage, SendsNothingAtCreationButThePllRead)
{
    EXPECT_EQ(fake.Commands(), SentAtCreation(app::PageTable()[GetParam()].caption));
    EXPECT_EQ(fake.calls.size(), fake.Commands().size()) << "no other call either";
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_P(EveryPage, EnterAndEscapeInAFieldDoNothing)
{
    fake.calls.clear();
    // Every one-line field; a page without one takes the keys itself.
    std::vector<int> targets;
    for (const ui::ControlTemplate& control : page->Template().controls)
        if (control.kind == ui::Kind::Edit && !(control.style & ui::style::kMultiLine))
            targets.push_back(control.id);
    if (targets.empty())
        targets.push_back(ui::kNoId);
    for (int target : targets) {
        for (testing_support::Key key :
             {testing_support::Key::Enter, testing_support::Key::KeypadEnter,
              testing_support::Key::Escape})
            driver->PressKey(target, key);
        EXPECT_TRUE(driver->Visible()) << "Escape in " << target << " must not close the page";
    }
    EXPECT_TRUE(fake.calls.empty()) << "Enter must not press a button";
    EXPECT_TRUE(driver->Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(PageTable, EveryPage,
                         ::testing::Range(0, static_cast<int>(app::PageTable().size())), Caption);

// The text each field shows when its page is created.
TEST(EveryPageField, StartsWithItsInitialText)
{
    const struct {
        const char* page;
        int field;
        const char16_t* text;
    } fields[] = {
        {"General", pages::CGeneralForm::kIdCommand, u"hello"},
        {"General", pages::CGeneralForm::kIdResponse, u""},
        {"Memory", pages::CSDRAMForm::kIdSize, u"1024"},
        {"I2C", pages::CI2CForm::kIdSlaveAddress, u"0x5D"},
        {"I2C", pages::CI2CForm::kIdByteCount, u"2"},
        {"I2C", pages::CI2CForm::kIdRegValue, u"0x00"},
        {"I2C", pages::CI2CForm::kIdRegAddressSize, u"1"},
        {"I2C", pages::CI2CForm::kIdRegAddress, u"0x00"},
        {"SPI", pages::CSPIForm::kIdClkFreq, u"1000"},
        {"SPI", pages::CSPIForm::kIdSize, u"128"},
        {"SPI", pages::CSPIForm::kIdTxFill, u"0xFF"},
        {"MDIO", pages::CMDIOForm::kIdPhyAddress, u"0x01"},
        {"MDIO", pages::CMDIOForm::kIdRegisterAddress, u"0x00"},
        {"MDIO", pages::CMDIOForm::kIdRegisterValue, u""},
        {"PLL", pages::CPLLForm::kIdFrequency, u"100000.000"},
        {"SPI Flash Emulator", pages::CSPIFEmuForm::kIdImageSize, u"0"},
    };
    for (const auto& f : fields) {
        testing_support::CFakeDeviceLink fake;
        fake.QueueAnswer("OK,100000000\r\n");
        testing_support::CMessageRecorder messages;
        const CreatedPage created = Create(f.page, fake);
        const auto& page = created.page;
        ASSERT_NE(page, nullptr) << f.page;
        EXPECT_EQ(testing_support::TextOf(*page, f.field), f.text)
            << f.page << " field " << f.field;
    }
}

// The names a few fields get from their labels, wherever the template places the label.
TEST(EveryPageField, IsNamedAfterItsOwnLabel)
{
    const struct {
        const char* page;
        int field;
        const char16_t* name;
    } fields[] = {
        {"General", pages::CGeneralForm::kIdCommand, u"Input command:"},
        {"General", pages::CGeneralForm::kIdResponse, u"Response:"},
        {"I/O", pages::CEIO::kIdPinList0, u"Pin 0:"},
        {"I/O", pages::CEIO::kIdPinList0 + 15, u"Pin 15:"},
        {"Memory", pages::CSDRAMForm::kIdSize, u"Size (in bytes):"}, // the label after the field
        {"Memory", pages::CSDRAMForm::kIdHexView, u"Hex dump:"},
        {"I2C", pages::CI2CForm::kIdSlaveAddress, u"Slave address:"},
        {"I2C", pages::CI2CForm::kIdBaudrate, u"I2C baudrate:"},
        {"SPI", pages::CSPIForm::kIdDataView, u"Data view:"},
        {"MDIO", pages::CMDIOForm::kIdRegisterAddress, u"PHY register address:"},
        {"PLL", pages::CPLLForm::kIdFrequency, u"PLL frequency (kHz):"},
    };
    for (const auto& f : fields) {
        testing_support::CFakeDeviceLink fake;
        fake.QueueAnswer("OK,100000000\r\n");
        testing_support::CMessageRecorder messages;
        const CreatedPage created = Create(f.page, fake);
        const auto& page = created.page;
        ASSERT_NE(page, nullptr) << f.page;
        EXPECT_EQ(page->Window().AccessibleName(f.field), f.name) << f.page << " field " << f.field;
    }
}
