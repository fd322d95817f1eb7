/*
 * Carries out each adapter operation by calling the device library's own function for it and
 * handing its result back unchanged. Only SetVoltage makes a choice, since the library has one
 * function per level.
 */
#include "core/DeviceLink.h"

#include "merakolib.h"

namespace core {

std::string CLibraryDeviceLink::Bind()
{
    return {};
}

const void* CLibraryDeviceLink::Entry()
{
    return reinterpret_cast<const void*>(&MERAKO_OpenDevice);
}

int32_t CLibraryDeviceLink::OpenDevice()
{
    return MERAKO_OpenDevice();
}
int32_t CLibraryDeviceLink::CloseDevice()
{
    return MERAKO_CloseDevice();
}
int32_t CLibraryDeviceLink::SendCommand(const char* command, char* answer, int32_t size)
{
    return MERAKO_SendCommand(command, answer, size);
}
int32_t CLibraryDeviceLink::GetBuffer(unsigned char* buffer, uint32_t count)
{
    return MERAKO_GetBuffer(buffer, count);
}
int32_t CLibraryDeviceLink::PutBuffer(unsigned char* buffer, uint32_t count)
{
    return MERAKO_PutBuffer(buffer, count);
}
int32_t CLibraryDeviceLink::SetVoltage(wire::Voltage voltage)
{
    switch (voltage) {
    case wire::Voltage::Off:
        return MERAKO_SetExternalPowerLevel_Off();
    case wire::Voltage::V3_3:
        return MERAKO_SetExternalPowerLevel_3V3();
    case wire::Voltage::V2_5:
        return MERAKO_SetExternalPowerLevel_2V5();
    case wire::Voltage::V1_8:
        return MERAKO_SetExternalPowerLevel_1V8();
    }
    // Reached only with a value outside the four levels. Zero tells the caller that nothing was
    // switched, as IDeviceLink asks.
    return 0;
}

} // namespace core
