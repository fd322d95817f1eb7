// SPI flash emulator page.
#include "res/Templates.h"

namespace res {

using namespace ui;

const DialogTemplate kTemplate143 = {143, "", 458, 212, "MS Shell Dlg", 8, {}};

}  // namespace res
