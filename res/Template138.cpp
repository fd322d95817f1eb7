// MDIO page.
#include "res/Templates.h"

namespace res {

using namespace ui;

const DialogTemplate kTemplate138 = {138, "", 458, 212, "MS Shell Dlg", 8, {}};

}  // namespace res
