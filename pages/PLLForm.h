#pragma once

#include "pages/PageForm.h"

namespace pages {

// The PLL page: sets and reads the PLL frequency.
class CPLLForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CPLLForm(device::IDeviceLink& link);
};

}  // namespace pages
