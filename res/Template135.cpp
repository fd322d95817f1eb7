// External I/O page.
#include "res/Templates.h"

namespace res {

using namespace ui;

const DialogTemplate kTemplate135 = {135, "", 458, 212, "MS Shell Dlg", 8, {}};

}  // namespace res
