#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "wire/Voltage.h"

namespace sim {

// The external I/O voltage is the panel's one list of levels.
using Voltage = wire::Voltage;

// The simulated MERAKO adapter: one command interpreter over a set of device models.
// Used in-process by MERAKOLIB and over the wire by merako-sim. Not thread-safe: its owner
// serialises the calls, as the real adapter's link does.
class CSimulatedAdapter {
public:
    static constexpr uint32_t kMemorySize = 32u * 1024u * 1024u;
    // The longest answer, CR LF included; it always fits a 1,024-byte buffer with its zero.
    static constexpr std::size_t kMaxAnswer = 1023;

    CSimulatedAdapter();
    ~CSimulatedAdapter();
    CSimulatedAdapter(const CSimulatedAdapter&) = delete;
    CSimulatedAdapter& operator=(const CSimulatedAdapter&) = delete;

    // Interprets one command text (trailing CR LF optional, any bytes allowed) and returns
    // the answer: "OK", "OK,v1,v2,..." or "ERR,reason", always ending in CR LF, never
    // longer than kMaxAnswer bytes.
    std::string Execute(std::string_view command);

    // Bulk access to the memory buffer from its start. False, and nothing copied or
    // changed, when count exceeds the memory size.
    bool ReadMemory(uint8_t* out, uint32_t count) const;
    bool WriteMemory(const uint8_t* data, uint32_t count);
    uint32_t MemorySize() const { return kMemorySize; }

    bool SetVoltage(Voltage voltage);
    Voltage GetVoltage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace sim
