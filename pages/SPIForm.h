#pragma once

#include "pages/PageForm.h"

namespace pages {

// The SPI page: configures SPI bus 1 and reads bytes from it.
class CSPIForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CSPIForm(device::IDeviceLink& link);
};

}  // namespace pages
