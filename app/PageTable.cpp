#include "app/PageTable.h"

#include <iterator>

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

// The panel's pages in tab order: a page's index is its tab's index.
constexpr CPageEntry kPageTable[] = {
    {"General", Make<pages::CGeneralForm>},
    {"Memory", Make<pages::CSDRAMForm>},
    {"I/O", Make<pages::CEIO>},
    {"I2C", Make<pages::CI2CForm>},
    {"SPI", Make<pages::CSPIForm>},
    {"I2S (Audio)", Make<pages::CI2SForm>},
    {"MDIO", Make<pages::CMDIOForm>},
    {"CAN", Make<pages::CCANForm>},
    {"Camera", Make<pages::CCameraForm>},
    {"Waveform generator", Make<pages::CWFGForm>},
    {"PLL", Make<pages::CPLLForm>},
    {"SPI Flash Emulator", Make<pages::CSPIFEmuForm>},
};
static_assert(std::size(kPageTable) <= kMaxPages);

} // namespace

std::span<const CPageEntry> PageTable()
{
    return kPageTable;
}

} // namespace app
