// The nine exported functions of MERAKOLIB over the one device of the process. They serialise
// the calls; the device checks the arguments the same way for every backend and traces them.
#include "merakolib.h"

#include <cstdlib>
#include <mutex>

#include "merakolib/Device.h"

using merakolib::Status;

namespace {

struct CLibraryState {
    CLibraryState()
    {
        merakolib::BackendRules rules;
        rules.refuseOwnLibrary = true;
        device.SetRules(rules);
    }
    std::mutex mutex; // the panel calls from one thread; this only keeps misuse harmless
    merakolib::CDevice device;
};

CLibraryState& State()
{
    static CLibraryState state;
    return state;
}

int32_t Result(Status status)
{
    return status == Status::Ok ? 1 : 0;
}

int32_t SetVoltage(wire::Voltage voltage)
{
    CLibraryState& state = State();
    std::lock_guard lock(state.mutex);
    return Result(state.device.SetVoltage(voltage));
}

} // namespace

extern "C" {

int32_t MERAKO_OpenDevice(void)
{
    CLibraryState& state = State();
    std::lock_guard lock(state.mutex);
    const char* value = std::getenv("MERAKO_DEVICE");
    return Result(state.device.Open(value ? value : ""));
}

int32_t MERAKO_CloseDevice(void)
{
    CLibraryState& state = State();
    std::lock_guard lock(state.mutex);
    return Result(state.device.Close());
}

int32_t MERAKO_SendCommand(const char* command, char* answer, int32_t size)
{
    CLibraryState& state = State();
    std::lock_guard lock(state.mutex);
    return Result(state.device.SendCommand(command, answer, size, nullptr));
}

int32_t MERAKO_GetBuffer(unsigned char* buffer, uint32_t count)
{
    CLibraryState& state = State();
    std::lock_guard lock(state.mutex);
    return Result(state.device.GetBuffer(buffer, count));
}

int32_t MERAKO_PutBuffer(unsigned char* buffer, uint32_t count)
{
    CLibraryState& state = State();
    std::lock_guard lock(state.mutex);
    return Result(state.device.PutBuffer(buffer, count));
}

int32_t MERAKO_SetExternalPowerLevel_Off(void)
{
    return SetVoltage(wire::Voltage::Off);
}

int32_t MERAKO_SetExternalPowerLevel_3V3(void)
{
    return SetVoltage(wire::Voltage::V3_3);
}

int32_t MERAKO_SetExternalPowerLevel_2V5(void)
{
    return SetVoltage(wire::Voltage::V2_5);
}

int32_t MERAKO_SetExternalPowerLevel_1V8(void)
{
    return SetVoltage(wire::Voltage::V1_8);
}

} // extern "C"
