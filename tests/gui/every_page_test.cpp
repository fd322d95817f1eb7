// What every page shares, checked on each page of the page table: what it shows and sends
// when it is created, and that Enter and Escape in a field do nothing.
#include <QLineEdit>
#include <QTest>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/MERAKOTabCtrl.h"
#include "pages/GeneralForm.h"
#include "pages/I2CForm.h"
#include "pages/MDIOForm.h"
#include "pages/PLLForm.h"
#include "pages/SDRAMForm.h"
#include "pages/SPIFEmuForm.h"
#include "pages/SPIForm.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/support/Recorders.h"

namespace {

using Commands = std::vector<std::string>;

// A page of the page table, created as the tab control creates it, on a fake adapter whose
// frequency read at creation answers.
class EveryPage : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        fake.QueueAnswer("OK,100000000\r\n");
        m_host.resize(800, 400);
        page = app::PageTable()[GetParam()].make(fake);
        page->Create(&m_host);
        page->setGeometry(0, 0, 800, 400);
        page->show();
        m_host.show();
    }

    testing_support::CFakeDeviceLink fake;
    testing_support::CMessageRecorder messages;
    QWidget m_host;
    std::unique_ptr<pages::CPageForm> page;
};

std::string Caption(const ::testing::TestParamInfo<int>& info)
{
    std::string name;
    for (const char* c = app::PageTable()[info.param].caption; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

// The only exchange that no operator action starts is the PLL page reading the frequency.
Commands SentAtCreation(const std::string& caption)
{
    return caption == "PLL" ? Commands{"pll getfreq\r\n"} : Commands{};
}

} // namespace

TEST_P(EveryPage, SendsNothingAtCreationButThePllRead)
{
    EXPECT_EQ(fake.Commands(), SentAtCreation(app::PageTable()[GetParam()].caption));
    EXPECT_EQ(fake.calls.size(), fake.Commands().size()) << "no other call either";
    EXPECT_TRUE(messages.messages.empty());
}

TEST_P(EveryPage, EnterAndEscapeInAFieldDoNothing)
{
    fake.calls.clear();
    std::vector<QWidget*> targets;
    for (QLineEdit* field : page->findChildren<QLineEdit*>())
        targets.push_back(field);
    if (targets.empty())
        targets.push_back(page.get()); // a notice page: the keys reach the page itself
    for (QWidget* target : targets) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(page->isVisible()) << "Escape must not close the page";
    }
    EXPECT_TRUE(fake.calls.empty()) << "Enter must not press a button";
    EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(PageTable, EveryPage,
                         ::testing::Range(0, static_cast<int>(app::PageTable().size())), Caption);

// The text each field shows when its page is created.
TEST(EveryPageField, StartsWithItsInitialText)
{
    const struct {
        const char* page;
        int field;
        const char* text;
    } fields[] = {
        {"General", pages::CGeneralForm::kIdCommand, "hello"},
        {"General", pages::CGeneralForm::kIdResponse, ""},
        {"Memory", pages::CSDRAMForm::kIdSize, "1024"},
        {"I2C", pages::CI2CForm::kIdSlaveAddress, "0x5D"},
        {"I2C", pages::CI2CForm::kIdByteCount, "2"},
        {"I2C", pages::CI2CForm::kIdRegValue, "0x00"},
        {"I2C", pages::CI2CForm::kIdRegAddressSize, "1"},
        {"I2C", pages::CI2CForm::kIdRegAddress, "0x00"},
        {"SPI", pages::CSPIForm::kIdClkFreq, "1000"},
        {"SPI", pages::CSPIForm::kIdSize, "128"},
        {"SPI", pages::CSPIForm::kIdTxFill, "0xFF"},
        {"MDIO", pages::CMDIOForm::kIdPhyAddress, "0x01"},
        {"MDIO", pages::CMDIOForm::kIdRegisterAddress, "0x00"},
        {"MDIO", pages::CMDIOForm::kIdRegisterValue, ""},
        {"PLL", pages::CPLLForm::kIdFrequency, "100000.000"},
        {"SPI Flash Emulator", pages::CSPIFEmuForm::kIdImageSize, "0"},
    };
    for (const auto& f : fields) {
        testing_support::CFakeDeviceLink fake;
        fake.QueueAnswer("OK,100000000\r\n");
        testing_support::CMessageRecorder messages;
        QWidget host;
        std::unique_ptr<pages::CPageForm> page;
        for (const app::CPageEntry& entry : app::PageTable())
            if (std::string(entry.caption) == f.page)
                page = entry.make(fake);
        ASSERT_NE(page, nullptr) << f.page;
        page->Create(&host);
        EXPECT_EQ(page->GetDlgItemText(f.field), f.text) << f.page << " field " << f.field;
    }
}
