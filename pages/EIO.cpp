#include "pages/EIO.h"

#include "res/Templates.h"

namespace pages {

CEIO::CEIO(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdEioForm), link) {}

}  // namespace pages
