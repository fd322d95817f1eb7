#pragma once

#include <cstdint>

#include "device/Exchange.h"
#include "pages/PageForm.h"
#include "res/ResourceIds.h"
#include "views/HexEdit.h"

namespace pages {

// The I2C page: registers, arrays, bus scans and bus speed on both I2C buses.
class CI2CForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CI2CForm(device::IDeviceLink& link);

    bool OnInitDialog() override;

    views::CHEXEdit& DataView() { return m_dataView; }

    using enum res::i2c_form::Id;

protected:
    void ConnectMessageMap() override;

private:
    // Where a register operation goes, as read from the fields when its button is pressed.
    struct Target {
        int32_t bus;
        uint32_t slave;       // low 16 bits of the field
        uint32_t addressSize; // 0 to 4 pass the size check
        uint32_t address;
    };

    void OnReadReg();
    void OnWriteReg();
    void OnReadArray();
    void OnWriteBuffer();
    void OnBusScan();
    void OnBusSpeed();

    int32_t Bus() const;
    Target ReadTarget() const;
    // Shows "4 byte max reg address allowed" for a size above 4; true when the size passes.
    bool CheckAddressSize(const Target& target);
    // Points the device at the register before a read: the address write for sizes 1 to 4, or
    // nothing for size 0. False, reported, when the exchange fails or the device does not answer.
    bool PointAtRegister(const Target& target, device::CAnswerBuffer& answer);

    views::CHEXEdit m_dataView;

    static const ui::MessageEntry<CI2CForm> kMessageMap[];
};

} // namespace pages
