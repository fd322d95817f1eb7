#pragma once

#include <string>

#include "res/ResourceIds.h"
#include "ui/DialogTemplate.h"

namespace res {

// The string with this number, or an empty string.
std::u16string LoadString(int id);

// The templates of the main window and the About box (MainTemplates.cpp). Each page's template
// comes with its own header (GeneralTemplate.h, ...).
extern const ui::DialogTemplate kAboutTemplate;
extern const ui::DialogTemplate kMainTemplate;

} // namespace res
