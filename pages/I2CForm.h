#pragma once

#include <cstdint>

#include "core/Operations.h"
#include "pages/PageForm.h"

namespace pages {

// The I2C page: registers, arrays, bus scans and bus speed on both I2C buses.
class CI2CForm final : public CPageForm {
public:
    // The page's controls, by their IDs in its template.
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

    // The page's dialog template (I2CForm.cpp).
    static const ui::DialogTemplate kTemplate;

    explicit CI2CForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

protected:
    void ConnectMessageMap() override;

private:
    void OnReadReg();
    void OnWriteReg();
    void OnReadArray();
    void OnWriteBuffer();
    void OnBusScan();
    void OnBusSpeed();

    int32_t Bus() const;
    // Where a register operation goes, as read from the fields when its button is pressed.
    core::I2cTarget ReadTarget() const;

    static const ui::MessageEntry<CI2CForm> kMessageMap[];
};

} // namespace pages
