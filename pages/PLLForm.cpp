#include "pages/PLLForm.h"

#include "res/Templates.h"

namespace pages {

CPLLForm::CPLLForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdPllForm), link) {}

}  // namespace pages
