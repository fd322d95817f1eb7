// The exported functions of MERAKOLIB. A first cut with the in-process simulated adapter only;
// the stream backends come with the wire protocol.
#include "merakolib.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "sim/SimulatedAdapter.h"

namespace {

std::unique_ptr<sim::CSimulatedAdapter> g_adapter;

}  // namespace

extern "C" {

int32_t MERAKO_OpenDevice(void)
{
    const char* device = std::getenv("MERAKO_DEVICE");
    const std::string choice = device ? device : "";
    if (!choice.empty() && choice != "sim")
        return 0;
    if (!g_adapter)
        g_adapter = std::make_unique<sim::CSimulatedAdapter>();
    return 1;
}

int32_t MERAKO_CloseDevice(void)
{
    g_adapter.reset();
    return 1;
}

int32_t MERAKO_SendCommand(const char* command, char* answer, int32_t size)
{
    if (!g_adapter || !command || !answer || size <= 0)
        return 0;
    const std::string reply = g_adapter->Execute(command);
    const std::size_t n = std::min<std::size_t>(reply.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(answer, reply.data(), n);
    answer[n] = '\0';
    return 1;
}

int32_t MERAKO_GetBuffer(unsigned char* buffer, uint32_t count)
{
    if (!g_adapter || (!buffer && count))
        return 0;
    return g_adapter->ReadMemory(buffer, count) ? 1 : 0;
}

int32_t MERAKO_PutBuffer(unsigned char* buffer, uint32_t count)
{
    if (!g_adapter || (!buffer && count))
        return 0;
    return g_adapter->WriteMemory(buffer, count) ? 1 : 0;
}

static int32_t SetVoltage(sim::Voltage v) { return g_adapter && g_adapter->SetVoltage(v) ? 1 : 0; }

int32_t MERAKO_SetExternalPowerLevel_Off(void) { return SetVoltage(sim::Voltage::Off); }
int32_t MERAKO_SetExternalPowerLevel_3V3(void) { return SetVoltage(sim::Voltage::V3_3); }
int32_t MERAKO_SetExternalPowerLevel_2V5(void) { return SetVoltage(sim::Voltage::V2_5); }
int32_t MERAKO_SetExternalPowerLevel_1V8(void) { return SetVoltage(sim::Voltage::V1_8); }

}  // extern "C"
