#pragma once

#include "pages/PageForm.h"

namespace pages {

// The I2C page: registers, arrays, bus scans and bus speed on both I2C buses.
class CI2CForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CI2CForm(device::IDeviceLink& link);
};

}  // namespace pages
