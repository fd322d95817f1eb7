/*
 * Puts a wait cursor around every operation of another link. Each method hands its arguments
 * unchanged to the wrapped link through one helper and returns that link's result as it came, so
 * callers see the same behaviour as without the wrapper. The wrapped link is held by reference and
 * has to outlive this object.
 */
#include "device/DeviceLink.h"

#include "device/WaitCursor.h"

namespace device {

namespace {

// Runs one call of the wrapped link with the wait cursor shown.
template <class Call> int32_t Waiting(Call call)
{
    // Lives until the call's result has been taken, so the cursor is restored on return and also
    // when the call throws.
    CWaitCursor wait;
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
