#pragma once

#include "pages/PageForm.h"

namespace pages {

// The External I/O page: the function of each of the sixteen pins.
class CEIO final : public CPageForm {
    Q_OBJECT

public:
    explicit CEIO(device::IDeviceLink& link);
};

}  // namespace pages
