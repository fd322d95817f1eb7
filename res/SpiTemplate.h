#pragma once

#include "ui/DialogTemplate.h"

namespace res {

// The SPI page: the IDs of its controls (the page takes them into its scope with `using enum`) and
// its template (SpiTemplate.cpp).
namespace spi_form {
enum Id : int {
    kIdReadArray = 1040,
    kIdDataView = 1041,
    kIdConfigure = 1042,
    kIdNcsPolarity = 1043,
    kIdClkPolarity = 1044,
    kIdClkPhase = 1045,
    kIdFirstBit = 1046,
    kIdClkFreq = 1047,
    kIdSize = 1048,
    kIdTxFill = 1049,
};
}

extern const ui::DialogTemplate kSpiTemplate;

} // namespace res
