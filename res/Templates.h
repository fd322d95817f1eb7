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
extern const ui::DialogTemplate kAboutTemplate;
extern const ui::DialogTemplate kMainTemplate;
extern const ui::DialogTemplate kGeneralTemplate;
extern const ui::DialogTemplate kMemoryTemplate;
extern const ui::DialogTemplate kI2cTemplate;
extern const ui::DialogTemplate kIoTemplate;
extern const ui::DialogTemplate kSpiTemplate;
extern const ui::DialogTemplate kI2sTemplate;
extern const ui::DialogTemplate kMdioTemplate;
extern const ui::DialogTemplate kPllTemplate;
extern const ui::DialogTemplate kCameraTemplate;
extern const ui::DialogTemplate kWaveformTemplate;
extern const ui::DialogTemplate kCanTemplate;
extern const ui::DialogTemplate kFlashEmulatorTemplate;

} // namespace res
