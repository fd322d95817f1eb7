#pragma once

#include "ui/DialogTemplate.h"

namespace res {

// The SPI Flash Emulator page: the IDs of its controls (the page takes them into its scope with
// `using enum`) and its template (FlashEmulatorTemplate.cpp).
namespace spif_emu_form {
enum Id : int {
    kIdImageSize = 1056,
    kIdEmulatorStart = 1058,
    kIdEmulatorStop = 1059,
    kIdLoadFirmware = 1060,
};
}

extern const ui::DialogTemplate kFlashEmulatorTemplate;

} // namespace res
