#pragma once

#include "pages/PageForm.h"

namespace pages {

// The Memory page: the adapter's memory buffer as a hex dump, saved to and restored from files.
class CSDRAMForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CSDRAMForm(device::IDeviceLink& link);
};

}  // namespace pages
