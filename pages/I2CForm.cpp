#include "pages/I2CForm.h"

#include "res/Templates.h"

namespace pages {

CI2CForm::CI2CForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdI2cForm), link) {}

}  // namespace pages
