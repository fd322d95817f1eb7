// One operation of each page with an operation, end to end: the page made from the panel's page
// table, driven by the operator's actions through the dialog driver, on the library's simulated
// adapter inside the process, and what the adapter really answered on screen.
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/LibraryDeviceLink.h"
#include "app/PageTable.h"
#include "core/TypedText.h"
#include "pages/EIO.h"
#include "pages/GeneralForm.h"
#include "pages/I2CForm.h"
#include "pages/MDIOForm.h"
#include "pages/PLLForm.h"
#include "pages/SDRAMForm.h"
#include "pages/SPIFEmuForm.h"
#include "pages/SPIForm.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/PageFixture.h"

namespace {

using namespace pages;

struct Step {
    enum Kind { Type, Click, Choose } kind;
    int id;
    const char16_t* text = u"";
    int index = 0;
};

struct Case {
    const char* caption; // the page's tab in the page table
    std::vector<Step> steps;
    int shownIn;               // the control (or data view) the result shows in
    bool view;                 // shownIn is a data view
    const char16_t* shows;     // what its text starts with
    const char16_t* box;       // the one message box the operation shows, or nullptr
    bool pinsReported = false; // the adapter's status reports the first pin's chosen slot
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.caption;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"General",
         {{Step::Type, CGeneralForm::kIdCommand, u"pll getfreq"},
          {Step::Click, CGeneralForm::kIdSend}},
         CGeneralForm::kIdResponse,
         false,
         u"OK,100000000",
         nullptr},
        {"Memory",
         {{Step::Type, CSDRAMForm::kIdSize, u"16"}, {Step::Click, CSDRAMForm::kIdReadMem}},
         CSDRAMForm::kIdHexView,
         true,
         u"00000000 : ",
         nullptr},
        {"I/O",
         {{Step::Choose, CEIO::kIdPinList0, u"", 1}, {Step::Click, CEIO::kIdUpdate}},
         CEIO::kIdPinList0,
         false,
         u"",
         u"Pinmux updated",
         true},
        {"I2C",
         {{Step::Click, CI2CForm::kIdReadReg}},
         CI2CForm::kIdRegValue,
         false,
         u"0x5A",
         nullptr},
        {"SPI",
         {{Step::Type, CSPIForm::kIdSize, u"8"}, {Step::Click, CSPIForm::kIdReadArray}},
         CSPIForm::kIdDataView,
         true,
         u"00000000 : 00 01 02 03 04 05 06 07",
         nullptr},
        {"MDIO",
         {{Step::Click, CMDIOForm::kIdRead}},
         CMDIOForm::kIdRegisterValue,
         false,
         u"0x1140",
         nullptr},
        {"PLL",
         {{Step::Type, CPLLForm::kIdFrequency, u"250000"},
          {Step::Click, CPLLForm::kIdSet},
          {Step::Type, CPLLForm::kIdFrequency, u""},
          {Step::Click, CPLLForm::kIdGet}},
         CPLLForm::kIdFrequency,
         false,
         u"250000.000",
         nullptr},
        // Nothing loaded: the adapter refuses to emulate an empty image, and the page says so.
        {"SPI Flash Emulator",
         {{Step::Type, CSPIFEmuForm::kIdImageSize, u"0"},
          {Step::Click, CSPIFEmuForm::kIdEmulatorStart}},
         CSPIFEmuForm::kIdImageSize,
         false,
         u"0",
         u"MERAKO cannot start SPI Flash emulator"},
    };
    return cases;
}

class PagesOnSim : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_NE(link.OpenDevice(), 0) << "the simulated adapter (MERAKO_DEVICE=sim)";
        for (const app::CPageEntry& entry : app::PageTable())
            if (std::string(entry.caption) == GetParam().caption)
                m_opened =
                    std::make_unique<testing_support::CHostedPage>(entry.make(link), messages);
        ASSERT_NE(m_opened, nullptr) << "no page " << GetParam().caption;
        driver = m_opened->driver.get();
    }
    void TearDown() override
    {
        m_opened.reset();
        link.CloseDevice();
    }

    app::CLibraryDeviceLink link;
    testing_support::CMessageRecorder messages;
    testing_support::IDialogDriver* driver = nullptr;

private:
    std::unique_ptr<testing_support::CHostedPage> m_opened;
};

std::string Name(const ::testing::TestParamInfo<Case>& info)
{
    return testing_support::CaptionName(info.param.caption);
}

} // namespace

TEST_P(PagesOnSim, AnOperationShowsWhatTheAdapterAnswered)
{
    const Case& c = GetParam();
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::Type:
            driver->SetText(step.id, step.text);
            break;
        case Step::Click:
            driver->Click(step.id);
            break;
        case Step::Choose:
            driver->Choose(step.id, step.index);
            break;
        }
    }
    const std::u16string shown = c.view ? driver->ViewText(c.shownIn) : driver->Text(c.shownIn);
    EXPECT_EQ(shown.substr(0, std::u16string(c.shows).size()), c.shows) << core::ToUtf8(shown);
    if (c.pinsReported) {
        char answer[1024] = {};
        ASSERT_NE(link.SendCommand("status\r\n", answer, sizeof answer), 0);
        const std::string slot = std::to_string(driver->ItemData(c.shownIn, 1));
        EXPECT_NE(std::string(answer).find(",pins " + slot + " "), std::string::npos) << answer;
    }
    std::vector<std::u16string> boxes;
    for (const auto& box : driver->Boxes())
        boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.box ? std::vector<std::u16string>{c.box} : std::vector<std::u16string>{});
}

INSTANTIATE_TEST_SUITE_P(PageTable, PagesOnSim, ::testing::ValuesIn(Cases()), Name);
