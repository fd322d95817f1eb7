#include "pages/SDRAMForm.h"

#include "res/Templates.h"

namespace pages {

CSDRAMForm::CSDRAMForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdSdramForm), link) {}

}  // namespace pages
