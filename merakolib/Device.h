#pragma once
// One adapter behind the nine calls: the backend a device string names, the checks every
// backend shares, the cause of each failure in words and the trace. MERAKOLIB keeps one for
// the process; libmerako one per handle. One caller at a time: the owner serialises.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "merakolib/Backend.h"
#include "merakolib/Trace.h"

namespace merakolib {

class CDevice {
public:
    CDevice();
    ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // Opens the adapter device names (a MERAKO_DEVICE value), dropping the one open before.
    // MERAKO_TRACE is read again.
    Status Open(std::string_view device);
    Status Close();
    // command: zero-terminated; answer: size bytes (size >= 1) that receive the answer and a
    // zero; *length (may be null) the answer bytes written.
    Status SendCommand(const char* command, char* answer, int32_t size, std::size_t* length);
    Status GetBuffer(uint8_t* buffer, uint32_t count);
    Status PutBuffer(const uint8_t* buffer, uint32_t count);
    Status SetVoltage(wire::Voltage voltage);

    // What the next Open may open beside what the string names.
    void SetRules(const BackendRules& rules) { m_rules = rules; }

    bool IsOpen() const { return m_backend != nullptr; }
    // The adapter's memory size; 0 when it reports none (a maker's library).
    uint32_t MemorySize() const;
    // The open adapter is our simulated one (CBackend::PeerIsSimulator); false while none is open.
    bool PeerIsSimulator() const { return m_backend && m_backend->PeerIsSimulator(); }
    // The device string of the last Open.
    const std::string& Device() const { return m_device; }
    // Why the last call failed, in words ("tcp:127.0.0.1:1: connection refused"); "" after a
    // success.
    const std::string& Cause() const { return m_cause; }
    // The last Open failed on a device string that names nothing readable (not "none").
    bool Unparsable() const { return m_unparsable; }

private:
    class CCall;

    std::unique_ptr<CBackend> m_backend;
    CTrace m_trace;
    bool m_traceConfigured = false;
    std::string m_device;
    BackendRules m_rules;
    std::string m_cause;
    bool m_unparsable = false;
};

} // namespace merakolib
