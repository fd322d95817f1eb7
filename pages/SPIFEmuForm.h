#pragma once

#include "pages/PageForm.h"

namespace pages {

// The SPI Flash Emulator page: loads an image and starts and stops the emulator.
class CSPIFEmuForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CSPIFEmuForm(device::IDeviceLink& link);
};

}  // namespace pages
