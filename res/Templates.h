#pragma once

#include <span>
#include <string>

#include "res/ResourceIds.h"
#include "ui/DialogTemplate.h"

namespace res {

// The template with this number; every template number of ResourceIds.h exists.
const ui::DialogTemplate& Template(int id);
// Every template of the program, each once.
std::span<const ui::DialogTemplate* const> AllTemplates();

// The string with this number, or an empty string.
std::u16string LoadString(int id);

// The template of each dialog, one per source file.
extern const ui::DialogTemplate kTemplate100;
extern const ui::DialogTemplate kTemplate102;
extern const ui::DialogTemplate kTemplate131;
extern const ui::DialogTemplate kTemplate133;
extern const ui::DialogTemplate kTemplate134;
extern const ui::DialogTemplate kTemplate135;
extern const ui::DialogTemplate kTemplate136;
extern const ui::DialogTemplate kTemplate137;
extern const ui::DialogTemplate kTemplate138;
extern const ui::DialogTemplate kTemplate139;
extern const ui::DialogTemplate kTemplate140;
extern const ui::DialogTemplate kTemplate141;
extern const ui::DialogTemplate kTemplate142;
extern const ui::DialogTemplate kTemplate143;

} // namespace res
