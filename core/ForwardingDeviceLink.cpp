#include "core/ForwardingDeviceLink.h"

namespace core {

int32_t CForwardingDeviceLink::OpenDevice()
{
    auto call = [this] { return m_inner.OpenDevice(); };
    return Around(CDeviceCall(call));
}
int32_t CForwardingDeviceLink::CloseDevice()
{
    auto call = [this] { return m_inner.CloseDevice(); };
    return Around(CDeviceCall(call));
}
int32_t CForwardingDeviceLink::SendCommand(const char* command, char* answer, int32_t size)
{
    auto call = [&] { return m_inner.SendCommand(command, answer, size); };
    return Around(CDeviceCall(call));
}
int32_t CForwardingDeviceLink::GetBuffer(unsigned char* buffer, uint32_t count)
{
    auto call = [&] { return m_inner.GetBuffer(buffer, count); };
    return Around(CDeviceCall(call));
}
int32_t CForwardingDeviceLink::PutBuffer(unsigned char* buffer, uint32_t count)
{
    auto call = [&] { return m_inner.PutBuffer(buffer, count); };
    return Around(CDeviceCall(call));
}
int32_t CForwardingDeviceLink::SetExternalPowerLevel_Off()
{
    auto call = [this] { return m_inner.SetExternalPowerLevel_Off(); };
    return Around(CDeviceCall(call));
}
int32_t CForwardingDeviceLink::SetExternalPowerLevel_3V3()
{
    auto call = [this] { return m_inner.SetExternalPowerLevel_3V3(); };
    return Around(CDeviceCall(call));
}
int32_t CForwardingDeviceLink::SetExternalPowerLevel_2V5()
{
    auto call = [this] { return m_inner.SetExternalPowerLevel_2V5(); };
    return Around(CDeviceCall(call));
}
int32_t CForwardingDeviceLink::SetExternalPowerLevel_1V8()
{
    auto call = [this] { return m_inner.SetExternalPowerLevel_1V8(); };
    return Around(CDeviceCall(call));
}

} // namespace core
