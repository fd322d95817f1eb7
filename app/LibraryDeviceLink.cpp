// MERAKOLIB bound by the loader through the import table, by the one table of its calls.
#include "app/LibraryDeviceLink.h"

#include "merakolib.h"
#include "merakolib/NineCalls.h"

namespace app {

namespace {

const merakolib::CallTable& Linked()
{
    // Each entry of the call list expands to the address of an imported function, in the list's
    // order, so that order must match the fields of CallTable. The static is filled once, on first
    // use, and shared by the calls below.
    static const merakolib::CallTable table = {
#define MERAKO_LINKED_CALL(name, method, bytes, parameters, arguments) &name,
        MERAKOLIB_NINE_CALLS(MERAKO_LINKED_CALL)
#undef MERAKO_LINKED_CALL
    };
    return table;
}

} // namespace

std::string CLibraryDeviceLink::Bind()
{
    // The loader resolved the imports before this could run, so there is no failure to report.
    return {};
}

const void* CLibraryDeviceLink::Entry()
{
    return reinterpret_cast<const void*>(Linked().OpenDevice);
}

int32_t CLibraryDeviceLink::OpenDevice()
{
    return Linked().OpenDevice();
}
int32_t CLibraryDeviceLink::CloseDevice()
{
    return Linked().CloseDevice();
}
int32_t CLibraryDeviceLink::SendCommand(const char* command, char* answer, int32_t size)
{
    return Linked().SendCommand(command, answer, size);
}
int32_t CLibraryDeviceLink::GetBuffer(unsigned char* buffer, uint32_t count)
{
    return Linked().GetBuffer(buffer, count);
}
int32_t CLibraryDeviceLink::PutBuffer(unsigned char* buffer, uint32_t count)
{
    return Linked().PutBuffer(buffer, count);
}
int32_t CLibraryDeviceLink::SetVoltage(wire::Voltage voltage)
{
    // Voltage() picks the function for this level; the second pair of parentheses calls it.
    return Linked().Voltage(voltage)();
}

} // namespace app
