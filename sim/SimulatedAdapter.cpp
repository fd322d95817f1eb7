#include "sim/SimulatedAdapter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sim {

// A first cut that answers the greeting and the PLL frequency; the device models follow.
struct CSimulatedAdapter::Impl {
    std::vector<uint8_t> memory = std::vector<uint8_t>(kMemorySize, 0);
    Voltage voltage = Voltage::Off;
    uint32_t pllHz = 100'000'000;
};

CSimulatedAdapter::CSimulatedAdapter() : m_impl(std::make_unique<Impl>()) {}
CSimulatedAdapter::~CSimulatedAdapter() = default;

std::string CSimulatedAdapter::Execute(std::string_view command)
{
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
        command.remove_suffix(1);
    if (command == "hello")
        return "OK,MERAKO simulated adapter\r\n";
    if (command == "pll getfreq")
        return "OK," + std::to_string(m_impl->pllHz) + "\r\n";
    return "ERR,unknown command\r\n";
}

bool CSimulatedAdapter::ReadMemory(uint8_t* out, uint32_t count) const
{
    if (count > kMemorySize)
        return false;
    if (count)
        std::memcpy(out, m_impl->memory.data(), count);
    return true;
}

bool CSimulatedAdapter::WriteMemory(const uint8_t* data, uint32_t count)
{
    if (count > kMemorySize)
        return false;
    if (count)
        std::memcpy(m_impl->memory.data(), data, count);
    return true;
}

bool CSimulatedAdapter::SetVoltage(Voltage voltage)
{
    m_impl->voltage = voltage;
    return true;
}

Voltage CSimulatedAdapter::GetVoltage() const { return m_impl->voltage; }

}  // namespace sim
