#include "pages/SPIForm.h"

#include "res/Templates.h"

namespace pages {

CSPIForm::CSPIForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdSpiForm), link) {}

}  // namespace pages
