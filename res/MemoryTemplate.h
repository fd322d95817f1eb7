#pragma once

#include "ui/DialogTemplate.h"

namespace res {

// The Memory page: the IDs of its controls (the page takes them into its scope with `using enum`)
// and its template (MemoryTemplate.cpp).
namespace sdram_form {
enum Id : int {
    kIdHexView = 1005,
    kIdReadMem = 1006,
    kIdSize = 1007,
    kIdRestoreFromFile = 1009,
    kIdDumpIntoFile = 1053,
};
}

extern const ui::DialogTemplate kMemoryTemplate;

} // namespace res
