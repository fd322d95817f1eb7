// PLL page.
#include "res/Templates.h"

namespace res {

using namespace ui;

const DialogTemplate kTemplate139 = {139, "", 458, 212, "MS Shell Dlg", 8, {}};

}  // namespace res
