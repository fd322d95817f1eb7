#include "pages/SPIFEmuForm.h"

#include "res/Templates.h"

namespace pages {

CSPIFEmuForm::CSPIFEmuForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdSpifEmuForm), link) {}

}  // namespace pages
