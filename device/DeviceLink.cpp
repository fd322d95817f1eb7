#include "device/DeviceLink.h"

#include "merakolib.h"
#include "ui/WaitCursor.h"

namespace device {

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
int32_t CLibraryDeviceLink::SetExternalPowerLevel_Off()
{
    return MERAKO_SetExternalPowerLevel_Off();
}
int32_t CLibraryDeviceLink::SetExternalPowerLevel_3V3()
{
    return MERAKO_SetExternalPowerLevel_3V3();
}
int32_t CLibraryDeviceLink::SetExternalPowerLevel_2V5()
{
    return MERAKO_SetExternalPowerLevel_2V5();
}
int32_t CLibraryDeviceLink::SetExternalPowerLevel_1V8()
{
    return MERAKO_SetExternalPowerLevel_1V8();
}

namespace {

// Runs one call of the wrapped link with the wait cursor shown.
template <class Call> int32_t Waiting(Call call)
{
    ui::CWaitCursor wait;
    return call();
}

} // namespace

int32_t CWaitingDeviceLink::OpenDevice()
{
    return Waiting([&] { return m_inner.OpenDevice(); });
}
int32_t CWaitingDeviceLink::CloseDevice()
{
    return Waiting([&] { return m_inner.CloseDevice(); });
}
int32_t CWaitingDeviceLink::SendCommand(const char* command, char* answer, int32_t size)
{
    return Waiting([&] { return m_inner.SendCommand(command, answer, size); });
}
int32_t CWaitingDeviceLink::GetBuffer(unsigned char* buffer, uint32_t count)
{
    return Waiting([&] { return m_inner.GetBuffer(buffer, count); });
}
int32_t CWaitingDeviceLink::PutBuffer(unsigned char* buffer, uint32_t count)
{
    return Waiting([&] { return m_inner.PutBuffer(buffer, count); });
}
int32_t CWaitingDeviceLink::SetExternalPowerLevel_Off()
{
    return Waiting([&] { return m_inner.SetExternalPowerLevel_Off(); });
}
int32_t CWaitingDeviceLink::SetExternalPowerLevel_3V3()
{
    return Waiting([&] { return m_inner.SetExternalPowerLevel_3V3(); });
}
int32_t CWaitingDeviceLink::SetExternalPowerLevel_2V5()
{
    return Waiting([&] { return m_inner.SetExternalPowerLevel_2V5(); });
}
int32_t CWaitingDeviceLink::SetExternalPowerLevel_1V8()
{
    return Waiting([&] { return m_inner.SetExternalPowerLevel_1V8(); });
}

} // namespace device
