// The SPI Flash Emulator page: image loading, emulator start and stop.
#include "res/FlashEmulatorTemplate.h"

namespace res {

using namespace ui;
using namespace ui::style;

namespace {

using enum spif_emu_form::Id;

// Rows give ID, kind, caption, x, y, width, height and styles. The label ends at 19 + 65 = 84, two
// units before its field at 86, so a longer caption needs the field moved too.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "Control", 7, 7, 386, 105, 0},
    {kNoId, Kind::Label, "Image size (bytes): ", 19, 25, 65, 8, 0},
    {kIdImageSize, Kind::Edit, "", 86, 23, 85, 14, kBorder | kAutoHScroll | kTabStop},
    {kIdEmulatorStart, Kind::PushButton, "Emulator start", 19, 42, 62, 14, kTabStop},
    {kIdEmulatorStop, Kind::PushButton, "Emulator stop", 109, 42, 62, 14, kTabStop},
    {kIdLoadFirmware, Kind::PushButton, "Load firmware", 185, 22, 69, 14, kTabStop},
};

} // namespace

// The number 143 is the key by which Template() finds this page.
const DialogTemplate kFlashEmulatorTemplate = {143, "", 458, 212, kControls};

} // namespace res
