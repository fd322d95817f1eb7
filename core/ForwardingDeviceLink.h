#pragma once

#include <cstdint>
#include <type_traits>

#include "core/DeviceLink.h"

namespace core {

// One call of an inner link, handed to CForwardingDeviceLink::Around by reference: it costs no
// allocation, so a wrapper adds nothing measurable to a command's round trip.
class CDeviceCall {
public:
    template <class Call>
    requires(!std::is_same_v<std::remove_cvref_t<Call>, CDeviceCall>) explicit CDeviceCall(
        Call& call)
        : m_call(&call), m_invoke([](void* c) -> int32_t { return (*static_cast<Call*>(c))(); })
    {
    }
    int32_t operator()() const { return m_invoke(m_call); }

private:
    void* m_call;
    int32_t (*m_invoke)(void*);
};

// The base of every link that wraps another: each call goes to the inner link
// through Around, so a wrapper that does the same thing around every call (a wait cursor,
// opening the device on first use) overrides Around alone, and one that treats a call apart
// overrides that call.
class CForwardingDeviceLink : public IDeviceLink {
public:
    explicit CForwardingDeviceLink(IDeviceLink& inner) : m_inner(inner) {}

    int32_t OpenDevice() override;
    int32_t CloseDevice() override;
    int32_t SendCommand(const char* command, char* answer, int32_t size) override;
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t SetVoltage(wire::Voltage voltage) override;

protected:
    IDeviceLink& Inner() { return m_inner; }
    // Runs one call of the inner link and returns its result.
    virtual int32_t Around(const CDeviceCall& call) { return call(); }

private:
    IDeviceLink& m_inner;
};

} // namespace core
