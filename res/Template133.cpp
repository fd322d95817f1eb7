// Memory page.
#include "res/Templates.h"

namespace res {

using namespace ui;

const DialogTemplate kTemplate133 = {133, "", 458, 212, "MS Shell Dlg", 8, {}};

}  // namespace res
