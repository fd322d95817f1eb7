/*
 * Sends each device call through the one virtual method Around: every method wraps its inner call
 * in a lambda, hands that over as a CDeviceCall and returns what Around returns. The inner link is
 * reached only when Around invokes the call.
 */
#include "core/ForwardingDeviceLink.h"

namespace core {

int32_t CForwardingDeviceLink::OpenDevice()
{
    auto call = [this] { return m_inner.OpenDevice(); };
    // CDeviceCall holds just a pointer to the local lambda, so an override of Around must not keep
    // it after returning.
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
int32_t CForwardingDeviceLink::SetVoltage(wire::Voltage voltage)
{
    auto call = [&] { return m_inner.SetVoltage(voltage); };
    return Around(CDeviceCall(call));
}

} // namespace core
