#include "pages/MDIOForm.h"

#include "res/Templates.h"

namespace pages {

CMDIOForm::CMDIOForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdMdioForm), link) {}

}  // namespace pages
