// I2C page.
#include "res/Templates.h"

namespace res {

using namespace ui;

const DialogTemplate kTemplate134 = {134, "", 512, 212, "MS Shell Dlg", 8, {}};

}  // namespace res
