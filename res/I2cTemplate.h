#pragma once

#include "ui/DialogTemplate.h"

namespace res {

// The I2C page: the IDs of its controls (the page takes them into its scope with `using enum`) and
// its template (I2cTemplate.cpp).
namespace i2c_form {
enum Id : int {
    kIdFpgaI2c = 1010,
    kIdByteCount = 1011,
    kIdReadReg = 1012,
    kIdSlaveAddress = 1013,
    kIdWriteReg = 1014,
    kIdRegValue = 1015,
    kIdBaudrate = 1016,
    kIdRegAddressSize = 1017,
    kIdBusScan = 1018,
    kIdRegAddress = 1019,
    kIdReadArray = 1020,
    kIdWriteBuffer = 1021,
    kIdMcuI2c = 1050,
    kIdDataView = 1052,
};
}

extern const ui::DialogTemplate kI2cTemplate;

} // namespace res
