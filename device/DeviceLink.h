#pragma once

#include <cstdint>

#include "core/DeviceLink.h"

namespace device {

using core::CLibraryDeviceLink;
using core::IDeviceLink;

// Shows the wait cursor while each call of the wrapped link is under way: every call blocks
// the panel until the adapter has answered.
class CWaitingDeviceLink final : public IDeviceLink {
public:
    explicit CWaitingDeviceLink(IDeviceLink& inner) : m_inner(inner) {}
    int32_t OpenDevice() override;
    int32_t CloseDevice() override;
    int32_t SendCommand(const char* command, char* answer, int32_t size) override;
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t SetExternalPowerLevel_Off() override;
    int32_t SetExternalPowerLevel_3V3() override;
    int32_t SetExternalPowerLevel_2V5() override;
    int32_t SetExternalPowerLevel_1V8() override;

private:
    IDeviceLink& m_inner;
};

} // namespace device
