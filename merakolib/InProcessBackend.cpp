// The default backend: the simulated adapter inside the process, with no wire in between.
#include <algorithm>
#include <cstring>

#include "merakolib/Backend.h"
#include "sim/SimulatedAdapter.h"

namespace merakolib {

namespace {

class CInProcessBackend final : public CBackend {
public:
    // Must run before the other methods, which use m_adapter without a null check. Opening again
    // discards the old adapter with its memory and state.
    Status Open() override
    {
        // A fresh adapter at every open, as a real one is after power-up.
        m_adapter = std::make_unique<sim::CSimulatedAdapter>();
        return Status::Ok;
    }

    Status SendCommand(std::string_view command, char* answer, std::size_t size,
                       std::size_t* length) override
    {
        const std::string reply = m_adapter->Execute(command);
        // One byte is kept for the zero: with size 4, a reply of "HELLO" is cut to "HEL". A size
        // of 0 would wrap around to a huge limit, hence the rule of size >= 1.
        const std::size_t n = std::min(reply.size(), size - 1);
        std::memcpy(answer, reply.data(), n);
        answer[n] = '\0';
        *length = n;
        return Status::Ok;
    }

    Status ReadMemory(uint8_t* out, uint32_t count) override
    {
        // A false from the adapter is reported as a size over the limit.
        return m_adapter->ReadMemory(out, count) ? Status::Ok : Status::TooLarge;
    }

    Status WriteMemory(const uint8_t* data, uint32_t count) override
    {
        return m_adapter->WriteMemory(data, count) ? Status::Ok : Status::TooLarge;
    }

    Status SetVoltage(wire::Voltage voltage) override
    {
        // No reason is stored with this refusal, so the trace shows only the general text.
        return m_adapter->SetVoltage(voltage) ? Status::Ok : Status::Refused;
    }

    uint32_t MemorySize() const override { return m_adapter->MemorySize(); }
    bool PeerIsSimulator() const override { return true; }

private:
    std::unique_ptr<sim::CSimulatedAdapter> m_adapter;
};

} // namespace

std::unique_ptr<CBackend> CreateInProcessBackend()
{
    return std::make_unique<CInProcessBackend>();
}

} // namespace merakolib
