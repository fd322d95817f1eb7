#pragma once

#include "pages/PageForm.h"

namespace pages {

// The MDIO page: reads and writes one PHY register.
class CMDIOForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CMDIOForm(device::IDeviceLink& link);
};

}  // namespace pages
