#include "app/PageTable.h"

#include <array>
#include <iterator>

#include "app/ShellTemplates.h"
#include "pages/EIO.h"
#include "pages/GeneralForm.h"
#include "pages/I2CForm.h"
#include "pages/MDIOForm.h"
#include "pages/NoticeForms.h"
#include "pages/PLLForm.h"
#include "pages/SDRAMForm.h"
#include "pages/SPIFEmuForm.h"
#include "pages/SPIForm.h"

namespace app {

namespace {

template <class Page> std::unique_ptr<pages::CPageForm> Make(core::IDeviceLink& link)
{
    return std::make_unique<Page>(link);
}

using namespace pages;
constexpr int kNone = ui::kNoId;

// The panel's pages in tab order: a page's index is its tab's index. A page's picture shows
// what the page is for after one press of one of its buttons: the Response after a command, a
// dump after a read.
constexpr CPageEntry kPageTable[] = {
    {"General", &CGeneralForm::kTemplate, Make<CGeneralForm>, CGeneralForm::kIdSend},
    {"Memory", &CSDRAMForm::kTemplate, Make<CSDRAMForm>, CSDRAMForm::kIdReadMem},
    {"I/O", &CEIO::kTemplate, Make<CEIO>, kNone},
    {"I2C", &CI2CForm::kTemplate, Make<CI2CForm>, CI2CForm::kIdBusScan},
    {"SPI", &CSPIForm::kTemplate, Make<CSPIForm>, CSPIForm::kIdReadArray},
    {"I2S (Audio)", &CI2SForm::kTemplate, Make<CI2SForm>, kNone},
    {"MDIO", &CMDIOForm::kTemplate, Make<CMDIOForm>, CMDIOForm::kIdRead},
    {"CAN", &CCANForm::kTemplate, Make<CCANForm>, kNone},
    {"Camera", &CCameraForm::kTemplate, Make<CCameraForm>, kNone},
    {"Waveform generator", &CWFGForm::kTemplate, Make<CWFGForm>, kNone},
    {"PLL", &CPLLForm::kTemplate, Make<CPLLForm>, kNone},
    {"SPI Flash Emulator", &CSPIFEmuForm::kTemplate, Make<CSPIFEmuForm>, kNone},
};
static_assert(std::size(kPageTable) <= kMaxPages);

constexpr auto kAllTemplates = [] {
    std::array<const ui::DialogTemplate*, std::size(kPageTable) + 2> all{&kMainTemplate,
                                                                         &kAboutTemplate};
    for (std::size_t i = 0; i < std::size(kPageTable); ++i)
        all[i + 2] = kPageTable[i].dialogTemplate;
    return all;
}();

} // namespace

std::span<const CPageEntry> PageTable()
{
    return kPageTable;
}

std::span<const ui::DialogTemplate* const> AllTemplates()
{
    return kAllTemplates;
}

} // namespace app
