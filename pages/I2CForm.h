#pragma once

#include <cstdint>

#include "core/Operations.h"
#include "pages/PageForm.h"
#include "res/I2cTemplate.h"

namespace pages {

// The I2C page: registers, arrays, bus scans and bus speed on both I2C buses.
class CI2CForm final : public CPageForm {
public:
    explicit CI2CForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

    using enum res::i2c_form::Id;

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
