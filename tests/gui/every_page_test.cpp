// What every page shares, checked on each page of the page table: what it shows and sends
// when it is created, and that Enter and Escape in a field do nothing.
#include <QAccessible>
#include <QLineEdit>
#include <QTest>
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
#include "pages/SDRAMForm.h"
#include "pages/SPIFEmuForm.h"
#include "pages/SPIForm.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/support/Recorders.h"
#include "ui/qt/QtDialog.h"

namespace {

using Commands = std::vector<std::string>;

// A page of the page table, created as the tab control creates it, on a fake adapter whose
// frequency read at creation answers.
class EveryPage : public ::testing::TestWithParam<int> {
protected:
    // The answer must be queued before Create, which is when the PLL page reads its frequency. On
    // the other pages it stays in the queue unused.
    void SetUp() override
    {
        fake.QueueAnswer("OK,100000000\r\n");
        m_host.resize(800, 400);
        page = app::PageTable()[GetParam()].make(fake);
        page->Create(ui::qt::ToHandle(&m_host));
        ui::qt::Widget(*page)->setGeometry(0, 0, 800, 400);
        ui::qt::Widget(*page)->show();
        m_host.show();
    }

    testing_support::CFakeDeviceLink fake;
    testing_support::CMessageRecorder messages;
    QWidget m_host;
    // Declared last and so destroyed first, while the host widget and the fake it was made with
    // still exist.
    std::unique_ptr<pages::CPageForm> page;
};

// Test names may not hold spaces or punctuation, so only letters and digits are kept: "I/O"
// becomes "IO" and "SPI Flash Emulator" becomes "SPIFlashEmulator".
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
    // Commands() lists only SendCommand. Equal counts prove that the page didn't open the device,
    // move a buffer or set a voltage either.
    EXPECT_EQ(fake.calls.size(), fake.Commands().size()) << "no other call either";
    EXPECT_TRUE(messages.messages.empty());
}

TEST_P(EveryPage, EnterAndEscapeInAFieldDoNothing)
{
    // Forgets the frequency read of the PLL page, so that any call found at the end came from a
    // key.
    fake.calls.clear();
    std::vector<QWidget*> targets;
    for (QLineEdit* field : ui::qt::Widget(*page)->findChildren<QLineEdit*>())
        targets.push_back(field);
    if (targets.empty())
        targets.push_back(ui::qt::Widget(*page)); // a notice page: the keys reach the page itself
    for (QWidget* target : targets) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // The keypad's Enter is a key of its own in Qt, apart from Return, and both must be
        // harmless.
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(target, Qt::Key_Escape);
        // Checked after each target, so that a page closed by Escape is noticed at once and not
        // after further keys.
        EXPECT_TRUE(ui::qt::Widget(*page)->isVisible()) << "Escape must not close the page";
    }
    EXPECT_TRUE(fake.calls.empty()) << "Enter must not press a button";
    EXPECT_TRUE(messages.messages.empty());
}

// A screen reader announces each field and list by the label a sighted operator reads beside it;
// buttons and radios by their own captions.
TEST_P(EveryPage, EveryFieldAndListIsNamedForAssistiveTechnology)
{
    for (const ui::ControlTemplate& control : page->Template().controls) {
        // Without an id of its own a control cannot be looked up on the page.
        if (control.id == ui::kNoId)
            continue;
        QWidget* widget = ui::qt::Item(*page, control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << control.id;
        // Two views of the same name: what Qt tells a screen reader, and what the page's window
        // reports for the control. For fields and lists they must agree and not be empty.
        const QString announced = accessible->text(QAccessible::Name);
        const QString name = QString::fromStdU16String(page->Window().AccessibleName(control.id));
        switch (control.kind) {
        case ui::Kind::Edit:
        case ui::Kind::DropList:
            EXPECT_FALSE(name.isEmpty()) << "control " << control.id << " is unnamed";
            EXPECT_EQ(announced, name) << "control " << control.id;
            // The ampersand only marks a label's shortcut letter and must not be read out.
            EXPECT_FALSE(name.contains('&')) << name.toStdString();
            break;
        case ui::Kind::PushButton:
        case ui::Kind::RadioButton:
            // Buttons and radios are compared with the caption in their template, again without
            // the shortcut mark, so a nearby label can't replace it.
            EXPECT_EQ(announced, QString::fromUtf8(control.text).remove('&'))
                << "control " << control.id << " keeps its caption";
            break;
        default:
            break;
        }
    }
}

// Makes one set of tests per row of the page table. The range excludes its end, so the last index
// is size - 1, and a page added to the table is covered without a change here.
INSTANTIATE_TEST_SUITE_P(PageTable, EveryPage,
                         ::testing::Range(0, static_cast<int>(app::PageTable().size())), Caption);

// The text each field shows when its page is created.
TEST(EveryPageField, StartsWithItsInitialText)
{
    // Pages are named by caption and not by position, so the rows stay right if the table is
    // reordered.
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
        // The PLL row depends on this answer: 100000000 Hz is shown as "100000.000" kHz.
        fake.QueueAnswer("OK,100000000\r\n");
        testing_support::CMessageRecorder messages;
        QWidget host;
        std::unique_ptr<pages::CPageForm> page;
        // A caption that matches no entry leaves page null, and the ASSERT after the loop reports
        // it before it is used.
        for (const app::CPageEntry& entry : app::PageTable())
            if (std::string(entry.caption) == f.page)
                page = entry.make(fake);
        ASSERT_NE(page, nullptr) << f.page;
        // The field texts are read straight after creation; the host is never shown.
        page->Create(ui::qt::ToHandle(&host));
        EXPECT_EQ(testing_support::TextOf(*page, f.field), f.text)
            << f.page << " field " << f.field;
    }
}

// The names a few fields get from their labels, wherever the template places the label.
TEST(EveryPageField, IsNamedAfterItsOwnLabel)
{
    // The names keep the label's colon. Pins 0 and 15 stand for both ends of the row of pin lists.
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
        // A fresh fake, host and page for each row, so nothing carries over from one page to the
        // next.
        testing_support::CFakeDeviceLink fake;
        fake.QueueAnswer("OK,100000000\r\n");
        testing_support::CMessageRecorder messages;
        QWidget host;
        std::unique_ptr<pages::CPageForm> page;
        for (const app::CPageEntry& entry : app::PageTable())
            if (std::string(entry.caption) == f.page)
                page = entry.make(fake);
        ASSERT_NE(page, nullptr) << f.page;
        page->Create(ui::qt::ToHandle(&host));
        // Asks the page's window for the name; that Qt announces the same one is checked by the
        // test over the whole page table.
        EXPECT_EQ(page->Window().AccessibleName(f.field), f.name) << f.page << " field " << f.field;
    }
}
