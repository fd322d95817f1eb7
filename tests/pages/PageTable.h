#pragma once

#include <memory>
#include <span>

#include "core/DeviceLink.h"
#include "pages/EIO.h"
#include "pages/GeneralForm.h"
#include "pages/I2CForm.h"
#include "pages/MDIOForm.h"
#include "pages/NoticeForms.h"
#include "pages/PLLForm.h"
#include "pages/PageForm.h"
#include "pages/SDRAMForm.h"
#include "pages/SPIFEmuForm.h"
#include "pages/SPIForm.h"

namespace testing_support {

// The panel's twelve pages in tab order, with their captions, for the tables that run over
// every page; written here so that the page tests need nothing of the application shell.
struct PageKind {
    const char* caption;
    std::unique_ptr<pages::CPageForm> (*make)(core::IDeviceLink& link);
};

template <class Page> std::unique_ptr<pages::CPageForm> MakePage(core::IDeviceLink& link)
{
    return std::make_unique<Page>(link);
}

inline constexpr PageKind kPages[] = {
    {"General", MakePage<pages::CGeneralForm>},
    {"Memory", MakePage<pages::CSDRAMForm>},
    {"I/O", MakePage<pages::CEIO>},
    {"I2C", MakePage<pages::CI2CForm>},
    {"SPI", MakePage<pages::CSPIForm>},
    {"I2S (Audio)", MakePage<pages::CI2SForm>},
    {"MDIO", MakePage<pages::CMDIOForm>},
    {"CAN", MakePage<pages::CCANForm>},
    {"Camera", MakePage<pages::CCameraForm>},
    {"Waveform generator", MakePage<pages::CWFGForm>},
    {"PLL", MakePage<pages::CPLLForm>},
    {"SPI Flash Emulator", MakePage<pages::CSPIFEmuForm>},
};

} // namespace testing_support
