// SPI page.
#include "res/Templates.h"

namespace res {

using namespace ui;

const DialogTemplate kTemplate136 = {136, "", 513, 212, "MS Shell Dlg", 8, {}};

}  // namespace res
